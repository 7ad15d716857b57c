// The student program's files as they ship: the 32-bit deliverable in build/x86 is a
// PE32 i386 GUI program with the Japanese version block and no MinGW runtime DLL; its
// 64-bit twin carries the same resources.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// An absolute Unix path becomes one on drive Z:, where Wine shows the root by default:
// "/b/x86/a.exe" turns into "Z:\b\x86\a.exe". Any other path, an empty one included, comes back
// unchanged.
std::string WindowsPath(std::string path) {
  if (!path.empty() && path[0] == '/') {
    std::replace(path.begin(), path.end(), '/', '\\');
    path = "Z:" + path;
  }
  return path;
}

// A file that cannot be opened gives an empty vector, just like an empty file, so callers test for
// emptiness. Binary mode keeps line ends and control bytes as they are on disk.
std::vector<unsigned char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives a view into `bytes`, not a copy: the pointer holds only while the vector lives and keeps
// its size. Null means that a whole T does not fit, as with the 64-byte DOS header in a 63-byte
// file.
template <class T>
const T* At(const std::vector<unsigned char>& bytes, size_t offset) {
  return offset + sizeof(T) <= bytes.size() ? reinterpret_cast<const T*>(bytes.data() + offset) : nullptr;
}

// Names of the DLLs a 32-bit image imports.
std::vector<std::string> ImportedDlls32(const std::vector<unsigned char>& bytes) {
  std::vector<std::string> names;
  // The headers are used without a null check here, so the caller must first have made sure that
  // both fit in the file.
  auto dos = At<IMAGE_DOS_HEADER>(bytes, 0);
  auto nt = At<IMAGE_NT_HEADERS32>(bytes, dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  // The section table follows the optional header, whose real length stands in the file header;
  // sizeof could differ from it.
  auto sections = reinterpret_cast<const IMAGE_SECTION_HEADER*>(
      reinterpret_cast<const unsigned char*>(&nt->OptionalHeader) + nt->FileHeader.SizeOfOptionalHeader);
  // Directory entries hold addresses in the loaded image, while `bytes` is laid out as on disk.
  // With a section at address 0x3000 and file position 0x1200, address 0x3010 becomes offset
  // 0x1210.
  auto toOffset = [&](DWORD rva) -> size_t {
    for (int i = 0; i < nt->FileHeader.NumberOfSections; ++i) {
      const IMAGE_SECTION_HEADER& s = sections[i];
      // Either size can be the larger: the raw one is padded to the file alignment, the virtual
      // one may include zero-filled space that is not on disk.
      if (rva >= s.VirtualAddress && rva < s.VirtualAddress + std::max(s.Misc.VirtualSize, s.SizeOfRawData))
        return rva - s.VirtualAddress + s.PointerToRawData;
    }
    return 0;
  };
  for (size_t at = toOffset(dir.VirtualAddress);; at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
    auto d = At<IMAGE_IMPORT_DESCRIPTOR>(bytes, at);
    // The import table has no count; a descriptor of zeros closes it. The null check also ends the
    // walk at the end of the file.
    if (!d || d->Name == 0) break;
    // The name is itself an image address of a zero-terminated string. It is lowercased so that
    // the test can search it with lowercase text: "KERNEL32.dll" is stored as "kernel32.dll".
    size_t name = toOffset(d->Name);
    std::string text;
    while (name < bytes.size() && bytes[name]) text.push_back(static_cast<char>(std::tolower(bytes[name++])));
    names.push_back(text);
  }
  return names;
}

// Reads one string of the version resource; `block` is the language and code page in eight hex
// digits. Each failure gives an empty string, which then shows up as a mismatch in the caller's
// comparison.
std::wstring VersionString(const std::string& path, const wchar_t* block, const wchar_t* key) {
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
  if (!size) return L"";
  std::vector<BYTE> data(size);
  if (!GetFileVersionInfoA(path.c_str(), 0, size, data.data())) return L"";
  std::wstring query = std::wstring(L"\\StringFileInfo\\") + block + L"\\" + key;
  wchar_t* text = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(data.data(), query.c_str(), reinterpret_cast<void**>(&text), &length) || !text) return L"";
  // `text` points into `data`, so it has to be copied into the returned string before `data` is
  // freed.
  return text;
}

}  // namespace

