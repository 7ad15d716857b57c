// ConvertRvdEnqueteTag by ordinal: questionnaires become IMGD + OBJD pictures, the rest
// of the note stays byte for byte, in each kind of target; failures leave nothing behind.
#include <gtest/gtest.h>

#include "enquete_surface.h"
#include "librvd/EnqueteForm.h"
#include "librvd/librvd.h"
#include "support/enquete_fixtures.h"
#include "support/note_fixtures.h"
#include "support/temp_folder.h"

namespace {

using enquete_fixtures::FormPayload;
using enquete_fixtures::ResultPayload;
using note_fixtures::NoteBuilder;

// Reads a little-endian number, the order used by the note's chunks. The casts to uint8_t stop
// bytes from 0x80 up from being sign-extended, and the top byte is widened before its shift so
// that it cannot reach a sign bit. The caller must make sure that four bytes are there.
uint32_t U32(const std::string& s, size_t at) {
  return static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8) |
         (static_cast<uint8_t>(s[at + 2]) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24);
}
// The same for big-endian numbers, the order PNG uses for its lengths and sizes.
uint32_t Be32(const std::string& s, size_t at) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(s[at])) << 24) | (static_cast<uint8_t>(s[at + 1]) << 16) |
         (static_cast<uint8_t>(s[at + 2]) << 8) | static_cast<uint8_t>(s[at + 3]);
}

struct Png {
  uint32_t width = 0, height = 0;
  bool hasTrns = false;
  // One 16-bit sample each for red, green and blue: the single colour that a truecolour PNG marks
  // as transparent.
  uint32_t trns[3] = {};
};

Png ReadPng(const std::string& png) {
  Png info;
  // 33 bytes are the signature (8) plus the complete IHDR chunk (4 + 4 + 13 + 4). The comparison
  // starts at 1 because the first byte of the signature is not a letter. Anything else gives an
  // empty result with width 0.
  if (png.size() < 33 || png.compare(1, 3, "PNG") != 0) return info;
  // Width and height open the IHDR data, behind the 8-byte signature and the chunk's 8-byte head.
  info.width = Be32(png, 16);
  info.height = Be32(png, 20);
  for (size_t at = 8; at + 8 <= png.size();) {
    uint32_t n = Be32(png, at);
    // A length of 6 means three 16-bit samples; tRNS chunks of other colour types have other
    // lengths and are passed over.
    if (png.compare(at + 4, 4, "tRNS") == 0 && n == 6) {
      info.hasTrns = true;
      for (int i = 0; i < 3; ++i)
        info.trns[i] = (static_cast<uint8_t>(png[at + 8 + 2 * i]) << 8) | static_cast<uint8_t>(png[at + 9 + 2 * i]);
    }
    // Length, type and checksum take 12 bytes around the n data bytes. A chunk with n = 6 moves
    // the position by 18.
    at += 12 + n;
  }
  return info;
}

// The IMGD + OBJD pair at `at`: display size and PNG; the position after it.
struct PicturePair {
  bool ok = false;
  int width = 0, height = 0;
  std::string png;
  size_t next = 0;
};
PicturePair ReadPair(const std::string& s, size_t at) {
  PicturePair p;
  // The string is built with an explicit length, because a plain literal would end at its first
  // zero byte. The size check comes first, so the fixed offsets below stay inside the data.
  if (at + 27 > s.size() || s.compare(at, 8, std::string("IMGD\x04\0\0\0", 8)) != 0) return p;
  p.width = static_cast<uint8_t>(s[at + 8]) | (static_cast<uint8_t>(s[at + 9]) << 8);
  p.height = static_cast<uint8_t>(s[at + 10]) | (static_cast<uint8_t>(s[at + 11]) << 8);
  if (s.compare(at + 12, 4, "OBJD") != 0 || s.compare(at + 20, 3, "PNG") != 0) return p;
  // The OBJD length includes the three letters "PNG", so the image itself has n - 3 bytes. With at
  // = 100 and n = 1003 it starts at 123, is 1000 bytes long, and the next chunk starts at 1123.
  uint32_t n = U32(s, at + 16);
  p.png = s.substr(at + 23, n - 3);
  p.next = at + 20 + n;
  // substr shortens its result at the end of the data, so comparing the sizes exposes a chunk that
  // claims more than is there.
  p.ok = p.png.size() == n - 3;
  return p;
}

