#pragma once
// Screen capture: an area of a monitor copied out, saved as PNG, JPEG or BMP under
// "%x_%4d%02d%02d_%02d%02d%02d%s" (user id, local date and time, extension) in the
// folder its destination names. Handing the file on (board command 350, distribution
// request) is the caller's step, after a successful save only.
#include <windows.h>

#include <string>

// The application members a capture reads, copied by the caller under the
// application's lock, so two threads capturing at once each keep their own destination.
struct CaptureSettings {
  int target = 0;                      // 1 board folder, 2 log folder, else picture folder
  std::string sendImageFormat = "auto";  // [Config] SendImageFmt
  int userId = 0;
  std::string boardPath;         // the blackboard PC's work folder
  std::string workFolder;        // with its trailing backslash
  std::string distributionRoot;  // its "dist" folder takes worksheets
  std::string selectImagePath;   // the picture folder
  bool worksheetFlag = false;
  bool taskBarCapOn = false;
};

// What was saved: the name alone (what the server and the blackboard PC are told)
// and the full path.
struct SavedCapture {
  std::string fileName;
  std::string path;
};

class ScreenCapture {
 public:
  // A window and mode 0 or less: its client area on the monitor nearest to it. Otherwise
  // the monitor under the cursor: with a window its window rectangle, without one the
  // whole monitor ([Config] TaskBarCapON) or the monitor down to its work area's edge.
  static bool CaptureScreen(HWND window, int mode, const CaptureSettings& settings,
                            SavedCapture* saved);
  // Copies width x height from (left, top) of the device context (the caller keeps the
  // context) and saves it. False when the copy or the save failed: no file to name.
  static bool SaveScreenImage(HDC dc, int width, int height, int top, int left,
                              const CaptureSettings& settings, SavedCapture* saved);
  // Saves a packed DIB of size bytes (a renderer's current picture, say) by the same
  // rules. Its pixels are used as 32 bits each, alpha 255: a picture of another bit
  // count or compression is drawn into a 32-bit one first. ".png" (any case) writes RGBA;
  // any other setting saves a device-dependent bitmap for dc (the screen when null) by
  // the file's extension. False for a DIB that does not fit its size, a failed copy or
  // save: no file to name.
  static bool SavePackedDib(const void* dib, size_t size, HDC dc, const CaptureSettings& settings,
                            SavedCapture* saved);

  // The colour limit of an "auto" setting: 41000, or N for "auto:N" with N a positive
  // decimal number; 0 for the fixed formats ".png", ".jpg" and ".bmp" (any case).
  static unsigned ColourLimit(const std::string& format);
  // The extension for the setting and the picture (32-bit pixels, rows one after the
  // other): a fixed format as written, else ".jpg" above the colour limit, ".png" below.
  static std::string ChooseExtension(const std::string& format, const void* pixels, int width,
                                     int height);
  static std::string MakeFileName(int userId, const SYSTEMTIME& time, const std::string& extension);
  // The full path for the destination; empty when it would pass 260 characters (or the
  // name 255).
  static std::string MakePath(const CaptureSettings& settings, const std::string& fileName);
  // The folder the destination saves into, without a trailing backslash.
  static std::string DestinationFolder(const CaptureSettings& settings);
  // True when the destination's folder (made when missing) takes a new file now (a probe
  // made and removed), so a send can refuse before it ends or starts anything.
  static bool CanSave(const CaptureSettings& settings);
};

class appTavLumora;
// The application's capture members, copied under its lock (the capture target, format,
// folders, user id, worksheet flag).
CaptureSettings CopyCaptureSettings(appTavLumora& app);
// Board command 350: the blackboard PC shows the saved picture (its file name only). False,
// with "接続が切れました。" shown, when the blackboard PC did not take it.
bool ShowSavedOnBoard(appTavLumora& app, const SavedCapture& saved);
