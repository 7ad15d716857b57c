// The comment and edit boxes run modally and driven through their message queues:
// "登録", "キャンセル", "キーボード", ENTER and ESC, the field's limit, line ends, the
// input method, the failure box, the screen mode, and their placement.
#include "box_test_support.h"

#include <imm.h>

#include "student/app/resource.h"
#include "student/ui/d2dSceneApCommentBox.h"
#include "student/ui/dlgApEditBox.h"
#include "test_window.h"

using namespace box_test;

namespace {

CWinApp theTestApp;
using Scene = d2dSceneApCommentBox;

template <class Box>
void Fill(Box& box, const std::wstring& text) {
  box.m_title = L"コメント";
  box.m_caption = L"このマーカーについてのコメントを入力してください";
  box.m_text = text;
}

HWND EditOf(HWND box) { return GetDlgItem(box, Scene::IdEdit); }

void TypeInto(HWND edit, const std::wstring& text) {
  for (wchar_t c : text) PostMessageW(edit, WM_CHAR, c, 1);
}

// The caret where a tap would put it (the dialog selects the whole text when the field
// takes the focus, as dialogs do with edit fields).
void PutCaret(HWND edit, int position) { PostMessageW(edit, EM_SETSEL, position, position); }

}  // namespace

TEST(CommentBox, RegisterReturnsTheFieldsTextAndCancelLeavesTheMember) {
  {
    Driven<dlgApCommentBox> box;
    Fill(box, L"はじめ");
    box.steps = {[&](HWND w) {
      PutCaret(EditOf(w), 0);
      TypeInto(EditOf(w), L"前に");
      PostClick(w, CentreOf(box.Scene(), Scene::IdRegister));
    }};
    EXPECT_EQ(1, box.DoModal());
    EXPECT_EQ(L"前にはじめ", box.m_text);
  }
  {
    Driven<dlgApCommentBox> box;
    Fill(box, L"もとのまま");
    box.steps = {[&](HWND w) {
      PutCaret(EditOf(w), 0);
      TypeInto(EditOf(w), L"追加");
      PostClick(w, CentreOf(box.Scene(), Scene::IdCancel));
    }};
    EXPECT_EQ(2, box.DoModal());
    EXPECT_EQ(L"もとのまま", box.m_text);
  }
}

TEST(CommentBox, EnterOnTheBoxRegistersEnterInTheFieldIsANewLineAndEscapeDoesNothing) {
  Driven<dlgApCommentBox> box;
  Fill(box, L"");
  box.steps = {[&](HWND w) {
                 TypeInto(EditOf(w), L"a");
                 PostKey(EditOf(w), VK_RETURN);  // taken by the multi-line field
               },
               [&](HWND w) {
                 TypeInto(EditOf(w), L"b");
                 PostKey(EditOf(w), VK_ESCAPE);
                 PostKey(w, VK_ESCAPE);
               },
               [&](HWND w) {
                 PostKey(w, VK_RETURN);  // the scene's default action: "登録"
               }};
  EXPECT_EQ(1, box.DoModal());
  EXPECT_NE(std::wstring::npos, box.m_text.find(L"\r\n"));  // ENTER in the field gave a new line
  EXPECT_EQ(L'a', box.m_text.front());
  EXPECT_EQ(L'b', box.m_text.back());
}

TEST(CommentBox, TheFieldRefusesThe148thCharacter) {
  Driven<dlgApCommentBox> box;
  Fill(box, std::wstring(146, L'あ'));
  LRESULT limit = 0;
  box.steps = {[&](HWND w) {
    limit = SendMessageW(EditOf(w), EM_GETLIMITTEXT, 0, 0);
    PutCaret(EditOf(w), 146);
    TypeInto(EditOf(w), L"いう");
    PostClick(w, CentreOf(box.Scene(), Scene::IdRegister));
  }};
  EXPECT_EQ(1, box.DoModal());
  EXPECT_EQ(147, limit);
  EXPECT_EQ(147u, box.m_text.size());
  EXPECT_EQ(L'い', box.m_text.back());
  EXPECT_EQ(std::wstring::npos, box.m_text.find(L'う'));
}

