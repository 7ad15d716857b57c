/*
 * Prepares the program's surroundings on the PC: browser registry values, cookies, shortcuts, the
 * work folder and folder selection. CheckInternetExplorer reads the installed version, maps it to
 * values and writes them under the program's own file name. CreateShortcuts and RemoveShortcuts
 * form a pair over the same link names, and the first also generates the marker batch file through
 * RewriteMarkerLines. The COM helpers at the top tie initialisation and interface lifetimes to
 * scopes, so early returns need no cleanup of their own.
 */
#include "teacher/app/WorkFolder.h"

#include "teacher/app/appTavLumora.h"  // before dshow.h: tchar.h must precede strsafe.h

#include <dshow.h>
#include <objbase.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <wininet.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "teacher/app/appSettings.h"
#include "teacher/app/log.h"

namespace {

// CheckInternetExplorer addresses these by index: 0 takes the emulation value, 1 the script switch
// and 2 the GPU switch. Keep the order.
const char* const kFeatureKeys[] = {
    "Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION",
    "Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_USE_LEGACY_JSCRIPT",
    "Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_GPU_RENDERING",
};

// Writes to the current user's hive, which needs no administrator rights.
void WriteFeatureValue(const char* key, const char* valueName, DWORD value) {
  HKEY handle = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                      &handle, nullptr) != ERROR_SUCCESS)
    return;  // a key that cannot be made is skipped
  RegSetValueExA(handle, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(handle);
}

// The browser control looks feature values up by the bare name of the executable, so the folder
// part is cut off.
std::string ProgramFileName() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string full(path);
  size_t slash = FindLastSingleByte(full, '\\');
  return slash == std::string::npos ? full : full.substr(slash + 1);
}

// Initialises COM for one call and releases it again.
class ComScope {
 public:
  ComScope() : m_result(CoInitialize(nullptr)) {}
  ~ComScope() {
    // Only a successful CoInitialize may be balanced. S_FALSE, meaning COM was already initialised
    // on this thread, counts as success and needs its release too.
    if (SUCCEEDED(m_result)) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT m_result;
};

// Owns one interface pointer and releases it on destruction. Copying is disabled because two
// owners would release the same reference twice.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() {
    if (m_p) m_p->Release();
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  // For calls that return an interface through a pointer argument. Use it only while the object is
  // empty, as a pointer already held would be overwritten without a release.
  T** Out() { return &m_p; }
  T* operator->() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }

 private:
  T* m_p = nullptr;
};

}  // namespace

// Text that does not start with a number gives 0, which later means that nothing is written.
int BrowserMajorVersion(const std::string& svcVersion) { return atoi(svcVersion.c_str()); }

// Below 8 nothing is written, and 8 gets the emulation value alone. From 9 to 11 the value is the
// version times 1000, so 11 gives 11000; anything higher gets 10000.
BrowserFeatureValues BrowserFeaturesForVersion(int major) {
  BrowserFeatureValues values;
  if (major < 8) return values;
  values.write = true;
  if (major == 8) {
    values.emulation = 8000;
    return values;
  }
  values.emulation = major <= 11 ? static_cast<DWORD>(major) * 1000 : 10000;
  values.writeScriptAndGpu = true;
  return values;
}

void CheckInternetExplorer() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Internet Explorer", 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return;
  char text[256] = {};
  // One byte is held back so that the zero-filled buffer stays terminated even if the stored
  // string has no terminator.
  DWORD type = 0, size = sizeof text - 1;
  int major = 0;
  if (RegQueryValueExA(key, "svcVersion", nullptr, &type, reinterpret_cast<BYTE*>(text), &size) ==
          ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ))
    major = BrowserMajorVersion(text);
  RegCloseKey(key);

  BrowserFeatureValues values = BrowserFeaturesForVersion(major);
  if (!values.write) return;
  std::string name = ProgramFileName();
  WriteFeatureValue(kFeatureKeys[0], name.c_str(), values.emulation);
  if (values.writeScriptAndGpu) {
    WriteFeatureValue(kFeatureKeys[1], name.c_str(), 0);
    WriteFeatureValue(kFeatureKeys[2], name.c_str(), 1);
  }
}

