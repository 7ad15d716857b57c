#pragma once
// Start-up and shutdown services around the application object: the browser feature
// values, the browser's cookies of the school server, desktop shortcuts and the camera
// test. The work folder and the shortcut folder themselves are members of appTavLumora.
#include <windows.h>

#include <string>
#include <vector>

// Writes the browser feature values for this program's file name; no result.
void CheckInternetExplorer();

// The values written for a browser of the given major version (0: nothing).
struct BrowserFeatureValues {
  bool write = false;
  DWORD emulation = 0;
  bool writeScriptAndGpu = false;  // legacy script engine 0, GPU rendering 1
};
BrowserFeatureValues BrowserFeaturesForVersion(int majorVersion);
// The leading decimal number of "svcVersion" ("11.0.9600..." gives 11).
int BrowserMajorVersion(const std::string& svcVersion);

// Deletes the cookies of one host (null: the loopback address); true when the cache
// enumeration ran to its end.
bool DeleteIECacheCookie(const char* host);
// "@host/": the text a cookie entry's source address holds.
std::string CookiePattern(const char* host);

// Writes one shortcut file; iconFile may be null.
bool CreateShortcut(const char* linkFile, const char* target, const char* iconFile);

// False only when the system reports no video input device.
bool HasVideoCaptureDevice();

// Whether files can be written into the folder: creates a file of a name of its own
// (never one that exists) and deletes it again.
bool ProbeFolderWritable(const char* folder);

// "marker.bat" from the lines of "添削アプリ.bat": a line that begins with "start " is
// replaced by the start line of the marker page at the server address; when the
// address is not a plain http(s) address that line is left out (unsafe set true).
std::vector<std::string> RewriteMarkerLines(const std::vector<std::string>& lines,
                                            const std::string& serverUrl, bool& unsafe);