const std::string kForm = FormPayload(0, 0, true, 'a', "Q", {"one", "two", "three"});
const std::string kChart = ResultPayload(0, 'a', "Chart", {"A", "B"});

// prefix? + header + SIZE? + ANKH + page 1: text, form, text, chart, text.
struct Made {
  // Each End is the start of the following chunk, so the bytes between two offsets are whole
  // chunks with their heads.
  std::string bytes;
  size_t formAt = 0, formEnd = 0, chartAt = 0, chartEnd = 0, ankhAt = 0, ankhEnd = 0;
};
Made MakeNote(bool prefix, uint32_t sourceWidth = 0, uint32_t sourceHeight = 0) {
  NoteBuilder b;
  if (prefix) b.Prefix();
  b.Header(1);
  if (sourceWidth) b.Size(sourceWidth, sourceHeight);
  b.EnqueteMarker().Page(1).Text("before").Enquete(kForm).Text("mid")
      .Result(kChart).Text("after").End();
  Made m;
  m.bytes = b.Bytes();
  const auto& starts = b.Starts();
  // Index of the marker: the header precedes it, and the prefix and the size chunk each move it by
  // one. From there, i + 1 is the page, i + 2 the first text, i + 3 the form and i + 5 the chart.
  size_t i = (prefix ? 2 : 1) + (sourceWidth ? 1 : 0);
  m.ankhAt = starts[i];
  m.ankhEnd = starts[i + 1];
  m.formAt = starts[i + 3];
  m.formEnd = starts[i + 4];
  m.chartAt = starts[i + 5];
  m.chartEnd = starts[i + 6];
  return m;
}

struct Convert : ::testing::Test {
  TempFolder folder;
  ULONG_PTR token = 0;
  void SetUp() override {
    ASSERT_TRUE(gdip::StartupForDocument(token));
    // Notes and work files get folders of their own, so leftovers can be counted in each
    // separately.
    CreateDirectoryA((folder / "notes").c_str(), nullptr);
    CreateDirectoryA((folder / "work").c_str(), nullptr);
  }
  void TearDown() override { gdip::ShutdownForDocument(token); }
  // Returns null if the note cannot be opened. Otherwise the caller owns the note and has to close
  // it with CloseRvd.
  NoteData* Open(const std::string& name) {
    NoteData* note = OpenRvd((folder / name).c_str());
    if (note) SetRvdWorkFolder(note, (folder / "work").c_str(), 0);
    return note;
  }
  // Files left in a folder whose name starts with "nmr".
  int TempLeft(const std::string& sub) {
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((folder / (sub + "\\nmr*")).c_str(), &found);
    // No match is reported through this value and simply means that nothing was left.
    if (h == INVALID_HANDLE_VALUE) return 0;
    int n = 0;
    // FindFirstFileA has already delivered the first file, so it is counted before the next one is
    // asked for.
    do ++n;
    while (FindNextFileA(h, &found));
    FindClose(h);
    return n;
  }
};

