// The program's own message box, send-choice box and notice window.
#include <windows.h>
#include <gtest/gtest.h>

#include "BoxDriver.h"
#include "classlib/gdi.h"
#include "teacher/app/CMessageBox.h"
#include "teacher/app/CMessageYNC.h"
#include "teacher/app/CfindPatner.h"
#include "teacher/app/MonitorLayout.h"
#include "teacher/app/resource.h"

namespace {

// Whatever happens, no box outlives its test.
void Failsafe(BoxDriver& driver) {
  // 60 s is longer than the driver's own 30 s wait, so a stuck step is reported first. 99 is a
  // result no test here expects, so a box ended this way also fails the check on its result.
  driver.Deadline(60000, [](CWnd* box) { static_cast<CDialog*>(box)->EndDialog(99); });
}

// A snapshot taken while the box is open, because its controls are gone once the modal call
// returns and the checks run after that. The rectangles are in the box's client coordinates, so
// they compare directly with client.
struct Layout {
  bool okShown, cancelShown, thirdShown;
  CString ok, cancel, third;
  CRect okRect, cancelRect, thirdRect, textRect, client;
};

// Must run inside a driver step. All four controls have to exist, even hidden ones, since Rect
// uses the item without a null check. Visible reads the control's own style bit.
Layout ReadLayout(CWnd* box) {
  Layout l;
  l.okShown = BoxDriver::Visible(box, IDOK);
  l.cancelShown = BoxDriver::Visible(box, IDCANCEL);
  l.thirdShown = BoxDriver::Visible(box, IDC_MESSAGE_THIRD);
  l.ok = BoxDriver::Text(box, IDOK);
  l.cancel = BoxDriver::Text(box, IDCANCEL);
  l.third = BoxDriver::Text(box, IDC_MESSAGE_THIRD);
  l.okRect = BoxDriver::Rect(box, IDOK);
  l.cancelRect = BoxDriver::Rect(box, IDCANCEL);
  l.thirdRect = BoxDriver::Rect(box, IDC_MESSAGE_THIRD);
  l.textRect = BoxDriver::Rect(box, IDC_MESSAGE_TEXT);
  box->GetClientRect(l.client);
  return l;
}

}  // namespace