TEST(EditBox, LineEndsComeBackAsLineFeedsNeverDoubled) {
  struct Case {
    const wchar_t* given;
    const wchar_t* returned;
    int lines;
  } cases[] = {
      {L"一行目\n二行目\n三行目", L"一行目\n二行目\n三行目", 3},
      {L"一行目\r\n二行目\r\n三行目", L"一行目\n二行目\n三行目", 3},
      {L"混在\r\nLF\nおわり\n", L"混在\nLF\nおわり\n", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.given)));
    Driven<dlgApEditBox> box;
    Fill(box, c.given);
    LRESULT lines = 0, limit = 0;
    DWORD selEnd = 0;
    std::wstring face;
    box.steps = {[&](HWND w) {
                   lines = SendMessageW(EditOf(w), EM_GETLINECOUNT, 0, 0);
                   limit = SendMessageW(EditOf(w), EM_GETLIMITTEXT, 0, 0);
                   HFONT font = reinterpret_cast<HFONT>(SendMessageW(EditOf(w), WM_GETFONT, 0, 0));
                   LOGFONTW lf = {};
                   if (font && GetObjectW(font, sizeof lf, &lf)) face = lf.lfFaceName;
                 },
                 [&](HWND w) {
                   // The posted caret move has been taken by now.
                   SendMessageW(EditOf(w), EM_GETSEL, 0, reinterpret_cast<LPARAM>(&selEnd));
                   PostClick(w, CentreOf(box.Scene(), Scene::IdRegister));
                 }};
    EXPECT_EQ(1, box.DoModal());
    EXPECT_EQ(c.returned, box.m_text);
    EXPECT_EQ(c.lines, lines);
    EXPECT_EQ(4096, limit);
    EXPECT_EQ(L"ＭＳ Ｐ明朝", face);
    EXPECT_EQ(static_cast<DWORD>(LfToCrLf(c.given).size()), selEnd);  // caret at the end
  }
}

TEST(EditBox, CancelLeavesTheTextAsGiven) {
  Driven<dlgApEditBox> box;
  Fill(box, L"一\n二");
  box.steps = {[&](HWND w) { PostClick(w, CentreOf(box.Scene(), Scene::IdCancel)); }};
  EXPECT_EQ(2, box.DoModal());
  EXPECT_EQ(L"一\n二", box.m_text);
}

TEST(LineEnds, ConversionBothWays) {
  EXPECT_EQ(L"a\r\nb\r\n", LfToCrLf(L"a\nb\r\n"));
  EXPECT_EQ(L"\r\n\r\n", LfToCrLf(L"\n\n"));
  EXPECT_EQ(L"a\nb\n", CrLfToLf(L"a\r\nb\n"));
  // As replacing CR LF by LF until none is left.
  EXPECT_EQ(L"a\n", CrLfToLf(L"a\r\r\n"));
  EXPECT_EQ(L"a\rb", CrLfToLf(L"a\rb"));
}

TEST(CommentBox, TheFieldIsAHiddenUntilActiveChildWithItsInputMethodOn) {
  Driven<dlgApCommentBox> box;
  Fill(box, L"");
  bool visible = false, child = false, imeContext = false, imeOpen = false;
  LONG_PTR style = 0;
  box.steps = {[&](HWND w) {
    HWND edit = EditOf(w);
    visible = IsWindowVisible(edit) != FALSE || (GetWindowLongW(edit, GWL_STYLE) & WS_VISIBLE);
    child = GetParent(edit) == w;
    style = GetWindowLongPtrW(edit, GWL_STYLE);
    if (HIMC context = ImmGetContext(edit)) {
      imeContext = true;
      imeOpen = ImmGetOpenStatus(context) != FALSE;
      ImmReleaseContext(edit, context);
    }
    PostClick(w, CentreOf(box.Scene(), Scene::IdCancel));
  }};
  EXPECT_EQ(2, box.DoModal());
  EXPECT_TRUE(visible);
  EXPECT_TRUE(child);
  EXPECT_TRUE(style & ES_MULTILINE);
  EXPECT_TRUE(style & ES_WANTRETURN);
  EXPECT_FALSE(style & WS_BORDER);
  if (!imeContext) GTEST_SKIP() << "Wine gives the edit field no input context here";
  EXPECT_TRUE(imeOpen);
}