TEST_F(Convert, QuestionnairesBecomePicturesAndTheRestStaysByteForByte) {
  for (bool prefix : {false, true}) {
    // The source size is twice 618 x 395, which makes the pictures twice as fine as their display
    // size.
    Made m = MakeNote(prefix, 1236, 790);
    folder.Write("notes\\a.rvd", m.bytes);
    NoteData* note = Open("notes\\a.rvd");
    ASSERT_NE(nullptr, note);
    // Option 2 carries the answers and option 1 the votes. Both must be set before the conversion,
    // since they end up in the pixels of the pictures.
    NoteOption answer = {"a2", nullptr};
    SetRvdOption(note, 2, &answer);
    NoteOption data = {"3.1", nullptr};
    SetRvdOption(note, 1, &data);
    ASSERT_EQ(1, ConvertRvdEnqueteTag(note, (folder / "notes\\out.rvd").c_str(), 0));
    CloseRvd(note);
    std::string out = folder.Read("notes\\out.rvd");
    // Up to the marker, between marker and form, between form and chart, after the chart.
    ASSERT_EQ(m.bytes.substr(0, m.ankhAt), out.substr(0, m.ankhAt));
    // The marker is missing from the output, so from here on the positions in the two notes
    // differ. at follows the output, the offsets in m follow the source.
    size_t at = m.ankhAt;
    ASSERT_EQ(m.bytes.substr(m.ankhEnd, m.formAt - m.ankhEnd), out.substr(at, m.formAt - m.ankhEnd));
    at += m.formAt - m.ankhEnd;
    PicturePair form = ReadPair(out, at);
    ASSERT_TRUE(form.ok);
    // The length of the new picture is not known beforehand, so the comparison goes on at the
    // position ReadPair found behind it.
    ASSERT_EQ(m.bytes.substr(m.formEnd, m.chartAt - m.formEnd), out.substr(form.next, m.chartAt - m.formEnd));
    PicturePair chart = ReadPair(out, form.next + m.chartAt - m.formEnd);
    ASSERT_TRUE(chart.ok);
    // Comparing up to the end also shows that nothing is missing or appended after the last
    // picture.
    EXPECT_EQ(m.bytes.substr(m.chartEnd), out.substr(chart.next));

    // The expected size comes from laying out the same form again, not from fixed numbers, because
    // it depends on the fonts of the machine.
    EnqueteForm laidOut;
    ASSERT_TRUE(laidOut.Parse(reinterpret_cast<const uint8_t*>(kForm.data()), kForm.size()));
    EXPECT_EQ(laidOut.m_width, form.width);
    EXPECT_EQ(laidOut.m_height, form.height);
    Png formPng = ReadPng(form.png);
    // The display size stays that of the form while the image has double the pixels, rounded to
    // the nearest: a width of 151 gives 302.
    EXPECT_EQ(static_cast<uint32_t>(laidOut.m_width * 2.0 + 0.5), formPng.width) << "source width / 618 = 2";
    EXPECT_EQ(static_cast<uint32_t>(laidOut.m_height * 2.0 + 0.5), formPng.height);
    ASSERT_TRUE(formPng.hasTrns);
    EXPECT_EQ(0x38u, formPng.trns[0]);
    EXPECT_EQ(0x38u, formPng.trns[2]);
    EXPECT_EQ(618, chart.width);
    EXPECT_EQ(395, chart.height);
    Png chartPng = ReadPng(chart.png);
    // The chart fills the whole page: 618 x 395 on display, and twice that in pixels.
    EXPECT_EQ(1236u, chartPng.width);
    EXPECT_EQ(790u, chartPng.height);
    ASSERT_TRUE(chartPng.hasTrns);
    EXPECT_EQ(0xF8u, chartPng.trns[1]);
    EXPECT_EQ(0, TempLeft("notes"));
    EXPECT_EQ(0, TempLeft("work"));
  }
}