// The half-width "?" in the message decides the layout. The first row passes a third caption and a
// caption for OK, yet shows OK alone with the text "OK", because its message is no question. The
// second row passes no captions and gets "はい" and "やめる".
TEST(CMessageBox, ButtonsFollowTheMessageAndTheCaptions) {
  struct Case {
    const char* message;
    const char* cancel;
    const char* third;
    const char* yes;
    int press;  // button the test presses
    // Not always the button's id: pressing IDC_MESSAGE_THIRD gives 3.
    int result;
    int buttons;  // 1: OK alone, 2: OK and cancel, 3: all three
    const char* okCaption;
    const char* cancelCaption;
  } cases[] = {
      {"保存しました。", "やめる", "ほか", "する", IDOK, IDOK, 1, "OK", "やめる"},
      {"終了します。良いですか?", nullptr, nullptr, nullptr, IDCANCEL, IDCANCEL, 2, "はい", "やめる"},
      {"送信しますか?", "いいえ", nullptr, "送る", IDOK, IDOK, 2, "送る", "いいえ"},
      {"電子黒板表示とこのダイアログ、どちらを最小化しますか?", "やめる", "このダイアログ", "黒板表示",
       IDC_MESSAGE_THIRD, 3, 3, "黒板表示", "やめる"},
      // A full-width question mark does not make a question.
      {"よろしいですか？", "いいえ", nullptr, nullptr, IDOK, IDOK, 1, "OK", "いいえ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    BoxDriver driver;
    Layout seen;
    // The step is only queued here and runs from the driver's timer inside the modal loop of
    // ShowMessage. Click posts its message, so the layout is read in full before the box can
    // close.
    driver.Then([&](CWnd* box) {
      seen = ReadLayout(box);
      BoxDriver::Click(box, c.press);
    });
    Failsafe(driver);
    CMessageBox box;
    EXPECT_EQ(c.result, box.ShowMessage(0, c.message, c.cancel, c.third, c.yes));

    EXPECT_TRUE(seen.okShown);
    EXPECT_EQ(c.buttons >= 2, seen.cancelShown);
    EXPECT_EQ(c.buttons == 3, seen.thirdShown);
    EXPECT_EQ(CString(c.okCaption), seen.ok);
    EXPECT_EQ(CString(c.cancelCaption), seen.cancel);
    // The text sits above the buttons, inside the box.
    EXPECT_LE(seen.textRect.bottom, seen.okRect.top);
    EXPECT_LE(seen.textRect.right, seen.client.right);
    if (c.buttons == 1) {
      EXPECT_NEAR(seen.client.CenterPoint().x, seen.okRect.CenterPoint().x, 1);
    } else if (c.buttons == 2) {
      // Two halves across the width: OK left, cancel right.
      EXPECT_EQ(seen.client.left, seen.okRect.left);
      EXPECT_EQ(seen.okRect.right, seen.cancelRect.left);
      EXPECT_EQ(seen.client.right, seen.cancelRect.right);
      // Pixel tolerance for widths that do not divide evenly: 301 pixels in halves gives 150 and
      // 151.
      EXPECT_NEAR(seen.okRect.Width(), seen.cancelRect.Width(), 1);
    } else {
      // Thirds: OK, button 3 in the middle, cancel.
      EXPECT_EQ(seen.okRect.right, seen.thirdRect.left);
      EXPECT_EQ(seen.thirdRect.right, seen.cancelRect.left);
      EXPECT_EQ(seen.client.right, seen.cancelRect.right);
      EXPECT_NEAR(seen.okRect.Width(), seen.thirdRect.Width(), 1);
      EXPECT_EQ(CString(c.third), seen.third);
    }
  }
}

// The height of one line is the measure: with 20 pixels for a line, three lines must take 60, give
// or take one pixel per line. The empty first line of the last message counts as a line, so its
// height must equal that of the full three-line message exactly.
TEST(CMessageBox, TextBlockHoldsEveryLine) {
  // One line, several lines, and a message that begins with a line feed.
  const char* messages[] = {"一行", "一行目\n二行目\n三行目", "\n二行目\n三行目"};
  int heights[3] = {};
  for (int i = 0; i < 3; ++i) {
    BoxDriver driver;
    driver.Then([&](CWnd* box) {
      heights[i] = BoxDriver::Rect(box, IDC_MESSAGE_TEXT).Height();
      BoxDriver::Click(box, IDOK);
    });
    Failsafe(driver);
    CMessageBox box;
    EXPECT_EQ(IDOK, box.ShowMessage(0, messages[i]));
  }
  EXPECT_NEAR(3 * heights[0], heights[1], 3);
  EXPECT_EQ(heights[1], heights[2]);
}

// Escape is posted rather than sent, so it reaches the box through the modal loop's message queue
// as a real key would.
TEST(CMessageBox, EscapeCancelsAndTheStackIsRestored) {
  BoxDriver driver;
  size_t depthInside = 0;
  int kind = -1;
  driver.Then([&](CWnd* box) {
    auto stack = theApp.CopyWindowStack();
    depthInside = stack.size();
    kind = stack.back().kind;
    box->PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
  });
  Failsafe(driver);
  // Taken after the driver is made, because its constructor pushes the tool bar's entry on an
  // empty stack. From empty, the depth is 1 here, 2 while the box is open and 1 again afterwards.
  size_t depthBefore = theApp.CopyWindowStack().size();
  CMessageBox box;
  EXPECT_EQ(IDCANCEL, box.ShowMessage(0, "続けますか?"));
  EXPECT_EQ(depthBefore + 1, depthInside);
  EXPECT_EQ(WindowKindMessageBox, kind);
  EXPECT_EQ(depthBefore, theApp.CopyWindowStack().size());
}

TEST(CMessageBox, NegativeDelayPressesOkByItself) {
  BoxDriver driver;
  bool okShownAtOnce = false;
  // The step only looks and presses nothing, so the IDOK below can come only from the box itself.
  // The flag starts false and thus also shows that the step ran.
  driver.Then([&](CWnd* box) { okShownAtOnce = BoxDriver::Visible(box, IDOK); });
  Failsafe(driver);
  CMessageBox box;
  box.m_okDelay = -1;
  EXPECT_EQ(IDOK, box.DoModal());
  EXPECT_TRUE(okShownAtOnce);
}

TEST(CMessageBox, HeldBackOkCannotBePressedThenPressesItself) {
  BoxDriver driver;
  bool hiddenAtFirst = false, stillOpenAfterEnter = false, shownLater = false;
  driver.Then([&](CWnd* box) {
    hiddenAtFirst = !BoxDriver::Visible(box, IDOK);
    // Sent, not posted: the command has been handled in full when the next line checks whether the
    // window still exists.
    box->SendMessage(WM_COMMAND, IDOK, 0);  // Enter while OK is held back
    stillOpenAfterEnter = box->IsWindow();
  });
  // Waits, polled every 20 ms, for OK to appear and again presses nothing. The box must close by
  // its own countdown, which has to leave m_autoOkSeconds at 0.
  driver.When([](CWnd* box) { return BoxDriver::Visible(box, IDOK); }, [&](CWnd*) { shownLater = true; });
  Failsafe(driver);
  CMessageBox box;
  box.m_okDelay = 1;
  box.m_autoOkSeconds = 1;
  EXPECT_EQ(IDOK, box.DoModal());
  EXPECT_TRUE(hiddenAtFirst);
  EXPECT_TRUE(stillOpenAfterEnter);
  EXPECT_TRUE(shownLater);
  EXPECT_EQ(0, box.m_autoOkSeconds);
}

TEST(CMessageBox, HeldBackOkWithoutAutomaticPressWaitsForTheTeacher) {
  BoxDriver driver;
  bool openAfterDelay = false;
  // Cancel is clicked only once OK is visible, so the test passes through the whole delay. An OK
  // that pressed itself at that moment would give IDOK instead of the expected IDCANCEL. The
  // half-width "?" in the message is what provides the cancel button.
  driver.When([](CWnd* box) { return BoxDriver::Visible(box, IDOK); }, [&](CWnd* box) {
    openAfterDelay = true;
    BoxDriver::Click(box, IDCANCEL);
  });
  Failsafe(driver);
  CMessageBox box;
  EXPECT_EQ(IDCANCEL, box.ShowMessage(1, "よろしいですか?"));
  EXPECT_TRUE(openAfterDelay);
}

// The right and bottom of a RECT lie just outside it, so right - 1 and bottom - 1 is the last
// pixel inside. Opened there, the box would stick out and must be moved back until its edges meet
// those of the work area. From 10 pixels inside the top left corner it fits, and its corner stays
// at the cursor.
TEST(CMessageBox, OpensAtTheCursorAndStaysInsideTheWorkArea) {
  RECT work = GetWorkArea();
  struct Case {
    POINT cursor;
    bool pinnedRight, pinnedBottom;
  } cases[] = {
      {{work.right - 1, work.bottom - 1}, true, true},
      {{work.left + 10, work.top + 10}, false, false},
  };
  for (const Case& c : cases) {
    // The cursor has to be in place before the box opens, since the box takes its position from
    // it.
    ASSERT_TRUE(SetCursorPos(c.cursor.x, c.cursor.y));
    BoxDriver driver;
    CRect placed;
    driver.Then([&](CWnd* box) {
      box->GetWindowRect(placed);
      BoxDriver::Click(box, IDOK);
    });
    Failsafe(driver);
    CMessageBox box;
    box.ShowMessage(0, "画面キャプチャを保存しました。");
    if (c.pinnedRight) {
      EXPECT_EQ(work.right, placed.right);
      EXPECT_EQ(work.bottom, placed.bottom);
    } else {
      EXPECT_EQ(c.cursor.x, placed.left);
      EXPECT_EQ(c.cursor.y, placed.top);
    }
  }
}

// The board button needs three things at once: this PC is not the blackboard PC, a peer is set and
// a board folder is set. Each of the last three rows takes away one of them and expects the button
// gone. The zoom button needs both the setting and the caller's permission, as the second and
// third rows show.
TEST(CMessageYNC, OffersWhatTheSettingsAndTheRoleAllow) {
  struct Case {
    const char* name;
    const char* sendImageBtn;
    const char* wksSend;
    const char* zoomMode;
    int zoomAllowed;
    // With 0 the OK button reads "保存" instead of "画像送信".
    int autoSend;
    int mediaBoard;
    const char* peer;
    const char* boardPath;
    bool stroke, worksheet, zoom, board;
    const char* okCaption;
  } cases[] = {
      {"defaults, teacher PC with a board", nullptr, nullptr, nullptr, 1, 1, 0, "10.0.0.5", "\\\\b\\w",
       true, false, false, true, "画像送信"},
      {"all on, zoom upper case", "3", "ON", "ON", 1, 1, 0, "10.0.0.5", "\\\\b\\w", true, true, true, true,
       "画像送信"},
      {"zoom not allowed by the caller", "3", "on", "on", 0, 1, 0, "10.0.0.5", "\\\\b\\w", true, true, false,
       true, "画像送信"},
      {"stroke button off, saving only", "0", "off", "off", 1, 0, 0, "10.0.0.5", "\\\\b\\w", false, false,
       false, true, "保存"},
      {"blackboard PC never sends to the board", "3", "off", "off", 1, 1, 1, "10.0.0.9", "\\\\b\\w", true,
       false, false, false, "画像送信"},
      {"no peer", "3", "off", "off", 1, 1, 0, "", "\\\\b\\w", true, false, false, false, "画像送信"},
      {"no board folder", "3", "off", "off", 1, 1, 0, "10.0.0.5", "", true, false, false, false, "画像送信"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row writes all its settings before the box is made, so none is left over from the row
    // before.
    theApp.WriteProfileString("Config", "SendImageBtn", c.sendImageBtn);
    theApp.WriteProfileString("Config", "WksSend", c.wksSend);
    theApp.WriteProfileString("Config", "zoom_mode", c.zoomMode);
    theApp.m_autoSend = c.autoSend;
    theApp.m_mediaBoard = c.mediaBoard;
    theApp.m_peerHost = c.peer;
    theApp.m_boardPath = c.boardPath;
    bool stroke = false, worksheet = false, zoom = false, board = false, image = false;
    CString ok;
    int kind = -1;
    BoxDriver driver;
    driver.Then([&](CWnd* box) {
      stroke = BoxDriver::Visible(box, IDC_YNC_STROKE);
      worksheet = BoxDriver::Visible(box, IDC_YNC_WORKSHEET);
      zoom = BoxDriver::Visible(box, IDC_YNC_ZOOM);
      board = BoxDriver::Visible(box, IDC_YNC_BOARD);
      image = BoxDriver::Visible(box, IDC_YNC_IMAGE_ONLY);
      ok = BoxDriver::Text(box, IDOK);
      // Read while the box is open, when its own entry is the last on the stack.
      kind = theApp.CopyWindowStack().back().kind;
      BoxDriver::Click(box, IDCANCEL);
    });
    Failsafe(driver);
    CMessageYNC box("送信しますか？", c.zoomAllowed, nullptr);
    EXPECT_EQ(IDCANCEL, box.DoModal());
    EXPECT_EQ(c.stroke, stroke);
    EXPECT_EQ(c.worksheet, worksheet);
    EXPECT_EQ(c.zoom, zoom);
    EXPECT_EQ(c.board, board);
    EXPECT_TRUE(image);
    EXPECT_EQ(CString(c.okCaption), ok);
    EXPECT_EQ(WindowKindSendChoice, kind);
  }
  // theApp is shared by all tests of the program, so a peer and folder left here would show up in
  // later ones.
  theApp.m_peerHost.Empty();
  theApp.m_boardPath.Empty();
}

// The settings, peer and folder are chosen so that the worksheet, zoom and board buttons are on
// offer. The results are the box's own numbers and are what its callers get from DoModal. The
// stack depth is compared after each button, so that no way out leaves an entry behind.
TEST(CMessageYNC, EachButtonGivesItsResult) {
  theApp.WriteProfileString("Config", "WksSend", "on");
  theApp.WriteProfileString("Config", "zoom_mode", "on");
  theApp.m_mediaBoard = 0;
  theApp.m_peerHost = "10.0.0.5";
  theApp.m_boardPath = "\\\\board\\work";
  struct Case {
    int button;
    int result;
  } cases[] = {{IDOK, 1},
               {IDC_YNC_STROKE, 1302},
               {IDC_YNC_WORKSHEET, 1304},
               {IDC_YNC_BOARD, 1305},
               {IDC_YNC_ZOOM, 1307},
               {IDC_YNC_IMAGE_ONLY, 1309},
               {IDC_YNC_RETRY, 4},
               {IDCANCEL, 2}};
  size_t depth = theApp.CopyWindowStack().size();
  for (const Case& c : cases) {
    BoxDriver driver;
    driver.Then([&](CWnd* box) { BoxDriver::Click(box, c.button); });
    Failsafe(driver);
    CMessageYNC box(nullptr, 1, nullptr);
    EXPECT_EQ(c.result, box.DoModal()) << c.button;
    EXPECT_EQ(depth, theApp.CopyWindowStack().size());
  }
  theApp.m_peerHost.Empty();
  theApp.m_boardPath.Empty();
}

TEST(CfindPatner, NoticeGrowsByOneLineAndShowsItsText) {
  // A plain dialog from the same template gives the size before growing, to compare the notice
  // with.
  CDialog plain(IDD_FINDPATNER);
  ASSERT_TRUE(plain.Create(IDD_FINDPATNER, nullptr));
  CRect plainRect;
  plain.GetWindowRect(plainRect);
  plain.DestroyWindow();

  CfindPatner* notice = new CfindPatner(2);
  ASSERT_TRUE(notice->Create(IDD_FINDPATNER, nullptr));
  notice->ShowWindow(SW_SHOW);
  // The line feed makes a text of two lines, which the grown window has to hold.
  notice->m_text.Format("電子黒板確認中･･･\n%s", "\\\\board\\share");
  notice->SetDlgItemText(IDC_MESSAGE_TEXT, notice->m_text);
  EXPECT_EQ(2, notice->m_kind);
  EXPECT_FALSE(notice->IsWindowEnabled());  // it takes no input

  CRect grown, text, client;
  notice->GetWindowRect(grown);
  notice->GetClientRect(client);
  EXPECT_EQ(plainRect.Width(), grown.Width());
  EXPECT_GT(grown.Height(), plainRect.Height());
  // Centred on the screen's work area as made; growing keeps its place.
  RECT area = {};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  // The plain dialog is measured for the centring, because the notice grows downwards from the
  // same corner and its own centre is lower.
  EXPECT_NEAR((area.left + area.right) / 2, plainRect.CenterPoint().x, 1);
  EXPECT_NEAR((area.top + area.bottom) / 2, plainRect.CenterPoint().y, 1);
  EXPECT_EQ(plainRect.TopLeft(), grown.TopLeft());
  // Client coordinates start at 0, so text.left and text.top are margins themselves. The other two
  // are what remains between the text and the client area's far edges.
  text = BoxDriver::Rect(notice, IDC_MESSAGE_TEXT);
  // Equal margins on every side.
  EXPECT_EQ(text.left, client.right - text.right);
  EXPECT_EQ(text.top, client.bottom - text.bottom);
  EXPECT_EQ(text.left, text.top);
  EXPECT_EQ(notice->m_text, BoxDriver::Text(notice, IDC_MESSAGE_TEXT));
  notice->DestroyWindow();
  // The notice does not delete itself when its window is destroyed.
  delete notice;
}

// A box that the peer PC asked this PC to open clears the pending kind when it is its
// own; another kind stays pending for its screen.
TEST(CMessageBox, OpeningClearsOnlyItsOwnPendingWindowKind) {
  struct Case {
    const char* name;
    bool sendChoice;  // CMessageYNC, else CMessageBox
    int pending, after;
  } cases[] = {
      {"message box, its kind", false, WindowKindMessageBox, 0},
      {"message box, other kind", false, WindowKindSendChoice, WindowKindSendChoice},
      {"send choice, its kind", true, WindowKindSendChoice, 0},
      {"send choice, other kind", true, WindowKindMessageBox, WindowKindMessageBox},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    theApp.m_pendingWindowKind = c.pending;
    int seen = -1;
    BoxDriver driver;
    driver.Then([&](CWnd* box) {
      // Read while the box is still open, which shows that the kind is cleared on opening and not
      // on closing.
      seen = theApp.m_pendingWindowKind;
      BoxDriver::Click(box, IDCANCEL);
    });
    Failsafe(driver);
    if (c.sendChoice) {
      CMessageYNC box("送信しますか？", 0, nullptr);
      EXPECT_EQ(IDCANCEL, box.DoModal());
    } else {
      CMessageBox box;
      EXPECT_EQ(IDCANCEL, box.ShowMessage(0, "続けますか?"));
    }
    EXPECT_EQ(c.after, seen);
  }
  // The rows with another kind leave it pending, and a later test must not start with it.
  theApp.m_pendingWindowKind = 0;
}

// When a window of another thread takes the foreground, the box makes itself topmost
// and active again within about a second.
TEST(CMessageBox, ComesBackToTheFrontWhenAnotherWindowTakesIt) {
  // The constructor waits up to 5 s for the window, so the handle can be read at once. It is null
  // if the window could not be made.
  ForeignWindow foreign(50, 50);
  HWND other = foreign.Handle();
  ASSERT_NE(nullptr, other);

  // Each flag starts at the value that fails its check, so a step that never ran cannot pass for a
  // good result.
  bool topmostBefore = true, otherInFront = false, topmostAfter = false;
  BoxDriver driver;
  driver.Then([&](CWnd* box) {
    topmostBefore = (GetWindowLongA(box->m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    // Up to ten tries 20 ms apart, about 200 ms in all. The step holds the user-interface thread
    // meanwhile, so timers of the box cannot run and take the foreground back before it is
    // checked.
    for (int tries = 0; tries < 10 && GetForegroundWindow() != other; ++tries) {
      SetForegroundWindow(other);
      Sleep(20);
    }
    otherInFront = GetForegroundWindow() == other;
  });
  auto topmost = [](CWnd* box) { return (GetWindowLongA(box->m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
  // Becoming topmost is the sign that the box has noticed the loss. OK is pressed only then, so
  // the box stays open long enough to react.
  driver.When(topmost, [&](CWnd* box) {
    topmostAfter = true;
    BoxDriver::Click(box, IDOK);
  });
  Failsafe(driver);
  CMessageBox box;
  EXPECT_EQ(IDOK, box.ShowMessage(0, "送信しました。"));
  if (!otherInFront) GTEST_SKIP() << "the window system did not hand the foreground over";
  EXPECT_FALSE(topmostBefore);
  EXPECT_TRUE(topmostAfter);
}

// Messages carry file and student names: an "&" in them is text, not a mnemonic mark.
TEST(CMessageBox, AmpersandInAMessageIsShownAsItIs) {
  // With SS_NOPREFIX a static control draws "&" as a character. The window text is the same with
  // or without the style, so only the style bit tells how it will be drawn.
  auto noPrefix = [](CWnd* box) {
    return (box->GetDlgItem(IDC_MESSAGE_TEXT)->GetStyle() & SS_NOPREFIX) != 0;
  };
  for (int which = 0; which < 2; ++which) {
    SCOPED_TRACE(which == 0 ? "message box" : "send choice");
    bool seen = false;
    CString text;
    BoxDriver driver;
    driver.Then([&](CWnd* box) {
      seen = noPrefix(box);
      text = BoxDriver::Text(box, IDC_MESSAGE_TEXT);
      BoxDriver::Click(box, IDCANCEL);
    });
    Failsafe(driver);
    if (which == 0) {
      CMessageBox box;
      box.ShowMessage(0, "(A&B.png)を電子黒板へ送信しますか?");
    } else {
      CMessageYNC box("A&B.png を送信しますか？", 0, nullptr);
      box.DoModal();
    }
    EXPECT_TRUE(seen);
    // Also fails if the box doubled the mark, as "A&&B" does not contain "A&B".
    EXPECT_NE(-1, text.Find("A&B"));
  }
  // The notice is modeless, so it can be checked directly without a driver step.
  CfindPatner notice;
  ASSERT_TRUE(notice.Create(IDD_FINDPATNER, nullptr));
  EXPECT_TRUE(noPrefix(&notice));
  notice.DestroyWindow();
}