// The "@" and the slash fence the host in: "@school/" does not match an entry for "school2" or
// "myschool". A name long enough to reach the 254-character limit loses its closing slash.
std::string CookiePattern(const char* host) {
  std::string pattern = std::string("@") + (host ? host : "127.0.0.1") + "/";
  if (pattern.size() > 254) pattern.resize(254);
  return pattern;
}

// Walks the whole browser cache and deletes the cookie entries whose source name contains the
// pattern. Entries vary in length, so a call that finds the buffer too small reports the size it
// needs and is repeated once with that much room.
bool DeleteIECacheCookie(const char* host) {
  std::string pattern = CookiePattern(host);
  std::vector<BYTE> buffer(2048);
  DWORD size = static_cast<DWORD>(buffer.size());
  auto* entry = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOA*>(buffer.data());
  HANDLE find = FindFirstUrlCacheEntryA(nullptr, entry, &size);
  if (!find && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    buffer.resize(size);
    // The entry lies inside the buffer, and resizing may move the buffer, so the pointer is taken
    // again.
    entry = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOA*>(buffer.data());
    find = FindFirstUrlCacheEntryA(nullptr, entry, &size);
  }
  // An empty cache is a normal end, not a failure.
  if (!find) return GetLastError() == ERROR_NO_MORE_ITEMS;

  bool endedNormally = false;
  for (;;) {
    if ((entry->CacheEntryType & COOKIE_CACHE_ENTRY) && entry->lpszSourceUrlName &&
        strstr(entry->lpszSourceUrlName, pattern.c_str())) {
      std::string address = entry->lpszSourceUrlName;
      DeleteUrlCacheEntryA(address.c_str());
      LogWarn("Cookieを削除しました。", address, "DeleteIECacheCookie()");
    }
    if (buffer.size() < 2040) buffer.resize(2040);
    // The previous call left its own entry's length here, so the available size is set again each
    // round.
    size = 2040;
    entry = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOA*>(buffer.data());
    if (FindNextUrlCacheEntryA(find, entry, &size)) continue;
    DWORD error = GetLastError();
    if (error == ERROR_INSUFFICIENT_BUFFER) {
      buffer.resize(size);
      entry = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOA*>(buffer.data());
      if (FindNextUrlCacheEntryA(find, entry, &size)) continue;
      // The repeated call may fail for another reason, and that newer error decides the result.
      error = GetLastError();
    }
    endedNormally = error == ERROR_NO_MORE_ITEMS;
    break;
  }
  FindCloseUrlCache(find);
  return endedNormally;
}

bool CreateShortcut(const char* linkFile, const char* target, const char* iconFile) {
  if (!linkFile || !target) return false;
  // Declared before the interface pointers so that it is destroyed after them: they must be
  // released while COM is still initialised.
  ComScope com;
  ComPtr<IShellLinkA> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void**>(link.Out()))))
    return false;
  std::string targetText(target);
  size_t slash = FindLastSingleByte(targetText, '\\');
  // The target's folder becomes the working directory. A target without a backslash, such as the
  // web address of the login link, gets none.
  if (slash != std::string::npos) link->SetWorkingDirectory(targetText.substr(0, slash).c_str());
  if (iconFile) link->SetIconLocation(iconFile, 1);
  link->SetPath(target);
  link->SetDescription("コルベル");

  ComPtr<IPersistFile> file;
  if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.Out())))) return false;
  wchar_t widePath[MAX_PATH] = {};
  // The save call takes a wide path. A name that does not fit the buffer makes the conversion
  // return 0, and no link is written.
  if (!MultiByteToWideChar(CP_ACP, 0, linkFile, -1, widePath, MAX_PATH - 1)) return false;
  return SUCCEEDED(file->Save(widePath, TRUE));
}

// Leans towards "present": if the enumerator cannot be created, or the query fails with an error,
// the answer is still true. COM must already be initialised on the calling thread.
bool HasVideoCaptureDevice() {
  ComPtr<ICreateDevEnum> devices;
  if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                              reinterpret_cast<void**>(devices.Out()))))
    return true;
  ComPtr<IEnumMoniker> found;
  HRESULT result = devices->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, found.Out(), 0);
  return result != S_FALSE;  // S_FALSE: the category is empty
}

