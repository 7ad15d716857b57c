// The document: construction and destruction, open, profile, options, icons and the
// temporary files of movie frames.
#include "librvd/NoteData.h"

#include <imagehlp.h>

#include <cstdlib>
#include <cstring>

#include "librvd/GdiplusStart.h"
#include "picture/filemap.h"

// Sets up one open note and the settings that outlast it. Opening a note first drops the state of
// the note before, maps the file only long enough to copy its header, and keeps the path, by which
// later operations map the file again. Profile settings and icons are held apart from this, so
// they carry over from note to note. Movie frames extracted while drawing are registered here
// under a key and deleted when the note is reset or the object destroyed. A non-empty path is what
// marks the note as open.
HINSTANCE g_noteModule = nullptr;

namespace {

constexpr char kDefaultFace[] = "ＭＳ ゴシック";

// Returns null outside the DLL; DrawFileIcon then draws a plain button frame instead.
HBITMAP LoadIconBitmap(int id) {
  if (g_noteModule == nullptr) return nullptr;
  return static_cast<HBITMAP>(
      LoadImageA(g_noteModule, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 28, 28, LR_DEFAULTCOLOR));
}

void DeleteBitmap(HBITMAP& bitmap) {
  if (bitmap != nullptr) DeleteObject(bitmap);
  bitmap = nullptr;
}

// Up to 8 tries, 512 ms apart; a file that is already gone counts as deleted.
bool DeleteTempFile(const std::string& path) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    if (DeleteFileA(path.c_str())) return true;
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
    // No wait follows the last try, so a file that stays locked costs 7 times 512, or 3584 ms.
    if (attempt < 7) Sleep(512);
  }
  return false;
}

std::string ReadProfileString(const char* ini, const char* section, const char* key,
                              const char* fallback) {
  char value[260] = {};
  GetPrivateProfileStringA(section, key, fallback, value, sizeof value, ini);
  return value;
}

bool IsOn(const std::string& value) { return _stricmp(value.c_str(), "on") == 0; }

}  // namespace

NoteData::NoteData() {
  m_gdiplusToken = StartGdiplus();
  m_soundIcon = LoadIconBitmap(101);
  m_movieIcon = LoadIconBitmap(102);
  m_fileIcon = LoadIconBitmap(103);
  for (std::string& face : m_fontFaces) face = kDefaultFace;
}

NoteData::~NoteData() {
  Reset();
  DeleteBitmap(m_soundIcon);
  DeleteBitmap(m_movieIcon);
  DeleteBitmap(m_fileIcon);
  DeleteBackBuffer();
  StopGdiplus(m_gdiplusToken);
  m_socket.Close();
}

void NoteData::Reset() {
  m_path.clear();
  m_pageOffsets.clear();
  DeleteTempFiles();
}

void NoteData::ApplyOpenDefaults() {
  for (std::string& face : m_fontFaces) face = kDefaultFace;
  // These repeat the member initialisers, because drawing an earlier note may have overwritten
  // them through ReadFont.
  const int32_t sizes[4] = {12, 24, 21, 15};
  memcpy(m_fontSizes, sizes, sizeof sizes);
  m_pageSize = {kDefaultPageWidth, kDefaultPageHeight};
  m_sourceSize = {kDefaultPageWidth, kDefaultPageHeight};
  DeleteBackBuffer();
  m_resultTime = 0;
  // The comparison looks at the magic, which always sorts above "9700": the term is 0.
  m_extraLineSpacing = memcmp(m_header.bytes, "9700", 4) < 0 ? 3 : 0;
}

bool NoteData::Open(const char* path) {
  // Runs before the path is checked, so a failed open leaves no note open, not the earlier one.
  Reset();
  if (path == nullptr || path[0] == '\0') return false;
  FileMap map;
  if (!map.Open(path)) return false;
  int64_t at = FindNoteHeader(map.Data(), map.m_size);
  if (at < 0) return false;
  memcpy(m_header.bytes, map.Data() + at, kNoteHeaderSize);
  m_path = path;
  ApplyOpenDefaults();
  return true;
}