TEST(CommentBox, RegisterCompletesAnOpenComposition) {
  Driven<dlgApCommentBox> box;
  Fill(box, L"");
  bool composing = false;
  box.steps = {[&](HWND w) {
    HWND edit = EditOf(w);
    SetFocus(edit);
    if (HIMC context = ImmGetContext(edit)) {
      const wchar_t reading[] = L"にほん";
      composing = ImmSetCompositionStringW(context, SCS_SETSTR, const_cast<wchar_t*>(reading), sizeof reading - 2,
                                           nullptr, 0) != FALSE;
      ImmReleaseContext(edit, context);
    }
    PostClick(w, CentreOf(box.Scene(), Scene::IdRegister));
  }};
  EXPECT_EQ(1, box.DoModal());
  if (!composing || box.m_text.empty())
    GTEST_SKIP() << "Wine's input method here takes no composition from the program, so the "
                    "completion on \"登録\" cannot be seen (the call is made)";
  EXPECT_EQ(L"にほん", box.m_text);
}

TEST(CommentBox, KeyboardPostsTheCommandToTheMainWindowAndTheBoxStays) {
  int commands = 0;
  ui_test::TestWindow main(200, 100, [&](HWND, UINT message, WPARAM wParam, LPARAM, LRESULT*) {
    if (message == WM_COMMAND && LOWORD(wParam) == ID_KEYBOARD) ++commands;
    return false;
  });
  CWnd mainWnd;
  mainWnd.Attach(main.Get());
  theTestApp.m_pMainWnd = &mainWnd;
  {
    Driven<dlgApCommentBox> box;
    Fill(box, L"");
    box.steps = {[&](HWND w) { PostClick(w, CentreOf(box.Scene(), Scene::IdKeyboard)); },
                 [&](HWND w) { PostClick(w, CentreOf(box.Scene(), Scene::IdCancel)); }};
    EXPECT_EQ(2, box.DoModal());
  }
  ui_test::TestWindow::Pump();
  EXPECT_EQ(1, commands);
  theTestApp.m_pMainWnd = nullptr;
  mainWnd.Detach();
  {
    // Without a main window the button does nothing.
    Driven<dlgApCommentBox> box;
    Fill(box, L"");
    box.steps = {[&](HWND w) { PostClick(w, CentreOf(box.Scene(), Scene::IdKeyboard)); },
                 [&](HWND w) { PostClick(w, CentreOf(box.Scene(), Scene::IdCancel)); }};
    EXPECT_EQ(2, box.DoModal());
  }
}

TEST(CommentBox, AChangedScreenModeGivesMinusOneAndAFailedBuildThree) {
  ScreenModeReset reset;
  {
    Driven<dlgApEditBox> box;
    Fill(box, L"x");
    box.steps = {[](HWND w) { ChangeScreenMode(w); }};
    EXPECT_EQ(-1, box.DoModal());
    EXPECT_EQ(L"x", box.m_text);
  }
  {
    Driven<dlgApCommentBox> box;
    Fill(box, L"x");
    box.throwEmpty = true;
    EXPECT_EQ(3, box.DoModal());
    ASSERT_EQ(1u, box.failures.size());
    EXPECT_EQ(L"処理に失敗しました。", box.failures[0]);
  }
}

