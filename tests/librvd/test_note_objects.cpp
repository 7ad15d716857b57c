// Objects in the flow: pictures (own size, IMGD size, frame in a link), file icons by
// kind, transparent icons, and movies through the frame-grabber seam ("em" frames kept
// for the document's life).
#include <gtest/gtest.h>

#include <memory>

#include "librvd/Movie.h"
#include "librvd/NoteData.h"
#include "tests/librvd/note_test_util.h"

using note_fixtures::Esc;
using note_fixtures::NoteBuilder;

namespace {

const COLORREF kBack = RGB(255, 255, 255);

// A grabber that counts its calls and gives a 20 x 10 frame of one colour.
int g_grabs = 0;
bool g_grabWorks = true;
bool g_grabShort = false;  // a header that claims more than the buffer holds
bool FakeGrab(const char* path, MemBuffer* frame) {
  ++g_grabs;
  EXPECT_EQ(GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES, true) << "the mv copy exists while grabbing";
  if (!g_grabWorks) return false;
  const int w = 20, h = 10;
  if (!frame->Resize(40 + w * h * 4)) return false;
  BITMAPINFOHEADER header = {};
  header.biSize = 40;
  if (g_grabShort) {
    header.biWidth = w;
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = 8;  // 256 colours the buffer does not hold
    memcpy(frame->m_data, &header, 40);
    frame->m_size = 40 + w * h;
    return true;
  }
  header.biWidth = w;
  header.biHeight = h;
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biSizeImage = w * h * 4;
  memcpy(frame->m_data, &header, 40);
  uint32_t* px = reinterpret_cast<uint32_t*>(frame->m_data + 40);
  for (int i = 0; i < w * h; ++i) px[i] = 0x0000FF00;  // green (blue, green, red, -)
  return true;
}

class NoteObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = g_frameGrabber;
    g_frameGrabber = &FakeGrab;
    g_grabs = 0;
    g_grabWorks = true;
    g_grabShort = false;
  }
  void TearDown() override { g_frameGrabber = saved; }
  std::unique_ptr<NoteData> OpenNote(const std::string& bytes) {
    std::string name = "note" + std::to_string(++count) + ".rvd";
    folder.Write(name, bytes);
    auto note = std::make_unique<NoteData>();
    EXPECT_TRUE(note->Open((folder / name).c_str()));
    note->SetIcon(OneColourBitmap(RGB(255, 0, 0)), 0);
    note->SetIcon(OneColourBitmap(RGB(0, 255, 0)), 1);
    note->SetIcon(OneColourBitmap(RGB(0, 0, 255)), 2);
    return note;
  }
  static std::string Page(const std::string& objects) { return objects; }
  FrameGrabFunction saved = nullptr;
  TempFolder folder;
  int count = 0;
};

TEST_F(NoteObjects, PicturesAtTheirOwnOrTheirHeaderSize) {
  std::string big = SolidPng(400, 400, RGB(200, 0, 200));
  NoteBuilder b;
  b.Header(1).Page(1).ImageHeader(200, 100).Object("PNG", big).End();
  auto note = OpenNote(b.Bytes());
  DibSurface surface(618, 395, kBack);
  ASSERT_TRUE(note->DrawPage(surface.dc(), 0, 0, 618, 395, 1, false, false, 0, nullptr));
  EXPECT_EQ(surface.CountOther(0, 0, 200, 100, RGB(200, 0, 200)), 0);
  EXPECT_EQ(surface.CountOther(200, 0, 618, 395, kBack), 0);
  EXPECT_EQ(surface.CountOther(0, 100, 618, 395, kBack), 0);

  // BMPD at its own size, after it a second one on the same line.
  std::string small = SolidPng(30, 20, RGB(0, 0, 0));
  auto two = OpenNote(NoteBuilder().Header(1).Page(1).BitmapObject(small).BitmapObject(small).End().Bytes());
  DibSurface row(618, 395, kBack);
  ASSERT_TRUE(two->DrawPage(row.dc(), 0, 0, 618, 395, 1, false, false, 0, nullptr));
  EXPECT_EQ(row.CountOther(0, 0, 60, 20, RGB(0, 0, 0)), 0);
  EXPECT_EQ(row.CountOther(60, 0, 618, 395, kBack), 0);
}

TEST_F(NoteObjects, PictureInsideALinkGetsAFrameOnlyWithImageRect) {
  std::string pic = SolidPng(20, 20, RGB(0, 0, 0));
  std::string bytes = NoteBuilder().Header(1).Page(1).BackgroundRgb(0xFFFFFF, 0, 0x0000FF)
                          .Text("a").Text(Esc('A') + "1x").BitmapObject(pic).End().Bytes();
  for (bool imageRect : {false, true}) {
    auto note = OpenNote(bytes);
    note->m_imageRect = imageRect;
    DibSurface surface(618, 395, kBack);
    ASSERT_TRUE(note->DrawPage(surface.dc(), 0, 0, 618, 395, 1, false, false, 0, nullptr));
    surface.Save(imageRect ? "picture_frame" : "picture_noframe");
    // The frame runs one unit outside the picture's top edge, in the link colour.
    int blue = surface.CountColour(0, 0, 618, 395, RGB(0, 0, 255));
    if (imageRect) EXPECT_GE(blue, 20);
    else EXPECT_EQ(blue, 0);
  }
}

