// The main tool bar: its buttons by login state, activity and board connection, its
// layout rows, docking at either edge, and a screenshot of it docked at the right edge.
#include <windows.h>
#include <shellapi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "classlib/gdi.h"
#include "classlib/sync.h"
#include "teacher/app/MonitorLayout.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/dlgTavLumora.h"
#include "BoxDriver.h"
#include "bar_test_support.h"
#include "teacher/app/resource.h"

namespace {

// One login, activity and board combination for Apply. The tests fill it by position, so a field
// added anywhere but at the end shifts the values of each braced list below.
struct State {
  const char* session;
  int activity;
  bool board;  // a connected blackboard PC (peer, teacher PC, board folder)
  int mediaBoard;
  int tableViewBtn;
};

// Writes the whole combination under the state lock, so a thread that takes the same lock does not
// see a new session with an old activity. It changes only the fields of theApp: an open bar has to
// be sent ID_BAR_UPDATE_BUTTONS afterwards before its buttons are checked. The board flag sets or
// clears host and folder together, so no case has one without the other.
void Apply(const State& s) {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  theApp.m_sessionId = s.session;
  theApp.m_activity = s.activity;
  theApp.m_peerHost = s.board ? "10.0.0.5" : "";
  theApp.m_boardPath = s.board ? "\\\\board\\work" : "";
  theApp.m_mediaBoard = s.mediaBoard;
  theApp.m_tableViewBtn = s.tableViewBtn;
}

class BarTest : public ::testing::Test {
 protected:
  // theApp outlives each test, so the state is put back to logged out, without a board, before a
  // bar exists. m_autoSend is set after ResetBarState so that this value is the one the tests
  // start with.
  void SetUp() override {
    RegisterBarClass();
    Apply({"", 0, false, 0, 0});
    ResetBarState();
    theApp.m_autoSend = 1;
    theApp.WriteProfileString("Config", "ToggleBtn", nullptr);
  }
  // The window goes first, then m_miniBar, which a test may have pointed at one of its own locals.
  void TearDown() override {
    Close();
    theApp.m_miniBar = nullptr;
  }
  // Destroys the window before deleting its object. The pointer is cleared at the end, so a second
  // call, as from TearDown after a test closed the bar itself, does nothing.
  void Close() {
    if (bar && bar->IsWindow()) bar->DestroyWindow();
    delete bar;
    bar = nullptr;
  }
  // A bar created modeless (its template unscaled), as the modal run would create it.
  dlgTavLumora& Open() {
    // Overwrites the pointer without freeing the old bar, so a test that opens again calls Close
    // first. The check below is EXPECT because ASSERT returns without a value and cannot be used
    // in a function that returns a reference.
    bar = new dlgTavLumora;
    EXPECT_TRUE(bar->Create(IDD_TAVLUMORA_DIALOG, nullptr));
    return *bar;
  }
  // Reads the button's own style bit. IsWindowVisible would also demand a visible parent and so
  // mix the state of the bar into the answer for the button.
  bool Visible(int id) { return (bar->GetDlgItem(id)->GetStyle() & WS_VISIBLE) != 0; }
  // Top left corner of a control in client pixels of the bar, the same measure that Dialog
  // returns, so the two can be compared directly.
  CPoint ItemAt(int id) {
    CRect r;
    bar->GetDlgItem(id)->GetWindowRect(r);
    bar->ScreenToClient(r);
    return r.TopLeft();
  }
  // Turns template units into pixels with the bar's own font, so expected places hold for any font
  // size. With base units of 8 by 16 pixels, (2, 183) becomes (2 * 8 / 4, 183 * 16 / 8) = (4,
  // 366).
  CPoint Dialog(int x, int y) {
    CRect r(x, y, x, y);
    bar->MapDialogRect(r);
    return r.TopLeft();
  }
  // The bitmap handle the button shows now, or null if it has none. Tests compare it with the
  // handles in m_bitmaps, so a copy of the same picture would not count as equal.
  HBITMAP Image(int id) {
    return reinterpret_cast<HBITMAP>(bar->SendDlgItemMessage(id, BM_GETIMAGE, IMAGE_BITMAP));
  }
  CString Caption(int id) {
    CString text;
    bar->GetDlgItemText(id, text);
    return text;
  }
  dlgTavLumora* bar = nullptr;
};

// PNG with stored (uncompressed) deflate blocks: enough for a screenshot a person views.
class PngWriter {
 public:
  // Expects width * height * 3 bytes, top row first, red before green before blue and no padding
  // between rows. The rows are framed as a zlib stream in memory, then written as the chunks IHDR,
  // IDAT and IEND, in that order. False means that the file could not be opened or that closing it
  // reported an error.
  static bool Write(const char* path, int width, int height, const std::vector<BYTE>& rgbRows) {
    std::vector<BYTE> raw;
    // PNG wants a filter byte in front of each row, so a row 2 pixels wide takes 1 + 2 * 3 = 7
    // bytes in raw.
    for (int y = 0; y < height; ++y) {
      raw.push_back(0);  // no filter
      raw.insert(raw.end(), rgbRows.begin() + y * width * 3, rgbRows.begin() + (y + 1) * width * 3);
    }
    // The two bytes of the zlib header: deflate with a 32 KB window, then flags chosen so that
    // 0x7801 = 30721 is a multiple of 31, which decoders check.
    std::vector<BYTE> z = {0x78, 0x01};
    // A stored block has a 16-bit length, so the data is cut at 65535 bytes: 150000 bytes give
    // blocks of 65535, 65535 and 18930. The test for at == 0 lets empty input through once, since
    // a deflate stream needs at least one final block.
    for (size_t at = 0; at < raw.size() || at == 0;) {
      size_t n = std::min<size_t>(65535, raw.size() - at);
      bool last = at + n == raw.size();
      // Bit 0 marks the final block, and the zero type bits say stored. Length and complement
      // follow, low byte first: 18930 is 0x49F2 and gives F2 49 0D B6.
      z.push_back(last ? 1 : 0);
      z.push_back(n & 0xFF);
      z.push_back(n >> 8);
      z.push_back(~n & 0xFF);
      z.push_back((~n >> 8) & 0xFF);
      z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
      at += n;
      // Needed for empty input, where at stays 0 and the loop condition would hold forever.
      if (last) break;
    }
    // Adler-32 checksum, taken over the rows before they were cut into blocks. a starts at 1, so a
    // single zero byte gives a = 1 and b = 1, stored as 00 01 00 01.
    unsigned a = 1, b = 0;
    for (BYTE v : raw) {
      a = (a + v) % 65521;
      b = (b + a) % 65521;
    }
    // High byte first, unlike the block lengths above: zlib stores its checksum in the opposite
    // order to deflate's lengths.
    PutBe(z, (b << 16) | a);
    std::vector<BYTE> header;
    PutBe(header, width);
    PutBe(header, height);
    // 8 bits per channel, colour type 2 (RGB without alpha), then the standard compression and
    // filter methods and no interlacing. Together with the two sizes this makes the 13 bytes IHDR
    // must have.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    // Binary mode matters: text mode would put a 0x0D before each 0x0A and break the signature,
    // the lengths and the checksums.
    FILE* f = fopen(path, "wb");
    if (!f) return false;
    const BYTE signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    fwrite(signature, 1, 8, f);
    Chunk(f, "IHDR", header);
    Chunk(f, "IDAT", z);
    Chunk(f, "IEND", {});
    // Closing flushes what is still buffered, so a full disk may show up only here.
    return fclose(f) == 0;
  }

