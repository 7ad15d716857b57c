// Result charts that ask the stand-in result server, through the exports by ordinal.
#include "support/result_server.h"  // Windows Sockets before windows.h

#include <gtest/gtest.h>

#include <chrono>

#include <cmath>

#include "enquete_surface.h"
#include "librvd/EnqueteResult.h"
#include "librvd/librvd.h"
#include "support/enquete_fixtures.h"
#include "support/note_fixtures.h"
#include "support/temp_folder.h"

namespace {

using enquete_fixtures::ResultPayload;
using note_fixtures::NoteBuilder;
using Mode = StandinResultServer::Mode;

// Two charts on page 1, one on page 2.
std::string ChartNote() {
  // The bar chart asks for question a and the pie for question b. With the server's data
  // "3.5.2/1.0.4", the bars take the first section, 3, 5 and 2, and the pie the second, 1, 0 and
  // 4.
  std::string bar = ResultPayload(0, 'a', "Bars", {"A", "B", "C"});
  std::string pie = ResultPayload(1, 'b', "Pie", {"A", "B", "C"});
  return NoteBuilder().Header(2).Page(1).Result(bar).Result(pie).Page(2)
      .Result(bar).End().Bytes();
}

struct ResultServerNote : ::testing::Test {
  TempFolder folder;
  // Members are destroyed after TearDown has closed the note, so the server still runs while the
  // document drops its connection.
  StandinResultServer server;
  NoteData* note = nullptr;
  void SetUp() override {
    ASSERT_TRUE(server.Start());
    server.SetData("lesson3", "sheet1", "3.5.2/1.0.4");
    CreateDirectoryA((folder / "lesson3").c_str(), nullptr);
    // The folder's name and the file's stem become the two names in the request, so they must
    // match those given to SetData above.
    folder.Write("lesson3\\sheet1.rvd", ChartNote());
    note = OpenRvd((folder / "lesson3\\sheet1.rvd").c_str());
    ASSERT_NE(nullptr, note);
  }
  void TearDown() override {
    // TearDown also runs when SetUp stops early or when a test has closed the note itself; null
    // marks both cases.
    if (note) CloseRvd(note);
  }
  void SetServer(const char* address, int port) {
    std::string text = std::to_string(port);
    // The option points into text, which lives only until this helper returns.
    NoteOption option = {address, const_cast<char*>(text.c_str())};
    ASSERT_EQ(1, SetRvdOption(note, 0, &option));
  }
  int DrawPage(int page, EnqueteSurface& surface) {
    return DrawRvd(note, surface.dc, 0, 0, surface.width, surface.height, page, 0, 0, 0);
  }
};

// Page 1 has two charts and is drawn twice, page 2 has one, so five chart drawings must share a
// single request.
TEST_F(ResultServerNote, OneRequestPerDocumentOverChartsAndDraws) {
  SetServer("127.0.0.1", server.Port());
  EnqueteSurface surface(618, 395);
  EXPECT_EQ(1, DrawPage(1, surface));
  surface.Save("enquete_page_server_charts.png");
  EXPECT_EQ(1, DrawPage(2, surface));
  EXPECT_EQ(1, DrawPage(1, surface));
  auto frames = server.Frames();
  ASSERT_EQ(1u, frames.size());
  // The prefix is the message length, high byte first: the text has 25 characters, 0x19. The
  // explicit length 2 keeps the leading zero byte, which would otherwise end the string.
  EXPECT_EQ(std::string("\x00\x19", 2) + "701 result lesson3 sheet1", frames[0].raw);
  EXPECT_EQ(1, server.Connections());
  EXPECT_EQ(1, server.OpenConnections()) << "kept open while the document is";
  // Emptied result data allow another request, on the same connection.
  NoteOption empty = {nullptr, nullptr};
  ASSERT_EQ(1, SetRvdOption(note, 1, &empty));
  EXPECT_EQ(1, DrawPage(1, surface));
  EXPECT_EQ(2u, server.Frames().size());
  EXPECT_EQ(1, server.Connections());
  CloseRvd(note);
  // Without this, TearDown would close the same document a second time.
  note = nullptr;
  EXPECT_TRUE(server.WaitOpen(0)) << "closed with the document";
}

TEST_F(ResultServerNote, ProfileGivesTheAddressAndSetDataAskNothing) {
  folder.Write("profile.ini", "[config]\r\nserveraddress=127.0.0.1\r\nport=" + std::to_string(server.Port()) + "\r\n");
  ASSERT_EQ(1, LoadRvdProfile(note, (folder / "profile.ini").c_str()));
  EnqueteSurface surface(618, 395);
  EXPECT_EQ(1, DrawPage(1, surface));
  EXPECT_EQ(1u, server.Frames().size());

  // Data set by the caller: no request at all.
  CloseRvd(note);
  note = OpenRvd((folder / "lesson3\\sheet1.rvd").c_str());
  // The address is set here too, so a missing request can only come from the caller's data and not
  // from a missing address.
  SetServer("127.0.0.1", server.Port());
  NoteOption data = {"1.1.1", nullptr};
  SetRvdOption(note, 1, &data);
  EXPECT_EQ(1, DrawPage(1, surface));
  // Frames are counted over the whole test: the one from the first document stays the only one.
  EXPECT_EQ(1u, server.Frames().size());
}

TEST_F(ResultServerNote, NoAddressNoConnectionAndChartsStillDraw) {
  EnqueteSurface surface(618, 395);
  EXPECT_EQ(1, DrawPage(1, surface));
  EXPECT_EQ(0, server.Connections());
  // An address set afterwards is not used: the one request was already made.
  SetServer("127.0.0.1", server.Port());
  EXPECT_EQ(1, DrawPage(1, surface));
  EXPECT_EQ(0, server.Connections());
}

TEST_F(ResultServerNote, RefusalAndOtherRepliesDrawZeroCounts) {
  ULONG_PTR token = 0;
  ASSERT_TRUE(gdip::StartupForDocument(token));
  {
    // Where the pie of question b lies; 45 degrees into it is the largest slice.
    std::string pie = ResultPayload(1, 'b', "Pie", {"A", "B", "C"});
    // This chart is laid out apart from the note, only to learn where the pie's box lies on the
    // page.
    EnqueteResult chart;
    ASSERT_TRUE(chart.Parse(reinterpret_cast<const uint8_t*>(pie.data()), pie.size()));
    ASSERT_TRUE(chart.SetResultData("", false, true));
    // The probe lies 0.2 of the box width from the centre. For a box 100 wide that is about 14
    // pixels right and 14 down, since y grows downwards.
    const double a = 45 * 3.14159265 / 180, r = 0.2 * chart.m_pieBox.Width;
    const int px = static_cast<int>(chart.m_pieBox.X + chart.m_pieBox.Width / 2 + std::cos(a) * r);
    const int py = static_cast<int>(chart.m_pieBox.Y + chart.m_pieBox.Height / 2 + std::sin(a) * r);
    for (Mode mode : {Mode::Refuse, Mode::OtherText, Mode::CloseAfterRequest, Mode::Split}) {
      server.SetMode(mode);
      // A document asks only once, so each mode needs a newly opened one, with the mode set before
      // its first draw.
      CloseRvd(note);
      note = OpenRvd((folder / "lesson3\\sheet1.rvd").c_str());
      SetServer("127.0.0.1", server.Port());
      EnqueteSurface surface(618, 395);
      EXPECT_EQ(1, DrawPage(1, surface));
      COLORREF probe = surface.Pixel(px, py);
      // Question b has the counts 1, 0 and 4, so its largest slice covers 4/5 of the circle, 288
      // degrees, and holds the probe.
      if (mode == Mode::Split)
        EXPECT_TRUE(Near(RGB(0x64, 0x95, 0xED), probe)) << "the reply split in pieces still arrives";
      else
        EXPECT_TRUE(Near(RGB(207, 207, 207), probe, 4)) << "zero counts: grey disc, mode " << static_cast<int>(mode);
    }
  }
  // The inner block has ended by now, so the chart and the surfaces are destroyed before this
  // shutdown.
  gdip::ShutdownForDocument(token);
}

TEST_F(ResultServerNote, SilentServerTimesOutWithinTheBound) {
  server.SetMode(Mode::Silent);
  SetServer("127.0.0.1", server.Port());
  EnqueteSurface surface(618, 395);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(1, DrawPage(1, surface));
  auto took = std::chrono::steady_clock::now() - start;
  // The lower bound shows that the draw did wait for a reply, the upper one that it gave up in
  // time.
  EXPECT_GE(took, std::chrono::milliseconds(4500));
  EXPECT_LT(took, std::chrono::milliseconds(8000));
  EXPECT_TRUE(server.WaitOpen(0)) << "the timed-out connection is closed";
  // No second wait: the data stay " ".
  start = std::chrono::steady_clock::now();
  // Page 2 has a chart as well, so a repeated request would wait again and pass the 2000 ms, which
  // lie well below the first wait's 4500.
  EXPECT_EQ(1, DrawPage(2, surface));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
}

}  // namespace