TEST_F(NoteObjects, FileIconsByKind) {
  struct Case {
    const char* name;
    std::string chunkBytes;
    COLORREF colour;
  } cases[] = {
      {"wave sound", NoteBuilder().Sound(note_fixtures::RiffData("WAVE")).Bytes(), RGB(255, 0, 0)},
      {"avi movie", NoteBuilder().Sound(note_fixtures::RiffData("AVI ")).Bytes(), RGB(0, 255, 0)},
      {"MP4 type", NoteBuilder().Object("MP4", "x").Bytes(), RGB(0, 255, 0)},
      {"mid type", NoteBuilder().Object("mid", "x").Bytes(), RGB(255, 0, 0)},
      {"other type", NoteBuilder().Object("doc", "x").Bytes(), RGB(0, 0, 255)},
      {"picture after FONT", NoteBuilder().ImageHeader().Font({{12, "x"}}).Object("PNG", SolidPng(4, 4, 0)).Bytes(), RGB(0, 0, 255)},
  };
  for (const Case& c : cases) {
    for (bool dib : {false, true}) {
      auto note = OpenNote(NoteBuilder().Header(1).Page(1).Raw(c.chunkBytes).End().Bytes());
      DibSurface surface(618, 395, kBack);
      ASSERT_TRUE(note->DrawPage(surface.dc(), 0, 0, 618, 395, 1, false, dib, 0, nullptr)) << c.name;
      EXPECT_EQ(surface.CountOther(0, 0, 28, 28, c.colour), 0) << c.name << " dib " << dib;
      EXPECT_EQ(surface.CountOther(28, 0, 618, 395, kBack), 0) << c.name;
    }
  }
}

TEST_F(NoteObjects, TransparentIconsTakeRoomButDrawNothing) {
  std::string pic = SolidPng(10, 10, RGB(0, 0, 0));
  auto note = OpenNote(NoteBuilder().Header(1).Page(1).Sound("s").BitmapObject(pic).End().Bytes());
  note->m_transparentObjectIcon = true;
  DibSurface surface(618, 395, kBack);
  ASSERT_TRUE(note->DrawPage(surface.dc(), 0, 0, 618, 395, 1, false, false, 0, nullptr));
  EXPECT_EQ(surface.CountOther(0, 0, 28, 395, kBack), 0);
  EXPECT_EQ(surface.CountOther(28, 0, 38, 10, RGB(0, 0, 0)), 0);
  // Without icon bitmaps an empty push button is drawn.
  auto bare = OpenNote(NoteBuilder().Header(1).Page(1).Sound("s").End().Bytes());
  bare->SetIcon(nullptr, 0);
  DibSurface b(618, 395, kBack);
  ASSERT_TRUE(bare->DrawPage(b.dc(), 0, 0, 618, 395, 1, false, false, 0, nullptr));
  EXPECT_GT(b.CountOther(0, 0, 28, 28, kBack), 0);
  EXPECT_EQ(b.CountOther(28, 0, 618, 395, kBack), 0);
}