 private:
  // Appends four bytes, highest first, as PNG stores its numbers: 13 becomes 00 00 00 0D.
  static void PutBe(std::vector<BYTE>& out, unsigned v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back((v >> shift) & 0xFF);
  }
  // Carries a running CRC-32 on over n more bytes. The caller starts with all ones and inverts the
  // final value, which lets Chunk feed the type and the data in two calls. With n = 0 the value
  // comes back unchanged and p is not read.
  static unsigned Crc(const BYTE* p, size_t n, unsigned crc) {
    for (size_t i = 0; i < n; ++i) {
      crc ^= p[i];
      // 0u - (crc & 1) is all ones if the low bit is set and zero if not, so the polynomial is
      // applied exactly when a 1 is shifted out.
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return crc;
  }
  // Writes length, type, data and checksum. The length counts the data alone, while the checksum
  // covers type and data but not the length. Empty data, as for IEND, gives length 0 and a
  // checksum of the type only.
  static void Chunk(FILE* f, const char* type, const std::vector<BYTE>& data) {
    std::vector<BYTE> length;
    PutBe(length, static_cast<unsigned>(data.size()));
    fwrite(length.data(), 1, 4, f);
    fwrite(type, 1, 4, f);
    if (!data.empty()) fwrite(data.data(), 1, data.size(), f);
    unsigned crc = Crc(reinterpret_cast<const BYTE*>(type), 4, 0xFFFFFFFFu);
    crc = Crc(data.data(), data.size(), crc) ^ 0xFFFFFFFFu;
    std::vector<BYTE> tail;
    PutBe(tail, crc);
    fwrite(tail.data(), 1, 4, f);
  }
};

// Copies the whole virtual screen, all monitors together, and writes it to path. Left and top can
// be negative when a monitor lies left of or above the primary one, so they are passed to BitBlt
// as the source origin.
bool SaveScreenAsPng(const char* path) {
  int width = GetSystemMetrics(SM_CXVIRTUALSCREEN), height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  CClientDC screen(nullptr);
  CDC memory;
  memory.CreateCompatibleDC(&screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows, as PNG stores them
  info.bmiHeader.biPlanes = 1;
  // With 4 bytes to a pixel the rows need no padding, so the loop below can walk the image as one
  // run of width * height pixels.
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dib) return false;
  HGDIOBJ old = SelectObject(memory, dib);
  memory.BitBlt(0, 0, width, height, &screen, left, top, SRCCOPY);
  // The bitmap has to leave the device context before DeleteObject, which fails on a selected one.
  SelectObject(memory, old);
  std::vector<BYTE> rgb(static_cast<size_t>(width) * height * 3);
  const BYTE* p = static_cast<const BYTE*>(bits);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    // The bitmap holds blue, green, red and an unused byte; PNG wants red first. Pixel 1 is read
    // from bytes 6, 5 and 4 and goes to rgb[3], rgb[4] and rgb[5].
    rgb[i * 3] = p[i * 4 + 2];
    rgb[i * 3 + 1] = p[i * 4 + 1];
    rgb[i * 3 + 2] = p[i * 4];
  }
  // The memory behind bits belongs to the bitmap, so it may go only after the loop has copied the
  // pixels out.
  DeleteObject(dib);
  return PngWriter::Write(path, width, height, rgb);
}

}  // namespace