std::vector<std::string> RewriteMarkerLines(const std::vector<std::string>& lines,
                                            const std::string& serverUrl, bool& unsafe) {
  unsafe = false;
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    // Case-sensitive and without skipping blanks, so an indented or upper-case start line is
    // copied unchanged.
    if (line.compare(0, 6, "start ") != 0) {
      out.push_back(line);
      continue;
    }
    std::string page = PlainHttpUrl(serverUrl + "../apk/help/tgl_ex.html");
    if (page.empty()) {
      unsafe = true;  // the address would change what the command line does
      continue;
    }
    // The batch interpreter reads "%" as the start of a variable; "%%" is one "%". The
    // only ones here are those of the percent-encoding.
    std::string quoted;
    for (char c : page) quoted += c == '%' ? std::string("%%") : std::string(1, c);
    // The start command takes its first quoted argument as a window title; the empty pair fills
    // that place so the address is treated as the thing to open.
    out.push_back("start \"\" \"" + quoted + "\"\n");
  }
  return out;
}

// ---- the work folder, the shortcut folder and the folder chooser of appTavLumora ----

namespace {

bool IsFolder(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  // The invalid value has all bits set, so without the first test a missing path would pass as a
  // folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Resolves "..", so "C:\App\..\TaskGlass" becomes "C:\TaskGlass". Paths of MAX_PATH characters or
// more come back as given, because the system call does not accept them.
std::string Normalised(const std::string& path) {
  char normal[MAX_PATH * 2] = {};
  if (path.size() >= MAX_PATH || !PathCanonicalizeA(normal, path.c_str())) return path;
  return normal;
}

// Shortcut files of the folder "コルベル", in the order they are made.
const char* const kLoginLink = "\\1.コルベル[ログイン].lnk";
const char* const kMarkerLink = "\\3.添削アプリ.lnk";
const char* const kSampleLink = "\\sample.lnk";
const char* const kExchangeLink = "\\エクスチェンジボード準備フォルダ.lnk";
const char* const kTextMarkLink = "\\テキストマーキング準備フォルダ.lnk";

// Lines keep their line break, which is why WriteLines adds none. A line longer than 1023
// characters arrives in several pieces.
bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
  FILE* file = fopen(path.c_str(), "r");
  if (!file) return false;
  char line[1024];
  while (fgets(line, sizeof line, file)) lines.push_back(line);
  fclose(file);
  return true;
}

bool WriteLines(const std::string& path, const std::vector<std::string>& lines) {
  FILE* file = fopen(path.c_str(), "w");
  if (!file) return false;
  bool ok = true;
  // The write stands before "&& ok" so that the remaining lines are still written after one has
  // failed.
  for (const std::string& line : lines) ok = fputs(line.c_str(), file) >= 0 && ok;
  // Buffered text may reach the disk only at closing, so the result of fclose counts as well.
  return fclose(file) == 0 && ok;
}

int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM, LPARAM data) {
  // Preselects the folder passed as data once the dialog exists; TRUE says that data is a path
  // string, not an item list.
  if (message == BFFM_INITIALIZED && data) SendMessageA(window, BFFM_SETSELECTIONA, TRUE, data);
  return 0;
}

}  // namespace


// The folder is determined once and kept in m_workFolder: first the "system" setting, then
// "config", then the Windows temporary folder, which also replaces a configured path that is no
// folder. The subfolders are created on each call, so ones deleted meanwhile come back. The
// returned pointer belongs to m_workFolder and holds only while that string is unchanged.
const char* appTavLumora::SetupWorkFolder(char* out, size_t outSize) {
  if (m_workFolder.IsEmpty()) {
    CString configured = GetProfileString("system", "temppath", "");
    if (configured.IsEmpty()) configured = GetProfileString("config", "temppath", "");
    if (!configured.IsEmpty() && !IsFolder(configured.GetString())) {
      CString text;
      text.Format("%s\n\n指定された作業フォルダは有効なパスではありません。\nWindowsの作業フォルダを使用します。",
                  configured.GetString());
      ShowBox(text, MB_OK | MB_ICONWARNING);
      configured.Empty();
    }
    if (configured.IsEmpty()) {
      char temp[MAX_PATH] = {};
      GetTempPathA(MAX_PATH, temp);
      configured = temp;
    }
    // The closing backslash lets the subfolder names below be appended directly.
    m_workFolder = WithTrailingBackslash(configured.GetString()).c_str();
  }
  for (const char* sub : {"ppt_tmp", "bd_img", "log"}) CreateDirectoryA(m_workFolder + sub, nullptr);
  if (out && outSize > 0) lstrcpynA(out, m_workFolder, static_cast<int>(outSize < MAX_PATH ? outSize : MAX_PATH));
  return m_workFolder;
}