TEST_F(NoteObjects, MovieFrameIsGrabbedOnceKeptAsEmAndGoneAfterClose) {
  std::string bytes = NoteBuilder().Header(1).Page(1).EmbedHeader(0, 0, 4).Object("AVI", note_fixtures::TinyAvi(4, 4, 0)).End().Bytes();
  auto note = OpenNote(bytes);
  TempFolder work;
  ASSERT_TRUE(note->SetWorkFolder(work.Path().c_str(), false));
  for (int round = 0; round < 2; ++round) {
    DibSurface surface(618, 395, kBack);
    ASSERT_TRUE(note->DrawPage(surface.dc(), 0, 0, 618, 395, 1, false, false, 0, nullptr));
    // The player: 2 wider than the frame and 43 taller with the seek bar; the frame
    // stretched into its picture area.
    EXPECT_EQ(surface.At(5, 5), RGB(0, 255, 0));
    EXPECT_EQ(surface.CountOther(23, 0, 618, 395, kBack), 0);
    EXPECT_EQ(surface.CountOther(0, 54, 618, 395, kBack), 0);
    if (round == 0) surface.Save("movie_player");
  }
  EXPECT_EQ(g_grabs, 1);
  ASSERT_EQ(note->m_tempFiles.size(), 1u);
  std::string em = note->m_tempFiles.begin()->second;
  EXPECT_NE(em.find("\\em"), std::string::npos);
  EXPECT_NE(GetFileAttributesA(em.c_str()), INVALID_FILE_ATTRIBUTES);
  // Only the "em" frame is left in the work folder: the "mv" copy is gone.
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((work.Path() + "*.tmp").c_str(), &found);
  int files = 0;
  if (find != INVALID_HANDLE_VALUE) {
    do ++files;
    while (FindNextFileA(find, &found));
    FindClose(find);
  }
  EXPECT_EQ(files, 1);
  // A frame file removed behind the document's back is grabbed and kept again.
  ASSERT_TRUE(DeleteFileA(em.c_str()));
  DibSurface again(618, 395, kBack);
  ASSERT_TRUE(note->DrawPage(again.dc(), 0, 0, 618, 395, 1, false, false, 0, nullptr));
  EXPECT_EQ(again.At(5, 5), RGB(0, 255, 0));
  EXPECT_EQ(g_grabs, 2);
  ASSERT_EQ(note->m_tempFiles.size(), 1u);
  em = note->m_tempFiles.begin()->second;
  EXPECT_NE(GetFileAttributesA(em.c_str()), INVALID_FILE_ATTRIBUTES);
  note.reset();
  EXPECT_EQ(GetFileAttributesA(em.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(NoteObjects, FailedGrabShowsABlackPlayerOnlyWithAGivenSize) {
  g_grabWorks = false;
  auto sized = OpenNote(NoteBuilder().Header(1).Page(1).EmbedHeader(100, 80, 0).Object("AVI", "not a movie").End().Bytes());
  DibSurface surface(618, 395, kBack);
  ASSERT_TRUE(sized->DrawPage(surface.dc(), 0, 0, 618, 395, 1, false, false, 0, nullptr));
  surface.Save("movie_black");
  EXPECT_EQ(surface.CountOther(1, 1, 99, 80 - 23, RGB(0, 0, 0)), 0);
  EXPECT_EQ(surface.CountOther(100, 0, 618, 395, kBack), 0);
  EXPECT_TRUE(sized->m_tempFiles.empty());

  // A grabbed frame whose header claims more than was grabbed is no frame.
  g_grabWorks = true;
  g_grabShort = true;
  auto shortFrame = OpenNote(NoteBuilder().Header(1).Page(1).EmbedHeader(100, 80, 0).Object("AVI", "m").End().Bytes());
  DibSurface cut(618, 395, kBack);
  ASSERT_TRUE(shortFrame->DrawPage(cut.dc(), 0, 0, 618, 395, 1, false, false, 0, nullptr));
  EXPECT_EQ(cut.CountOther(1, 1, 99, 80 - 23, RGB(0, 0, 0)), 0);
  EXPECT_TRUE(shortFrame->m_tempFiles.empty());

  auto unsized = OpenNote(NoteBuilder().Header(1).Page(1).EmbedHeader().Object("AVI", "not a movie").End().Bytes());
  DibSurface none(618, 395, kBack);
  ASSERT_TRUE(unsized->DrawPage(none.dc(), 0, 0, 618, 395, 1, false, false, 0, nullptr));
  EXPECT_EQ(none.CountOther(0, 0, 618, 395, kBack), 0);
}

}  // namespace

namespace {

TEST_F(NoteObjects, AlphaPictureLandsInItsBoxOnAScaledPage) {
  picture_fixtures::PngSpec shape;
  shape.width = 20;
  shape.height = 10;
  shape.colourType = 6;
  shape.samples = [](int x, int) { return std::vector<uint32_t>{0, 0, 255, x < 10 ? 255u : 0u}; };
  std::string rgba = picture_fixtures::MakePng(shape);
  auto note = OpenNote(NoteBuilder().Header(1).Page(1).Text("ab").BitmapObject(rgba).End().Bytes());
  // The page at twice its size, moved right and down by (10, 6).
  DibSurface surface(1300, 800, kBack);
  ASSERT_TRUE(note->DrawPage(surface.dc(), 10, 6, 1236, 790, 1, false, false, 0, nullptr));
  surface.Save("alpha_scaled");
  int x0 = -1, y0 = -1, x1 = -1, y1 = -1;
  for (int y = 0; y < 800; ++y)
    for (int x = 0; x < 1300; ++x)
      if (surface.Pixel(x, y) == RGB(0, 0, 255)) {
        if (x0 < 0 || x < x0) x0 = x;
        if (y0 < 0 || y < y0) y0 = y;
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
  // Opaque left half: 10 x 10 page units = 20 x 20 pixels, after the text "ab".
  ASSERT_GE(x0, 0);
  EXPECT_EQ(y0, 6);
  // Smoothing may take the outermost pixel row off the pure colour.
  EXPECT_NEAR(y1 - y0 + 1, 20, 1);
  EXPECT_NEAR(x1 - x0 + 1, 20, 1);
  EXPECT_GT(x0, 10);
}

}  // namespace