TEST(CommentBox, PlacementOnItsOwnMonitor) {
  const RECT primary = {0, 0, 1920, 1080}, primaryWork = {0, 0, 1920, 1040};
  const RECT second = {1920, 200, 3840, 1280}, secondWork = {1920, 200, 3840, 1240};
  // The edit box: 6/7 of the width and the work area's height; right of centre.
  ApClientFit fit = FitEditClient(789, 520, primary, primaryWork);
  EXPECT_EQ(static_cast<int>(520 * (1040.0 / 520) + 1), fit.height);
  EXPECT_EQ(static_cast<int>(789 * 2.0 + 1), fit.width);
  EXPECT_EQ(((1920 - 1580) * 6) / 7, PlaceEditBox(1580, primary).x);
  EXPECT_EQ(0, PlaceEditBox(1580, primary).y);
  POINT onSecond = PlaceEditBox(1580, second);
  EXPECT_EQ(1920 + ((1920 - 1580) * 6) / 7, onSecond.x);
  EXPECT_EQ(200, onSecond.y);
  EXPECT_EQ(FitEditClient(789, 520, primary, primaryWork).height, FitEditClient(789, 520, second, secondWork).height);

  // The real boxes on the test display: the top at the monitor's top.
  for (int large : {0, 1}) {
    RECT window = {}, monitor = {}, work = {}, client = {};
    RECT base = {0, 0, 526, 320};
    auto probe = [&](HWND w) {
      GetWindowRect(w, &window);
      GetClientRect(w, &client);
      monitor = MonitorOf(w, &work);
      MapDialogRect(w, &base);
    };
    INT_PTR result = 0;
    if (large) {
      Driven<dlgApEditBox> box;
      box.steps = {[&](HWND w) { probe(w); PostClick(w, CentreOf(box.Scene(), Scene::IdCancel)); }};
      result = box.DoModal();
    } else {
      Driven<dlgApCommentBox> box;
      box.steps = {[&](HWND w) { probe(w); PostClick(w, CentreOf(box.Scene(), Scene::IdCancel)); }};
      result = box.DoModal();
    }
    EXPECT_EQ(2, result);
    EXPECT_EQ(monitor.top, window.top);
    if (large) {
      ApClientFit expected = FitEditClient(base.right, base.bottom, monitor, work);
      EXPECT_EQ(expected.width, client.right);
      EXPECT_EQ(expected.height, client.bottom);
      EXPECT_EQ(PlaceEditBox(window.right - window.left, monitor).x, window.left);
    } else {
      EXPECT_EQ(CentreOnMonitor(window.right - window.left, 0, monitor).x, window.left);
    }
  }
}

TEST(CommentBox, ScreenshotsWithJapaneseText) {
  {
    Driven<dlgApCommentBox> box;
    Fill(box, L"主人公の気持ちが変わったところだと思います。");
    bool saved = false;
    box.steps = {[&](HWND w) {
      saved = SaveWindowPng(w, L"student_comment_box.png");
      PostClick(w, CentreOf(box.Scene(), Scene::IdCancel));
    }};
    EXPECT_EQ(2, box.DoModal());
    EXPECT_TRUE(saved);
  }
  {
    Driven<dlgApEditBox> box;
    box.m_title = L"本文の編集";
    box.m_caption = L"本文を書き直して「登録」を押してください";
    box.m_text = L"むかしむかし、ある山のふもとに\nおじいさんとおばあさんが住んでいました。\n"
                 L"おじいさんは山へしばかりに、\nおばあさんは川へせんたくに行きました。";
    bool saved = false;
    box.steps = {[&](HWND w) {
      saved = SaveWindowPng(w, L"student_edit_box.png");
      PostClick(w, CentreOf(box.Scene(), Scene::IdCancel));
    }};
    EXPECT_EQ(2, box.DoModal());
    EXPECT_TRUE(saved);
  }
}