TEST_F(Convert, ConvertedNoteReopensAndDrawsTheAnswer) {
  // The form first on the page, the source 618 wide: its picture lies at (0, 0) at its
  // display size, where the form itself would be.
  std::string bytes = NoteBuilder().Header(1).EnqueteMarker().Page(1)
                          .Enquete(kForm).End().Bytes();
  folder.Write("notes\\a.rvd", bytes);
  NoteData* note = Open("notes\\a.rvd");
  ASSERT_NE(nullptr, note);
  NoteOption answer = {"a2", nullptr};
  SetRvdOption(note, 2, &answer);
  // The last argument makes the conversion go through a temporary file, which must be gone at the
  // end.
  ASSERT_EQ(1, ConvertRvdEnqueteTag(note, (folder / "notes\\b.rvd").c_str(), 1));
  CloseRvd(note);
  NoteData* converted = Open("notes\\b.rvd");
  ASSERT_NE(nullptr, converted);
  EnqueteSurface surface(618, 395);
  // The page is drawn at one unit a pixel, so the layout of the form can be used directly to find
  // its boxes.
  EXPECT_EQ(1, DrawRvd(converted, surface.dc, 0, 0, 618, 395, 1, 0, 0, 0));
  CloseRvd(converted);
  surface.Save("enquete_converted_page.png");
  EnqueteForm laidOut;
  ASSERT_TRUE(laidOut.Parse(reinterpret_cast<const uint8_t*>(kForm.data()), kForm.size()));
  RECT box;
  double step;
  laidOut.GetCheckBoxRect(box, step, 0, 0);
  // Counts dark pixels in the middle half of box i, leaving out the frame. The row's top is
  // rounded as an absolute position, so fractions of the step do not add up.
  auto dark = [&](int i) {
    RECT r = box;
    OffsetRect(&r, 0, static_cast<int>(box.top + step * i + 0.5) - box.top);
    int w = r.right - r.left, h = r.bottom - r.top, n = 0;
    for (int y = r.top + h / 4; y < r.bottom - h / 4; ++y)
      for (int x = r.left + w / 4; x < r.right - w / 4; ++x) {
        COLORREF p = surface.Pixel(x, y);
        if (GetRValue(p) < 100 && GetGValue(p) < 100 && GetBValue(p) < 100) ++n;
      }
    return n;
  };
  EXPECT_EQ(0, dark(0));
  // The reopened note was given no answer, so a mark can only come from the converted picture.
  EXPECT_GT(dark(1), 0) << "a2 checks the second choice";
  EXPECT_EQ(0, dark(2));
  EXPECT_EQ(0, TempLeft("notes"));
}

TEST_F(Convert, NullTargetReplacesTheNoteItself) {
  Made m = MakeNote(false);
  folder.Write("notes\\a.rvd", m.bytes);
  NoteData* note = Open("notes\\a.rvd");
  ASSERT_NE(nullptr, note);
  NoteOption data = {"1.1", nullptr};
  SetRvdOption(note, 1, &data);
  // A null target makes the note its own target: the file is replaced while the document is still
  // open.
  ASSERT_EQ(1, ConvertRvdEnqueteTag(note, nullptr, 0));
  std::string out = folder.Read("notes\\a.rvd");
  EXPECT_NE(m.bytes, out);
  // Neither the form's tag nor the marker's may remain, or the note would still count as
  // unconverted.
  EXPECT_EQ(std::string::npos, out.find("ANKE"));
  EXPECT_EQ(std::string::npos, out.find("ANKH"));
  size_t pictures = 0;
  // The search goes on one byte after each hit, so no tag is skipped. The form and the chart give
  // one picture each.
  for (size_t at = out.find("IMGD"); at != std::string::npos; at = out.find("IMGD", at + 1)) ++pictures;
  EXPECT_EQ(2u, pictures);
  // The document goes on with the replaced file.
  EnqueteSurface surface(618, 395);
  EXPECT_EQ(1, DrawRvd(note, surface.dc, 0, 0, 618, 395, 1, 0, 0, 0));
  CloseRvd(note);
  EXPECT_EQ(0, TempLeft("notes"));
}