// Checks the bar straight after creation, with no update command sent. Hidden buttons are looked
// at too: they already carry their caption and picture, ready for the login that shows them.
TEST_F(BarTest, OpensAtTheLeftWithItsPicturesAndTheSendButtonsHidden) {
  Open();
  CRect window;
  bar->GetWindowRect(window);
  EXPECT_EQ(0, window.left);
  EXPECT_EQ(0, window.top);
  EXPECT_EQ(0, theApp.m_dockRight);
  // The arrow points to where the next flip will take the bar, so a bar at the left shows the
  // right arrow.
  EXPECT_EQ(CString("→"), Caption(IDC_BAR_FLIP));
  EXPECT_TRUE(GetWindowLongA(bar->m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
  for (int id : {IDOK, IDC_BAR_AREA, IDC_BAR_ANALYZER}) EXPECT_FALSE(Visible(id)) << id;
  EXPECT_TRUE(Visible(IDC_BAR_CONNECT));
  // Not logged in: the reconnect button is hidden and button 1 offers the login.
  EXPECT_FALSE(Visible(IDC_BAR_RECONNECT));
  EXPECT_EQ(CString("接続"), Caption(IDOK));
  // No button is left without a picture.
  for (int id : {IDC_BAR_FLIP, IDC_BAR_AREA, IDOK, IDC_BAR_ANALYZER, IDC_BAR_LIST, IDC_BAR_END,
                 IDC_BAR_MINIMIZE, IDC_BAR_CONNECT, IDC_BAR_ALARM})
    EXPECT_NE(nullptr, Image(id)) << id;
  auto stack = theApp.CopyWindowStack();
  // ASSERT, because an empty stack must stop the test before stack[0] is read.
  ASSERT_EQ(1u, stack.size());
  EXPECT_EQ(WindowKindToolBar, stack[0].kind);
  EXPECT_EQ(bar, stack[0].wnd);
}

// m_autoSend has to change before Open, as the caption is read straight after creation, without an
// update command in between.
TEST_F(BarTest, SaveCaptionWhenTheServerIsNotUsed) {
  theApp.m_autoSend = 0;
  Open();
  EXPECT_EQ(CString("保存"), Caption(IDOK));
}

// One bar stays open through all rows, so each row also checks that the buttons and the layout of
// the row before are undone.
TEST_F(BarTest, ButtonsAndRowsFollowLoginActivityAndBoard) {
  // Input state and the expected result. 284 is the height with the slide-show row, 252 the height
  // without it. The row depends on the board and not on the login: logged out with a board, the
  // button is hidden but the height stays 284. With mediaBoard 1 the row goes although a board is
  // connected. A running questionnaire or text share hides the area button and leaves the send
  // button.
  struct Case {
    const char* name;
    State state;
    bool connect, send, area, analyzer, list, reconnect, ppt;
    int heightUnits;
  } cases[] = {
      {"logged out", {"", 0, false, 0, 0}, true, false, false, false, true, false, false, 252},
      {"logged out with a board", {"", 0, true, 0, 0}, true, false, false, false, true, false, false, 284},
      {"logged in with a board", {"AB12", 9, true, 0, 0}, false, true, true, true, true, true, true, 284},
      {"questionnaire running", {"AB12", ActPractice, false, 0, 0}, false, true, false, true, true, true, false, 252},
      {"text share running", {"AB12", ActTextSharing, false, 0, 0}, false, true, false, true, true, true, false, 252},
      {"blackboard PC has no slide-show button", {"AB12", 0, true, 1, 0}, false, true, true, true, true, true, false, 252},
      // TableViewBtn 1 (read at start, so these come last): the list only while logged in.
      {"logged in, list shown", {"AB12", 0, false, 0, 1}, false, true, true, true, true, true, false, 252},
      {"logged out, list hidden", {"", 0, false, 0, 1}, true, false, false, false, false, false, false, 252},
      {"one-letter session is no session", {"x", 0, false, 0, 1}, true, false, false, false, false, false, false, 252},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Apply(c.state);
    // Sent, not posted: the handler has finished when the call returns, so the checks below see
    // the new layout.
    bar->SendMessage(WM_COMMAND, ID_BAR_UPDATE_BUTTONS, 0);
    EXPECT_EQ(c.connect, Visible(IDC_BAR_CONNECT));
    EXPECT_EQ(c.send, Visible(IDOK));
    EXPECT_EQ(c.area, Visible(IDC_BAR_AREA));
    EXPECT_EQ(c.analyzer, Visible(IDC_BAR_ANALYZER));
    EXPECT_EQ(c.list, Visible(IDC_BAR_LIST));
    EXPECT_EQ(c.reconnect, Visible(IDC_BAR_RECONNECT));
    EXPECT_EQ(c.ppt, Visible(IDC_BAR_POWERPOINT));
    // The expected size is given in template units and compared in pixels. With a base unit 16
    // pixels high, 284 becomes 568 and 252 becomes 504.
    CRect window, size(0, 0, 36, c.heightUnits);
    bar->GetWindowRect(window);
    bar->MapDialogRect(size);
    EXPECT_EQ(size.Height(), window.Height());
    EXPECT_EQ(size.Width(), window.Width());
    // With the slide-show row the list and end buttons sit one place lower. Without it the list
    // takes the place at 183 that the slide-show button had, and the end button the one at 216
    // that the list had.
    if (c.heightUnits == 284) {
      EXPECT_EQ(Dialog(2, 183), ItemAt(IDC_BAR_POWERPOINT));
      EXPECT_EQ(Dialog(2, 216), ItemAt(IDC_BAR_LIST));
      EXPECT_EQ(Dialog(2, 248), ItemAt(IDC_BAR_END));
    } else {
      EXPECT_EQ(Dialog(2, 183), ItemAt(IDC_BAR_LIST));
      EXPECT_EQ(Dialog(2, 216), ItemAt(IDC_BAR_END));
    }
  }
}

// Same short layout as the rows of 252 above, but no update command is sent, so creating the bar
// must already have moved the buttons.
TEST_F(BarTest, WithoutBoardTheLowerButtonsMoveUpAtStart) {
  Open();
  EXPECT_FALSE(Visible(IDC_BAR_POWERPOINT));
  EXPECT_EQ(Dialog(2, 183), ItemAt(IDC_BAR_LIST));
  EXPECT_EQ(Dialog(2, 216), ItemAt(IDC_BAR_END));
}

// The height setting is checked on the way to the right edge. For a work area from 0 to 1040 and a
// bar 568 high, position 0 gives top 0, position 2 gives 1040 - 568 = 472 and position 1 gives
// 1040 - 568 halved, 236.
TEST_F(BarTest, FlipDocksAtEitherEdgeAtTheHeightOfDlgPosition) {
  RECT work = GetWorkArea();
  for (int position : {0, 2, 1}) {
    SCOPED_TRACE(position);
    theApp.m_dlgPosition = position;
    // A new bar for each position, created after the setting is in place.
    Close();
    Open();
    CRect window;
    bar->GetWindowRect(window);
    int expectedTop = position == 0   ? work.top
                      : position == 2 ? work.bottom - window.Height()
                                      : (work.top + work.bottom - window.Height()) / 2;
    // The second round shows that a flip to the right and back leaves nothing behind that changes
    // the next one.
    for (int round = 0; round < 2; ++round) {
      bar->SendMessage(WM_COMMAND, IDC_BAR_FLIP, 0);
      bar->GetWindowRect(window);
      EXPECT_EQ(expectedTop, window.top);
      EXPECT_EQ(CString("←"), Caption(IDC_BAR_FLIP));
      EXPECT_EQ(1, theApp.m_dockRight);
      EXPECT_EQ(work.right, window.right);
      EXPECT_EQ(bar->m_bitmaps[dlgTavLumora::BmpFlipRight].GetHandle(), Image(IDC_BAR_FLIP));

      bar->SendMessage(WM_COMMAND, IDC_BAR_FLIP, 0);
      bar->GetWindowRect(window);
      EXPECT_EQ(CString("→"), Caption(IDC_BAR_FLIP));
      EXPECT_EQ(0, theApp.m_dockRight);
      EXPECT_EQ(work.left, window.left);
      EXPECT_EQ(bar->m_bitmaps[dlgTavLumora::BmpFlipLeft].GetHandle(), Image(IDC_BAR_FLIP));
    }
  }
}

// Odd values start at the right edge, but negative ones do not: -1 is odd and still expects the
// left. In C++ -1 % 2 is -1, so a parity test written as != 0 or & 1 would break the last row.
TEST_F(BarTest, StartUpDlgOddStartsAtTheRightEdge) {
  RECT work = GetWorkArea();
  struct Case {
    int startUp;
    bool right;
  } cases[] = {{1, true}, {5, true}, {4, false}, {-1, false}};
  for (const Case& c : cases) {
    theApp.m_startUpDlg = c.startUp;
    Close();
    Open();
    CRect window;
    bar->GetWindowRect(window);
    // Compares two truth values, so a row that expects the left also fails if the bar touches the
    // right edge.
    EXPECT_EQ(c.right, window.right == work.right) << c.startUp;
    EXPECT_EQ(c.right ? 1 : 0, theApp.m_dockRight) << c.startUp;
  }
}

// The bar is first pushed away to (100, 100); without that, a handler that did nothing would pass.
// The expected place comes from the system's work area and not from the 1920 by 1080 in the
// message.
TEST_F(BarTest, DisplayChangeKeepsTheRightEdge) {
  Open();
  bar->SendMessage(WM_COMMAND, IDC_BAR_FLIP, 0);
  bar->SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  bar->SendMessage(WM_DISPLAYCHANGE, 32, MAKELPARAM(1920, 1080));
  RECT area = {};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
  CRect window;
  bar->GetWindowRect(window);
  EXPECT_EQ(area.right, window.right);
  EXPECT_EQ(area.top, window.top);
}

TEST_F(BarTest, HiddenBarStaysHiddenWhileTheMinimizedBarRuns) {
  Open();
  bar->ShowWindow(SW_HIDE);
  // Only the address is needed, to make m_miniBar non-null. There is no CMiniBtn behind it, so
  // nothing on the update path may use the pointer as an object.
  int standIn = 0;
  theApp.m_miniBar = reinterpret_cast<CMiniBtn*>(&standIn);
  bar->SendMessage(WM_COMMAND, ID_BAR_UPDATE_BUTTONS, 0);
  EXPECT_FALSE(bar->IsWindowVisible());
  // Cleared before the second update, which must then show the bar again, and before standIn goes
  // out of scope.
  theApp.m_miniBar = nullptr;
  bar->SendMessage(WM_COMMAND, ID_BAR_UPDATE_BUTTONS, 0);
  EXPECT_TRUE(bar->IsWindowVisible());
}

// The setting is written before Open, and m_toggleBtn is checked at once: without it the picture
// checks below would test the wrong mode. Going back to ActNone must bring the plain pictures
// back.
TEST_F(BarTest, ToggleModeSwapsPicturesWhileAnActivityRuns) {
  theApp.WriteProfileString("Config", "ToggleBtn", "1");
  Open();
  ASSERT_TRUE(bar->m_toggleBtn);
  Apply({"AB12", ActPaintboard, false, 0, 0});
  bar->SendMessage(WM_COMMAND, ID_BAR_UPDATE_BUTTONS, 0);
  EXPECT_EQ(bar->m_bitmaps[dlgTavLumora::BmpSendEnd].GetHandle(), Image(IDOK));
  EXPECT_EQ(bar->m_bitmaps[dlgTavLumora::BmpAreaComment].GetHandle(), Image(IDC_BAR_AREA));
  Apply({"AB12", ActNone, false, 0, 0});
  bar->SendMessage(WM_COMMAND, ID_BAR_UPDATE_BUTTONS, 0);
  EXPECT_EQ(bar->m_bitmaps[dlgTavLumora::BmpSend].GetHandle(), Image(IDOK));
  EXPECT_EQ(bar->m_bitmaps[dlgTavLumora::BmpArea].GetHandle(), Image(IDC_BAR_AREA));
}

// The modal run as the program makes it (scaled template): Esc and the close request do
// not end it, every picture fits its button, and a screenshot shows it at the right edge.
TEST_F(BarTest, ModalBarIgnoresEscapeAndShowsItsPicturesDockedRight) {
  Apply({"AB12", 0, true, 0, 0});
  // The timer callbacks are lambdas without captures, as TIMERPROC requires, so what they share
  // with the test has to be static. The values are reset below because statics survive a repeated
  // run of the test.
  static dlgTavLumora* running = nullptr;
  static bool openAfterEscape = false;
  static std::vector<CString> overflowing;
  static bool saved = false;
  running = nullptr;
  openAfterEscape = false;
  overflowing.clear();
  saved = false;
  dlgTavLumora modal;
  running = &modal;
  // Runs once Esc and the close request have been handled. It notes whether the bar is still
  // there, measures the pictures, takes the screenshot and ends the modal run. It is defined ahead
  // of first, which starts it.
  static TIMERPROC second = [](HWND, UINT, UINT_PTR id, DWORD) {
    // A timer without a window repeats until it is killed by the id the system gave it, so each
    // callback kills its own before anything else.
    KillTimer(nullptr, id);
    openAfterEscape = running->IsWindow() && running->IsWindowVisible();
    const int buttons[] = {IDC_BAR_FLIP, IDOK, IDC_BAR_AREA, IDC_BAR_ALARM, IDC_BAR_ANALYZER,
                           IDC_BAR_LIST, IDC_BAR_END, IDC_BAR_MINIMIZE};
    for (int idc : buttons) {
      CRect r;
      running->GetDlgItem(idc)->GetClientRect(r);
      BITMAP info = {};
      HBITMAP image = reinterpret_cast<HBITMAP>(
          running->SendDlgItemMessage(idc, BM_GETIMAGE, IMAGE_BITMAP));
      GetObject(image, sizeof info, &info);
      // A button clips a picture larger than its client area. If GetObject gets no bitmap, info
      // stays zero and the button is not reported.
      if (info.bmWidth > r.Width() || info.bmHeight > r.Height()) {
        CString name;
        name.Format("%d: picture %ldx%ld in %dx%d", idc, info.bmWidth, info.bmHeight, r.Width(), r.Height());
        overflowing.push_back(name);
      }
    }
    // Paints what is still pending after the flip, so the screenshot does not show a half-drawn
    // bar.
    running->UpdateWindow();
    saved = SaveScreenAsPng("toolbar_docked_right.png");
    // 7 is the result that only this callback gives, which lets the check on DoModal tell it from
    // an end by Esc or by the failsafe.
    running->EndDialog(7);
  };
  static TIMERPROC first = [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    // DoModal is called after the timer is set, so the first tick can come before the window
    // exists. Each new look needs a new timer, since this one has just been killed.
    if (!running->IsWindow() || !running->IsWindowVisible()) {  // not shown yet: look again shortly
      SetTimer(nullptr, 0, 20, first);
      return;
    }
    // Posted, so that the key passes through the modal message loop, where dialog keys are
    // interpreted; sent directly to the window it would skip that step.
    running->PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    running->PostMessage(WM_CLOSE);
    running->SendMessage(WM_COMMAND, ID_BAR_UPDATE_BUTTONS, 0);
    running->SendMessage(WM_COMMAND, IDC_BAR_FLIP, 0);
    SetTimer(nullptr, 0, 20, second);  // a timer comes after the posted keys are handled
  };
  SetTimer(nullptr, 0, 20, first);
  // If neither callback ends the run within 20 seconds, the bar is closed with 99, so the test
  // fails instead of hanging in DoModal.
  UINT_PTR failsafe = SetTimer(nullptr, 0, 20000, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    running->EndDialog(99);
  });
  EXPECT_EQ(7, modal.DoModal());
  // Left alive, this timer could fire in a later test, when running points at a bar that no longer
  // exists.
  KillTimer(nullptr, failsafe);
  EXPECT_TRUE(openAfterEscape);
  for (const CString& o : overflowing) ADD_FAILURE() << o.GetString();
  EXPECT_TRUE(saved);
}

// Checks the bar as created, before an update command. The rows set m_loginId and no session: the
// login id alone decides here between the captions for connecting and sending. With autoSend 0 the
// save caption wins even over a login id, and position 7 is treated like 1.
TEST_F(BarTest, StartCaptionPlacementAndLoginRequestFollowTheSettings) {
  RECT area = {};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
  struct Case {
    const char* name;
    int autoSend;
    const char* loginId;
    int dlgPosition;
    int loginRequest;
    const char* caption;
    bool reconnect;
  } cases[] = {
      {"logged out, top", 1, "", 0, 0, "接続", false},
      {"logged in, bottom", 1, "t001", 2, 0, "送信", true},
      {"login request handed over, centred", 1, "t001", 1, 1, "送信", true},
      {"saving only, odd position centred", 0, "t001", 7, 0, "保存", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    theApp.m_autoSend = c.autoSend;
    theApp.m_loginId = c.loginId;
    theApp.m_dlgPosition = c.dlgPosition;
    theApp.m_loginRequest = c.loginRequest;
    Close();
    Open();
    EXPECT_EQ(CString(c.caption), Caption(IDOK));
    EXPECT_EQ(c.reconnect, Visible(IDC_BAR_RECONNECT));
    // Opening uses up the login request: it is 0 afterwards in the row that set it to 1 as well.
    EXPECT_EQ(0, theApp.m_loginRequest);
    // The start height comes from the full template, before the slide-show row goes.
    CRect full(0, 0, 36, 284), window;
    bar->MapDialogRect(full);
    int bottom = area.bottom - 2 * GetSystemMetrics(SM_CYDLGFRAME) - full.Height() -
                 GetSystemMetrics(SM_CYCAPTION);
    // With a work area bottom of 1040, a frame of 3, a caption of 23 and a full height of 568,
    // bottom is 1040 - 6 - 568 - 23 = 443, and the centred top is 443 / 2 = 221.
    int expectedTop = c.dlgPosition == 0 ? 0 : c.dlgPosition == 2 ? bottom : bottom / 2;
    bar->GetWindowRect(window);
    EXPECT_EQ(expectedTop, window.top);
    EXPECT_EQ(0, window.left);
  }
  // Apply does not touch the login id, so it is cleared here.
  theApp.m_loginId.Empty();
}

// Whether this machine has an icon for the file is asked of the shell first, and the button must
// agree with the answer. The missing file comes first, because the second pass creates it and it
// stays until the end of the test.
TEST_F(BarTest, SlideShowButtonShowsTheShellIconOrItsCaption) {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  CString folder;
  // The process id keeps two test runs at the same time out of each other's folder.
  folder.Format("%stavlumora_ppt_%lu", temp, GetCurrentProcessId());
  CreateDirectoryA(folder, nullptr);
  const CString sample = folder + "\\icon.ppt";
  // Its destructor also runs when ASSERT or GTEST_SKIP leaves the test early. The program folder
  // is saved when the object is made, so it has to stand before the new folder is set. The file is
  // deleted first, as RemoveDirectory takes only an empty folder.
  struct Restore {
    CString folder, sample, saved = theApp.m_programFolder;
    ~Restore() {
      DeleteFileA(sample);
      RemoveDirectoryA(folder);
      theApp.m_programFolder = saved;
    }
  } restore{folder, sample};
  theApp.m_programFolder = folder;
  for (bool present : {false, true}) {
    SCOPED_TRACE(present ? "icon.ppt present" : "icon.ppt missing");
    if (present) {
      FILE* f = fopen(sample, "wb");
      ASSERT_NE(nullptr, f);
      fclose(f);
    }
    SHFILEINFOA info = {};
    bool shellHasIcon =
        SHGetFileInfoA(sample, 0, &info, sizeof info, SHGFI_ICON) != 0 && info.hIcon != nullptr;
    // The shell hands out a copy of the icon that the caller has to destroy.
    if (info.hIcon) DestroyIcon(info.hIcon);
    if (present && !shellHasIcon) GTEST_SKIP() << "this shell gives no icon for a .ppt file";
    Close();
    Open();
    CWnd* ppt = bar->GetDlgItem(IDC_BAR_POWERPOINT);
    HANDLE icon = reinterpret_cast<HANDLE>(ppt->SendMessage(BM_GETIMAGE, IMAGE_ICON));
    EXPECT_EQ(CString("PowerPoint"), Caption(IDC_BAR_POWERPOINT));
    // Without BS_ICON the button draws its caption, so style and icon have to appear together. The
    // caption itself is the same in both passes.
    EXPECT_EQ(shellHasIcon, (ppt->GetStyle() & BS_ICON) != 0);
    EXPECT_EQ(shellHasIcon, icon != nullptr);
  }
}

// Keep-in-front timer: only timer 32105 acts, only on a shown, not minimized bar, and
// only when another thread (here: of this process) holds the foreground.
TEST_F(BarTest, KeepInFrontActsOnlyForItsTimerAndAForeignForeground) {
  Open();
  // A window of another thread that takes the foreground.
  ForeignWindow foreign(300, 300);
  HWND other = foreign.Handle();
  ASSERT_NE(nullptr, other);

  auto topmost = [&] { return (GetWindowLongA(bar->m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
  // The first row meets every condition for acting. Each later row changes just one of them, so a
  // failure names the condition that is not observed.
  struct Case {
    const char* name;
    UINT_PTR timer;
    bool foreign, minimized, hidden;
    bool brought;
  } cases[] = {
      {"foreign foreground", dlgTavLumora::kFrontTimerId, true, false, false, true},
      {"another timer", 2001, true, false, false, false},
      {"own foreground", dlgTavLumora::kFrontTimerId, false, false, false, false},
      {"minimized", dlgTavLumora::kFrontTimerId, true, true, false, false},
      {"hidden", dlgTavLumora::kFrontTimerId, true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The forms that do not activate are used, so showing the bar does not itself take the
    // foreground.
    bar->ShowWindow(c.minimized ? SW_SHOWMINNOACTIVE : c.hidden ? SW_HIDE : SW_SHOWNOACTIVATE);
    // Topmost is taken away first; if it is back after the call, KeepInFront has acted.
    bar->SetWindowPos(&CWnd::wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_FALSE(topmost());
    // The foreground passes between threads asynchronously: ask and wait a little.
    HWND want = c.foreign ? other : bar->m_hWnd;
    HWND front = nullptr;
    // Up to 20 tries of 50 ms, about one second in all. Messages are handled in between because
    // the bar belongs to this thread and cannot finish its activation otherwise.
    for (int tries = 0; tries < 20 && (front = GetForegroundWindow()) != want; ++tries) {
      SetForegroundWindow(want);
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
      Sleep(50);
    }
    // Windows may refuse a change of foreground, which says nothing about the bar, so the test is
    // skipped and not failed. The skip leaves the whole test, with the rows that follow.
    if (c.foreign && front != other) GTEST_SKIP() << "the window system did not hand the foreground over";
    if (!c.foreign && front != bar->m_hWnd) GTEST_SKIP() << "the bar could not take the foreground";
    // Called directly with the id of the row, so the result does not depend on when a real timer
    // fires.
    dlgTavLumora::KeepInFront(bar, c.timer);
    EXPECT_EQ(c.brought, topmost());
    if (c.brought) {
      EXPECT_TRUE(bar->IsWindowVisible());
    }
  }
  bar->ShowWindow(SW_RESTORE);
}
