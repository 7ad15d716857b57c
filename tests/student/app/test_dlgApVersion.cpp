// The version box: the file version with this build's pointer width, its template, and
// a screen-mode change that closes it.
#include <gtest/gtest.h>

#include <windows.h>

#include "app_test_support.h"
#include "student/app/appTablet.h"
#include "student/app/dlgApVersion.h"
#include "student/app/dlgMainBrowser.h"
#include "student/app/resource.h"

using app_test::Steps;

TEST(dlgApVersion, FormatsVersionWithPointerWidth) {
  EXPECT_EQ(CString(L"version:2.0.0.5: 64bit 版"), dlgApVersion::FormatVersionText(L"2.0.0.5"));
  EXPECT_EQ(CString(L"version:: 64bit 版"), dlgApVersion::FormatVersionText(L""));
  std::wstring huge(2000, L'9');
  EXPECT_EQ(511, dlgApVersion::FormatVersionText(huge.c_str()).GetLength());  // cut at 511 characters
}

TEST(dlgApVersion, ShowsTheProgramsFileVersionAndClosesWithOk) {
  theTabletApp.ScreenMode = 0;
  dlgApVersion box(nullptr);
  std::wstring shown, product;
  HWND window = nullptr;
  Steps steps({
      [&] {
        window = app_test::FindThreadWindow(L"バージョン情報");
        if (!window) return false;
        shown = app_test::WindowText(GetDlgItem(window, IDC_VERSION_TEXT));
        product = app_test::WindowText(GetDlgItem(window, IDC_VERSION_PRODUCT));
        EXPECT_TRUE(CaptureWindowToPng(window, app_test::ScreenshotPath(L"student_app_version_box.png").c_str()));
        return true;
      },
      [&] { return PostMessageW(window, WM_COMMAND, IDOK, 0) != FALSE; },
  });
  EXPECT_EQ(IDOK, box.DoModal());
  EXPECT_FALSE(steps.GaveUp());
  EXPECT_EQ(L"version:2.0.0.5: 64bit 版", shown);
  EXPECT_EQ(L"Pallavine for Windows V2.0C", product);
}

TEST(dlgApVersion, AScreenModeChangeClosesTheBox) {
  theTabletApp.ScreenMode = 0;
  dlgApVersion box(nullptr);
  Steps steps({
      [&] {
        if (!app_test::FindThreadWindow(L"バージョン情報")) return false;
        theTabletApp.ScreenMode = 1;  // a student page was routed meanwhile
        return true;
      },
  });
  box.DoModal();
  EXPECT_FALSE(steps.GaveUp());
  EXPECT_TRUE(steps.Done());
  theTabletApp.ScreenMode = 0;
}