TEST_F(Convert, NothingToConvert) {
  // There is a form on the page but no marker in front, and the marker decides: the form stays as
  // it is.
  std::string plain = NoteBuilder().Header(1).Page(1).Text("x").Enquete(kForm).End().Bytes();
  std::string markedOnly = NoteBuilder().Header(1).EnqueteMarker().Page(1).Text("x").End().Bytes();
  struct Case {
    const char* name;
    std::string note;
    const char* target;
    int viaTemp;
    // Whether a file must exist at the target afterwards; expected is compared only if it must.
    bool targetWritten;
    std::string expected;
  } cases[] = {
      {"no marker, null target", plain, nullptr, 0, false, ""},
      {"no marker, straight into a path: an unchanged copy", plain, "notes\\t1.rvd", 0, true, plain},
      {"no marker, via temporary file: no target", plain, "notes\\t2.rvd", 1, false, ""},
      {"marker only, null target", markedOnly, nullptr, 0, false, ""},
      {"marker only, straight into a path: the marker left out", markedOnly, "notes\\t3.rvd", 0, true,
       NoteBuilder().Header(1).Page(1).Text("x").End().Bytes()},
  };
  for (const Case& c : cases) {
    folder.Write("notes\\a.rvd", c.note);
    NoteData* note = Open("notes\\a.rvd");
    ASSERT_NE(nullptr, note) << c.name;
    // The string lives through the whole round because the call below gets a pointer into it.
    std::string target = c.target ? folder / c.target : std::string();
    // Having nothing to convert is a success, even when no target is written.
    EXPECT_EQ(1, ConvertRvdEnqueteTag(note, c.target ? target.c_str() : nullptr, c.viaTemp)) << c.name;
    CloseRvd(note);
    // Comparing inside EXPECT_TRUE keeps a failure from printing both notes as binary text.
    EXPECT_TRUE(c.note == folder.Read("notes\\a.rvd")) << c.name;
    if (c.target) {
      // Each case with a target has its own file name, so a file from an earlier case cannot be
      // mistaken for a result.
      EXPECT_EQ(c.targetWritten, GetFileAttributesA(target.c_str()) != INVALID_FILE_ATTRIBUTES) << c.name;
      if (c.targetWritten) {
        EXPECT_TRUE(c.expected == folder.Read(c.target)) << c.name;
      }
    }
    EXPECT_EQ(0, TempLeft("notes")) << c.name;
  }
}

TEST_F(Convert, FailuresLeaveNoTemporaryFileAndNoHalfNote) {
  // The broken chunk claims 9999 bytes but holds one. It stands behind a good form, so the trouble
  // shows only after something convertible has been met.
  std::string truncated = NoteBuilder().Header(1).EnqueteMarker().Page(1)
                              .Enquete(kForm).ChunkWithLength("TXTD", 9999, "x").Bytes();
  // Three choices are declared and one is given, so the form does not parse and the conversion as
  // a whole has to fail.
  std::string badForm = NoteBuilder().Header(1).EnqueteMarker().Page(1)
                            .Enquete(FormPayload(0, 0, true, 'a', "Q", {"x"}, 3)).End().Bytes();
  // A form asked to be 60000 x 60000: its picture could not be loaded back.
  std::string huge = NoteBuilder().Header(1).EnqueteMarker().Page(1)
                         .Enquete(FormPayload(60000, 60000, true, 'a', "Q", {"x"})).End().Bytes();
  for (const std::string& bytes : {truncated, badForm, huge}) {
    // The kinds are 0 for writing straight into a path, 1 for going through a temporary file and 2
    // for replacing the note itself.
    for (int kind = 0; kind < 3; ++kind) {
      // The note is written afresh each time, so one kind cannot influence the next.
      folder.Write("notes\\a.rvd", bytes);
      NoteData* note = Open("notes\\a.rvd");
      ASSERT_NE(nullptr, note);
      NoteOption data = {"1", nullptr};
      SetRvdOption(note, 1, &data);
      std::string target = folder / "notes\\out.rvd";
      const char* to = kind == 2 ? nullptr : target.c_str();
      EXPECT_EQ(0, ConvertRvdEnqueteTag(note, to, kind == 1 ? 1 : 0)) << kind;
      CloseRvd(note);
      // This matters most for kind 2, where the note is also the target: it must keep its old
      // bytes when the conversion fails.
      EXPECT_TRUE(bytes == folder.Read("notes\\a.rvd")) << "the note is unchanged, kind " << kind;
      EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(target.c_str())) << "no half note, kind " << kind;
      EXPECT_EQ(0, TempLeft("notes")) << kind;
      // The work folder is checked as well, since a temporary file could be left in either place.
      EXPECT_EQ(0, TempLeft("work")) << kind;
    }
  }
}

}  // namespace