// The server address must end in a slash and the share must not end in a backslash, since the page
// and folder names are simply appended.
void appTavLumora::CreateShortcuts() {
  const std::string folder = std::string(m_programFolder.GetString()) + "\\コルベル";
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string server = m_serverUrl.GetString();
  const std::string share = m_serverShare.GetString();

  CreateShortcut((folder + kLoginLink).c_str(), (server + "../apk/help/start.html").c_str(), nullptr);

  const std::string glass = Normalised(std::string(m_programFolder.GetString()) + "\\..\\TaskGlass");
  if (IsFolder(glass)) {
    std::vector<std::string> lines;
    if (ReadLines(glass + "\\添削アプリ.bat", lines)) {
      bool unsafe = false;
      std::vector<std::string> marker = RewriteMarkerLines(lines, server, unsafe);
      if (unsafe) LogWarn("サーバーアドレスが不正なためmarker.batの起動行を書きません", "WorkFolder.cpp", "CreateShortcuts()");
      WriteLines(glass + "\\marker.bat", marker);
    }
    CreateShortcut((folder + kMarkerLink).c_str(), (glass + "\\marker.bat").c_str(), (glass + "\\tgl.ico").c_str());
  }
  CreateShortcut((folder + kSampleLink).c_str(), (share + "\\sample_Data").c_str(), nullptr);
  CreateShortcut((folder + kExchangeLink).c_str(), (share + "\\wideSlateCap").c_str(), nullptr);
  CreateShortcut((folder + kTextMarkLink).c_str(), (share + "\\socialReadingText").c_str(), nullptr);
}

// Deletes the links by name and leaves the folder itself, along with anything else in it. It does
// nothing when m_mediaBoard is set.
void appTavLumora::RemoveShortcuts() {
  if (m_mediaBoard != 0) return;
  const std::string folder = std::string(m_programFolder.GetString()) + "\\コルベル";
  if (IsFolder(folder))
    for (const char* link : {kLoginLink, kMarkerLink, kSampleLink, kExchangeLink, kTextMarkLink})
      DeleteFileA((folder + link).c_str());
  const std::string glass = Normalised(std::string(m_programFolder.GetString()) + "\\..\\TaskGlass");
  if (IsFolder(glass)) DeleteFileA((glass + "\\marker.bat").c_str());
}

bool appTavLumora::BrowseForFolder(CWnd* ownerWindow, CString& out) {
  out.Empty();
  char chosen[MAX_PATH] = {};
  BROWSEINFOA info = {};
  info.hwndOwner = ownerWindow ? ownerWindow->GetSafeHwnd() : nullptr;
  info.pszDisplayName = chosen;
  info.lpszTitle = "保存先のフォルダを選んでください";
  info.ulFlags = BIF_NEWDIALOGSTYLE | BIF_RETURNONLYFSDIRS;
  info.lpfn = BrowseCallback;
  // The dialog reads this string while it is open; m_lastBrowseFolder changes only after the
  // dialog has returned.
  info.lParam = reinterpret_cast<LPARAM>(m_lastBrowseFolder.IsEmpty() ? nullptr : m_lastBrowseFolder.GetString());
  ComScope com;
  LPITEMIDLIST item = SHBrowseForFolderA(&info);
  if (!item) return false;
  // The buffer first served for the display name and now receives the full path.
  bool ok = SHGetPathFromIDListA(item, chosen) != FALSE;
  CoTaskMemFree(item);
  if (!ok) return false;
  out = chosen;
  m_lastBrowseFolder = chosen;
  return true;
}
