#pragma once
// A printer for tests, put in as the class library's printer seam: its device context
// is a memory context of a chosen size and resolution; it records the document name,
// the copies, orientation and device it was made with, and every page as its pixels. It
// can lack a printer or fail one call.
#include <windows.h>

#include <commdlg.h>

#include <cstring>
#include <string>
#include <vector>

#include "classlib/printing.h"

class TestPrinter : public PrinterSeam {
 public:
  struct Page {
    int width = 0, height = 0;
    std::vector<uint8_t> bits;  // 24-bit bottom-up rows
    COLORREF Pixel(int x, int y) const {
      if (x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
      const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
      const uint8_t* p = bits.data() + (height - 1 - y) * stride + x * 3;
      return RGB(p[2], p[1], p[0]);
    }
  };

  TestPrinter(int width, int height, int dpi) : width_(width), height_(height), dpi_(dpi) {
    previous_ = SetPrinterSeam(this);
  }
  ~TestPrinter() override {
    SetPrinterSeam(previous_);
    if (dc_) DeleteObject(bitmap_);
  }

  BOOL PrintDlg(PRINTDLG* pd) override {
    if (!hasPrinter) return FALSE;
    if (!(pd->Flags & PD_RETURNDEFAULT)) {
      ++dialogs;
      if (!setupAnswer) return FALSE;
      if (!setupDevice.empty()) device = setupDevice;
    }
    pd->hDevNames = MakeNames();
    pd->hDevMode = MakeMode();
    return TRUE;
  }
  HDC CreateDC(LPCTSTR, LPCTSTR deviceName, LPCTSTR, const DEVMODE* mode) override {
    usedDevice = deviceName ? deviceName : "";
    if (mode) {
      copies = (mode->dmFields & DM_COPIES) ? mode->dmCopies : 1;
      orientation = (mode->dmFields & DM_ORIENTATION) ? mode->dmOrientation : 0;
    }
    if (noDC) return nullptr;
    BITMAPINFOHEADER header = {sizeof header, width_, height_, 1, 24};
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    dc_ = CreateCompatibleDC(nullptr);
    SelectObject(dc_, bitmap_);
    bits_ = static_cast<uint8_t*>(bits);
    return dc_;
  }
  int GetDeviceCaps(HDC dc, int index) override {
    if (dc && dc == dc_) {
      switch (index) {
        case HORZRES: return width_;
        case VERTRES: return height_;
        case LOGPIXELSX:
        case LOGPIXELSY: return dpi_;
      }
    }
    return ::GetDeviceCaps(dc, index);
  }
  int StartDoc(HDC, const DOCINFO* info) override {
    documentName = info && info->lpszDocName ? info->lpszDocName : "";
    return failStartDoc ? 0 : 1;
  }
  int StartPage(HDC dc) override {
    if (failStartPageAt == static_cast<int>(pages.size())) return 0;
    PatBlt(dc, 0, 0, width_, height_, WHITENESS);
    return 1;
  }
  int EndPage(HDC) override {
    GdiFlush();
    Page page;
    page.width = width_;
    page.height = height_;
    const size_t stride = (static_cast<size_t>(width_) * 3 + 3) & ~size_t(3);
    page.bits.assign(bits_, bits_ + stride * height_);
    pages.push_back(std::move(page));
    return 1;
  }
  int EndDoc(HDC) override {
    ++ended;
    return 1;
  }
  int AbortDoc(HDC) override {
    ++aborted;
    return 1;
  }

  // Settings.
  bool hasPrinter = true;
  bool noDC = false;
  bool failStartDoc = false;
  int failStartPageAt = -1;  // the page (from 0) whose start fails
  bool setupAnswer = true;   // the set-up dialog's OK
  std::string device = "Test Printer";
  std::string setupDevice;   // the printer chosen in the set-up dialog
  short defaultOrientation = DMORIENT_PORTRAIT;
  // Records.
  int dialogs = 0;
  std::string usedDevice, documentName;
  int copies = 0, orientation = 0, ended = 0, aborted = 0;
  std::vector<Page> pages;

 private:
  HGLOBAL MakeNames() const {
    const std::string driver = "winspool", port = "TEST:";
    const size_t size = sizeof(DEVNAMES) + driver.size() + device.size() + port.size() + 3;
    HGLOBAL block = GlobalAlloc(GHND, size);
    auto* names = static_cast<DEVNAMES*>(GlobalLock(block));
    char* text = reinterpret_cast<char*>(names);
    WORD at = sizeof(DEVNAMES);
    names->wDriverOffset = at;
    strcpy(text + at, driver.c_str());
    at += static_cast<WORD>(driver.size() + 1);
    names->wDeviceOffset = at;
    strcpy(text + at, device.c_str());
    at += static_cast<WORD>(device.size() + 1);
    names->wOutputOffset = at;
    strcpy(text + at, port.c_str());
    GlobalUnlock(block);
    return block;
  }
  HGLOBAL MakeMode() const {
    HGLOBAL block = GlobalAlloc(GHND, sizeof(DEVMODEA));
    auto* mode = static_cast<DEVMODEA*>(GlobalLock(block));
    lstrcpynA(reinterpret_cast<char*>(mode->dmDeviceName), device.c_str(), CCHDEVICENAME);
    mode->dmSize = sizeof(DEVMODEA);
    mode->dmFields = DM_ORIENTATION | DM_COPIES;
    mode->dmOrientation = defaultOrientation;
    mode->dmCopies = 1;
    GlobalUnlock(block);
    return block;
  }

  int width_, height_, dpi_;
  PrinterSeam* previous_ = nullptr;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  uint8_t* bits_ = nullptr;
};
