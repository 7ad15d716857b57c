#include "standin/fileprinter/FilePrinter.h"

#include <windows.h>
#include <winspool.h>

#include <vector>

const char kFilePrinterName[] = "TavLumora File Printer";

namespace {

const char kDriverName[] = "Wine PostScript Driver";
const char kPort[] = "LPT2:";
const char kSpoolerKey[] = "Software\\Wine\\Printing\\Spooler";
const char kPpdName[] = "tavlumora-generic.ppd";

std::string LastError(const char* step) { return std::string(step) + " failed: " + std::to_string(GetLastError()); }

std::string DriverFolder() {
  char folder[MAX_PATH] = {};
  DWORD needed = 0;
  if (!GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(folder), sizeof folder, &needed))
    return std::string();
  return folder;
}

// Wine's spooler carries a generic PPD as resource "PPDFILE" 1; the driver reads it as its
// data file.
bool WritePpd(const std::string& path, std::string* error) {
  HMODULE spooler = LoadLibraryExA("winspool.drv", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!spooler) {
    *error = LastError("loading winspool.drv");
    return false;
  }
  HRSRC resource = FindResourceA(spooler, MAKEINTRESOURCEA(1), "PPDFILE");
  HGLOBAL loaded = resource ? LoadResource(spooler, resource) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  DWORD size = resource ? SizeofResource(spooler, resource) : 0;
  bool ok = false;
  if (bytes && size) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    ok = file != INVALID_HANDLE_VALUE && WriteFile(file, bytes, size, &written, nullptr) && written == size;
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (!ok) *error = LastError("writing the PPD");
  } else {
    *error = "no PPDFILE resource in winspool.drv";
  }
  FreeLibrary(spooler);
  return ok;
}

bool DriverInstalled() {
  DWORD needed = 0, count = 0;
  EnumPrinterDriversA(nullptr, nullptr, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed ? needed : 1);
  if (!EnumPrinterDriversA(nullptr, nullptr, 1, buffer.data(), needed, &needed, &count)) return false;
  auto* drivers = reinterpret_cast<DRIVER_INFO_1A*>(buffer.data());
  for (DWORD i = 0; i < count; ++i)
    if (lstrcmpiA(drivers[i].pName, kDriverName) == 0) return true;
  return false;
}

}  // namespace

bool InstallFilePrinter(const std::string& unixFile, std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  // The port's destination first: the spooler reads it when a document starts.
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kSpoolerKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    *error = "the spooler key cannot be made";
    return false;
  }
  LONG set = RegSetValueExA(key, kPort, 0, REG_SZ, reinterpret_cast<const BYTE*>(unixFile.c_str()),
                            static_cast<DWORD>(unixFile.size() + 1));
  RegCloseKey(key);
  if (set != ERROR_SUCCESS) {
    *error = "the port's file cannot be set";
    return false;
  }

  if (!DriverInstalled()) {
    std::string folder = DriverFolder();
    if (folder.empty()) {
      *error = LastError("GetPrinterDriverDirectory");
      return false;
    }
    if (!WritePpd(folder + "\\" + kPpdName, error)) return false;
    DRIVER_INFO_3A driver = {};
    driver.cVersion = 3;
    driver.pName = const_cast<char*>(kDriverName);
    driver.pDriverPath = const_cast<char*>("wineps.drv");
    driver.pDataFile = const_cast<char*>(kPpdName);
    driver.pConfigFile = const_cast<char*>("wineps.drv");
    if (!AddPrinterDriverA(nullptr, 3, reinterpret_cast<BYTE*>(&driver))) {
      *error = LastError("AddPrinterDriver");
      return false;
    }
  }

  HANDLE printer = nullptr;
  PRINTER_DEFAULTSA access = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (OpenPrinterA(const_cast<char*>(kFilePrinterName), &printer, &access)) {
    ClosePrinter(printer);
  } else {
    PRINTER_INFO_2A info = {};
    info.pPrinterName = const_cast<char*>(kFilePrinterName);
    info.pPortName = const_cast<char*>(kPort);
    info.pDriverName = const_cast<char*>(kDriverName);
    info.pPrintProcessor = const_cast<char*>("WinPrint");
    info.pDatatype = const_cast<char*>("RAW");
    info.Attributes = PRINTER_ATTRIBUTE_LOCAL;
    printer = AddPrinterA(nullptr, 2, reinterpret_cast<BYTE*>(&info));
    if (!printer) {
      *error = LastError("AddPrinter");
      return false;
    }
    ClosePrinter(printer);
  }
  if (!SetDefaultPrinterA(kFilePrinterName)) {
    *error = LastError("SetDefaultPrinter");
    return false;
  }
  return true;
}

bool RemoveFilePrinter() {
  bool ok = true;
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSA access = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (OpenPrinterA(const_cast<char*>(kFilePrinterName), &printer, &access)) {
    ok = DeletePrinter(printer) != FALSE;
    ClosePrinter(printer);
  }
  if (DriverInstalled() && !DeletePrinterDriverA(nullptr, nullptr, const_cast<char*>(kDriverName))) ok = false;
  std::string folder = DriverFolder();
  if (!folder.empty()) DeleteFileA((folder + "\\" + kPpdName).c_str());
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kSpoolerKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
    RegDeleteValueA(key, kPort);
    RegCloseKey(key);
  }
  return ok;
}