void NoteData::LoadProfile(const char* ini) {
  if (ini == nullptr) return;
  m_autoUrlJump = IsOn(ReadProfileString(ini, "viewer", "autourljump", "off"));
  // On unless the profile says "off", whereas the other switches are off unless it says "on".
  m_jumpFile = _stricmp(ReadProfileString(ini, "editer", "jumpfile", "on").c_str(), "off") != 0;
  m_mojiHeight2Width = IsOn(ReadProfileString(ini, "config", "mojiheight2width", "off"));
  m_transparentObjectIcon = IsOn(ReadProfileString(ini, "viewer", "transparentobjecticon", "off"));
  m_imageRect = IsOn(ReadProfileString(ini, "viewer", "imagerect", "off"));
  // An address already set, for instance by SetOption, wins over the profile, and its port is then
  // left alone too.
  if (!m_socket.HasAddress()) {
    m_socket.SetAddress(ReadProfileString(ini, "config", "serveraddress", "").c_str());
    m_socket.SetPort(static_cast<int>(GetPrivateProfileIntA("config", "port", 0, ini)));
  }
  if (m_workFolder.empty()) m_workFolder = ReadProfileString(ini, "config", "temppath", "");
}

bool NoteData::SetWorkFolder(const char* folder, bool create) {
  if (folder == nullptr || folder[0] == '\0') return false;
  std::string path = folder;
  // MakeSureDirectoryPathExists takes what follows the last backslash for a file name, so without
  // the separator the last folder would not be made.
  if (path.back() != '\\' && path.back() != '/') path.push_back('\\');
  if (create) {
    if (!MakeSureDirectoryPathExists(path.c_str())) return false;
  } else {
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  }
  m_workFolder = path;
  return true;
}

// Type 0 leaves a null field's setting as it was, while types 1 and 2 clear theirs. The value is
// decimal text for type 0 but points to an int64_t for type 1.
bool NoteData::SetOption(int type, const NoteOption* option) {
  if (option == nullptr) return false;
  switch (type) {
    case 0:
      if (option->text != nullptr) m_socket.SetAddress(option->text);
      if (option->value != nullptr)
        m_socket.SetPort(static_cast<int>(strtol(static_cast<const char*>(option->value), nullptr, 10)));
      return true;
    case 1:
      m_resultData = option->text != nullptr ? option->text : "";
      m_resultTime = option->value != nullptr ? *static_cast<const int64_t*>(option->value) : 0;
      return true;
    case 2:
      m_answer = option->text != nullptr ? option->text : "";
      return true;
    default:
      return false;
  }
}

bool NoteData::SetIcon(HBITMAP bitmap, unsigned kind) {
  HBITMAP* slot;
  switch (kind) {
    case 0: slot = &m_soundIcon; break;
    case 1: slot = &m_movieIcon; break;
    case 2: slot = &m_fileIcon; break;
    default: return false;
  }
  // The slot owns its bitmap, so the replaced one is deleted, except when the same handle is
  // handed in again.
  if (*slot != bitmap) DeleteBitmap(*slot);
  *slot = bitmap;
  return true;
}

std::string NoteData::GetTempFolder() {
  if (!m_workFolder.empty()) {
    DWORD attributes = GetFileAttributesA(m_workFolder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      if (m_workFolder.back() != '\\') m_workFolder.push_back('\\');
      return m_workFolder;
    }
  }
  // A work folder that is unset or no longer a directory is replaced for good by the system's
  // temporary folder.
  char temp[MAX_PATH + 1] = {};
  DWORD n = GetTempPathA(MAX_PATH, temp);
  if (n == 0 || n > MAX_PATH) return std::string();
  m_workFolder = temp;
  if (m_workFolder.back() != '\\') m_workFolder.push_back('\\');
  return m_workFolder;
}

bool NoteData::AddTempFile(const std::string& path, int64_t key) {
  // emplace keeps an existing entry: false means the key is taken and the caller still has to
  // dispose of its file.
  return m_tempFiles.emplace(key, path).second;
}

bool NoteData::FindTempFile(int64_t key, std::string* path) const {
  auto it = m_tempFiles.find(key);
  if (it == m_tempFiles.end()) return false;
  *path = it->second;
  return true;
}

void NoteData::DeleteTempFiles() {
  for (const auto& entry : m_tempFiles) DeleteTempFile(entry.second);
  m_tempFiles.clear();
}

bool DeleteNoteTempFile(const std::string& path) { return DeleteTempFile(path); }
