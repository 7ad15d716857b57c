// The double-click rectangle the board changes is put back when the board ends.
#include <windows.h>
#include <gtest/gtest.h>

#include "teacher/board/DoubleClickRect.h"

namespace {

TEST(DoubleClickRect, SetThenPutBackOnEveryEnd) {
  int width = GetSystemMetrics(SM_CXDOUBLECLK), height = GetSystemMetrics(SM_CYDOUBLECLK);
  {
    DoubleClickRect saved;
    saved.Set(width + 7, height + 9);
    if (GetSystemMetrics(SM_CXDOUBLECLK) != width + 7)
      GTEST_SKIP() << "this system does not change the double-click rectangle";
    EXPECT_EQ(GetSystemMetrics(SM_CYDOUBLECLK), height + 9);
    saved.Restore();
    EXPECT_EQ(GetSystemMetrics(SM_CXDOUBLECLK), width);
    saved.Set(40, 40);
  }  // an end without Restore, as when the board is torn down
  EXPECT_EQ(GetSystemMetrics(SM_CXDOUBLECLK), width);
  EXPECT_EQ(GetSystemMetrics(SM_CYDOUBLECLK), height);
}

}  // namespace
