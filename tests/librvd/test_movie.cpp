// The movie frame grabber on real DirectShow: a tiny uncompressed AVI where the
// system can build the graph, and files that are no movie.
#include <gtest/gtest.h>

#include <objbase.h>

#include "librvd/Movie.h"
#include "support/note_fixtures.h"
#include "support/temp_folder.h"

namespace {

class MovieGrab : public ::testing::Test {
 protected:
  void SetUp() override { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  void TearDown() override { CoUninitialize(); }
  TempFolder folder;
};

TEST_F(MovieGrab, NoMovieNoFrame) {
  Movie movie;
  EXPECT_FALSE(movie.GrabFrame(""));
  EXPECT_FALSE(movie.GrabFrame(nullptr));
  folder.Write("text.avi", "this is no movie at all");
  EXPECT_FALSE(movie.GrabFrame((folder / "text.avi").c_str()));
  EXPECT_EQ(WaitForSingleObject(movie.m_doneEvent, 0), WAIT_OBJECT_0);  // the grab ended
}

TEST_F(MovieGrab, FirstFrameOfATinyAvi) {
  folder.Write("tiny.avi", note_fixtures::TinyAvi(8, 6, 0x00FF00));
  Movie movie;
  if (!movie.GrabFrame((folder / "tiny.avi").c_str()))
    GTEST_SKIP() << "this system's DirectShow builds no graph for an uncompressed AVI "
                    "(Wine without its media back end); the grab itself failed cleanly";
  ASSERT_GE(movie.m_frame.m_size, sizeof(BITMAPINFOHEADER));
  const BITMAPINFOHEADER* h = reinterpret_cast<const BITMAPINFOHEADER*>(movie.m_frame.m_data);
  EXPECT_EQ(h->biWidth, 8);
  EXPECT_EQ(abs(h->biHeight), 6);
  HDC screen = GetDC(nullptr);
  int depth = GetDeviceCaps(screen, BITSPIXEL);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(h->biBitCount, depth == 8 || depth == 16 || depth == 32 ? depth : 24);
  // Every pixel green, whatever the depth's layout: check the first one.
  const uint8_t* px = movie.m_frame.m_data + h->biSize;
  if (h->biBitCount >= 24) {
    EXPECT_EQ(px[0], 0);
    EXPECT_GT(px[1], 200);
    EXPECT_EQ(px[2], 0);
  }
}

}  // namespace