TEST(PallavineExe, DeliverableIsA32BitGuiProgramWithoutRuntimeDlls) {
  std::string path = WindowsPath(PALLAVINE_X86_EXE);
  std::vector<unsigned char> bytes = ReadAll(path);
  ASSERT_FALSE(bytes.empty()) << path << " (the 32-bit tree is built by scripts/build)";
  auto dos = At<IMAGE_DOS_HEADER>(bytes, 0);
  ASSERT_NE(nullptr, dos);
  EXPECT_EQ(IMAGE_DOS_SIGNATURE, dos->e_magic);
  // The signature and file header are laid out alike in 32-bit and 64-bit images, so a 64-bit file
  // put here by mistake is still read correctly and fails on Machine and Magic.
  auto nt = At<IMAGE_NT_HEADERS32>(bytes, dos->e_lfanew);
  ASSERT_NE(nullptr, nt);
  EXPECT_EQ(IMAGE_NT_SIGNATURE, nt->Signature);
  EXPECT_EQ(IMAGE_FILE_MACHINE_I386, nt->FileHeader.Machine);
  EXPECT_EQ(IMAGE_NT_OPTIONAL_HDR32_MAGIC, nt->OptionalHeader.Magic);
  EXPECT_EQ(IMAGE_SUBSYSTEM_WINDOWS_GUI, nt->OptionalHeader.Subsystem);
  std::vector<std::string> dlls = ImportedDlls32(bytes);
  // Without this check an empty list would let the loop below pass without having looked at
  // anything.
  EXPECT_FALSE(dlls.empty());
  for (const std::string& dll : dlls) {
    EXPECT_EQ(std::string::npos, dll.find("libgcc")) << dll;
    EXPECT_EQ(std::string::npos, dll.find("libstdc++")) << dll;
    EXPECT_EQ(std::string::npos, dll.find("libwinpthread")) << dll;
  }
  EXPECT_EQ(L"2.0.0.5", VersionString(path, L"041103a4", L"FileVersion"));
  EXPECT_EQ(L"Pallavine for Windows", VersionString(path, L"041103a4", L"ProductName"));
}

TEST(PallavineExe, TwinCarriesTheSameVersionBlock) {
  std::string path = WindowsPath(PALLAVINE_X64_EXE);
  EXPECT_EQ(L"2.0.0.5", VersionString(path, L"041103a4", L"FileVersion"));
  // Loaded as data, the file runs no code and its imports are not resolved; only its resources can
  // be looked up.
  HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(nullptr, module);
  // RT_DIALOG is an integer in pointer form whose type follows the UNICODE setting; the cast makes
  // it fit the wide function and leaves the value alone.
  EXPECT_NE(nullptr, FindResourceW(module, MAKEINTRESOURCEW(201), reinterpret_cast<LPCWSTR>(RT_DIALOG)));
  for (int id : {203, 204, 205, 206})
    EXPECT_NE(nullptr, FindResourceW(module, MAKEINTRESOURCEW(id), reinterpret_cast<LPCWSTR>(RT_DIALOG))) << id;
  EXPECT_NE(nullptr, FindResourceW(module, MAKEINTRESOURCEW(131), reinterpret_cast<LPCWSTR>(RT_MENU)));
  EXPECT_NE(nullptr, FindResourceW(module, MAKEINTRESOURCEW(128), reinterpret_cast<LPCWSTR>(RT_GROUP_ICON)));
  EXPECT_NE(nullptr, FindResourceW(module, MAKEINTRESOURCEW(401), reinterpret_cast<LPCWSTR>(RT_BITMAP)));
  FreeLibrary(module);
}

TEST(PallavineExe, BothBuildsCarryThePaintboardsButtonPictures) {
  // "PNG" 402 to 491: the paintboard's buttons in styles 1 to 3.
  for (const char* exe : {PALLAVINE_X86_EXE, PALLAVINE_X64_EXE}) {
    std::string path = WindowsPath(exe);
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(nullptr, module) << path;
    // Both ends count, so 90 pictures are looked up in each build. Their type is the string "PNG",
    // not one of the predefined numbers.
    for (int id = 402; id <= 491; ++id)
      EXPECT_NE(nullptr, FindResourceW(module, MAKEINTRESOURCEW(id), L"PNG")) << path << " " << id;
    FreeLibrary(module);
  }
}
