// The bookmark box run modally and driven through its message queue: rows from the
// settings, OK, double tap, cancel, ENTER and ESC, the screen mode, its own placement.
#include <tchar.h>

#include "box_test_support.h"
#include "student/ui/d2dSceneApBookmark.h"
#include "student/ui/dlgApBookmark.h"

using namespace box_test;

namespace {

// MFC's profile functions read the INI file named by this object's m_pszProfileName, so the tests
// choose their settings by swapping that name and leave the user's real profile alone.
CWinApp theTestApp;
using Box = Driven<dlgApBookmark>;
using Scene = d2dSceneApBookmark;
using Rows = std::vector<std::pair<std::wstring, std::wstring>>;

// A settings file for the application's profile, removed again at the end.
class Settings {
public:
  // Takes UTF-8 text, writes it to a new temporary folder, and points the application's profile at
  // it last, once the file exists.
  explicit Settings(const std::string& contents) {
    m_folder = ui_test::TempDir();
    m_path = m_folder + L"\\config.ini";
    // UTF-16 with its mark, so the profile functions read the Japanese titles.
    std::wstring wide(contents.size(), L'\0');
    // UTF-8 never decodes to more UTF-16 units than it has bytes, so a buffer of contents.size()
    // is large enough. The resize cuts it to the count actually written; with an explicit input
    // length no terminator is included.
    wide.resize(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, contents.data(), static_cast<int>(contents.size()),
                                                        &wide[0], static_cast<int>(wide.size()))));
    std::string bytes("\xFF\xFE", 2);
    // A wchar_t is two bytes on Windows, hence the factor 2, and its little-endian order matches
    // the FF FE mark.
    bytes.append(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
    ui_test::WriteFileBytes(m_path, bytes);
    // MFC holds this name as a malloc-style string, so it has to be replaced with free and
    // _tcsdup, not with new or a pointer into m_path.
    free(const_cast<TCHAR*>(theTestApp.m_pszProfileName));
    theTestApp.m_pszProfileName = _tcsdup(m_path.c_str());
  }
  ~Settings() {
    free(const_cast<TCHAR*>(theTestApp.m_pszProfileName));
    // Null keeps the next Settings, or the application's own destructor, from freeing the same
    // string twice.
    theTestApp.m_pszProfileName = nullptr;
    ui_test::RemoveDir(m_folder);
  }

private:
  std::wstring m_folder, m_path;
};

// The start page comes first, so list index 0 is the start page, 1 is bookmark1 and 2 is
// bookmark2. The taps below rely on these indexes.
const char kThreeRows[] =
    "[config]\r\nbookmark=2\r\n[start]\r\nurl=http://127.0.0.1/start\r\ntitle=スタートページ\r\n"
    "[bookmark1]\r\nurl=http://127.0.0.1/one\r\ntitle=学校のページ\r\n"
    "[bookmark2]\r\nurl=http://127.0.0.1/two\r\ntitle=図書室\r\n";

POINT RowCentre(d2dSceneSuper* scene, int row) {
  auto* list = static_cast<d2dControlListBoxText*>(scene->FindControl(Scene::IdList));
  D2D1_RECT_F r = list->GetRect();
  // The half puts the point in the middle of the row: with 120 pixel rows, row 2 lies at top +
  // 300. This holds while the list is not scrolled.
  return POINT{static_cast<LONG>((r.left + r.right) / 2), static_cast<LONG>(r.top + list->GetRowHeight() * (row + 0.5f))};
}

}  // namespace

TEST(Bookmark, RowsFollowTheSettings) {
  struct Case {
    const char* name;
    const char* ini;
    // Each pair is the title, then the URL. A section with a URL but no title still makes a row,
    // with an empty title.
    Rows rows;
  } cases[] = {
      {"start page and two bookmarks", kThreeRows,
       {{L"スタートページ", L"http://127.0.0.1/start"}, {L"学校のページ", L"http://127.0.0.1/one"},
        {L"図書室", L"http://127.0.0.1/two"}}},
      {"no start url and no count", "[config]\r\n[start]\r\ntitle=なし\r\n", {}},
      {"an empty url leaves its section out", "[config]\r\nbookmark=2\r\n[start]\r\nurl=s\r\ntitle=S\r\n"
                                              "[bookmark1]\r\ntitle=空\r\n[bookmark2]\r\nurl=b\r\ntitle=B\r\n",
       {{L"S", L"s"}, {L"B", L"b"}}},
      {"the count limits the sections read", "[config]\r\nbookmark=1\r\n[bookmark1]\r\nurl=a\r\n"
                                             "[bookmark2]\r\nurl=b\r\n",
       {{L"", L"a"}}},
      {"a negative count reads as none", "[config]\r\nbookmark=-3\r\n[start]\r\nurl=s\r\n[bookmark1]\r\nurl=a\r\n",
       {{L"", L"s"}}},
      {"a count that is no number reads as none", "[config]\r\nbookmark=many\r\n[bookmark1]\r\nurl=a\r\n", {}},
      // A mistyped count reads up to section 999 and no further (nor for ever).
      {"a count beyond 999 stops there", "[config]\r\nbookmark=5000\r\n[bookmark999]\r\nurl=last\r\n"
                                         "[bookmark1000]\r\nurl=far\r\n",
       {{L"", L"last"}}},
      {"the largest count", "[config]\r\nbookmark=2147483647\r\n[bookmark1]\r\nurl=a\r\n", {{L"", L"a"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings settings(c.ini);
    // Starts with a row that must vanish, so a load that appended to the vector instead of
    // replacing its contents would fail the comparison.
    Rows rows = {{L"old", L"old"}};
    EXPECT_TRUE(LoadBookmarks(&rows));
    EXPECT_EQ(c.rows, rows);
  }
}

TEST(Bookmark, OkDoubleTapCancelAndKeys) {
  Settings settings(kThreeRows);
  struct Case {
    const char* name;
    std::function<void(HWND, d2dSceneSuper*)> input;
    INT_PTR result;
    const wchar_t* url;
  } cases[] = {
      {"OK without touching a row gives the first row", [](HWND w, d2dSceneSuper* s) { PostClick(w, CentreOf(s, Scene::IdOk)); },
       IDOK, L"http://127.0.0.1/start"},
      {"a tap selects, OK returns it",
       [](HWND w, d2dSceneSuper* s) {
         // Both clicks are posted and handled in order, so row 2 is already selected when OK reads
         // the selection.
         PostClick(w, RowCentre(s, 2));
         PostClick(w, CentreOf(s, Scene::IdOk));
       },
       IDOK, L"http://127.0.0.1/two"},
      {"a double tap returns its row at once", [](HWND w, d2dSceneSuper* s) { PostClick(w, RowCentre(s, 1), true); },
       IDOK, L"http://127.0.0.1/one"},
      {"cancel", [](HWND w, d2dSceneSuper* s) { PostClick(w, CentreOf(s, Scene::IdCancel)); }, IDCANCEL, L""},
      {"ENTER is OK", [](HWND w, d2dSceneSuper*) { PostKey(w, VK_RETURN); }, IDOK, L"http://127.0.0.1/start"},
      {"ESC is cancel", [](HWND w, d2dSceneSuper*) { PostKey(w, VK_ESCAPE); }, IDCANCEL, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Box box;
    // Cancelling has to clear the URL; with an empty start value a box that left it untouched
    // would pass as well.
    box.m_url = L"stale";
    box.steps = {[&](HWND w) { c.input(w, box.Scene()); }};
    EXPECT_EQ(c.result, box.DoModal());
    EXPECT_EQ(c.url, box.m_url);
  }
}

TEST(Bookmark, AnEmptyListIsAsHighAsOneRowAndOkGivesNoUrl) {
  Settings settings("[config]\r\nbookmark=0\r\n");
  Box box;
  RECT window = {}, expected = {};
  // A value no list can report, so a step that never ran cannot pass for an empty list.
  int rows = -1;
  // The window and its scene are measured here, while the box is up, and compared after DoModal
  // has returned.
  box.steps = {[&](HWND w) {
    GetWindowRect(w, &window);
    // The list holds no rows, yet the placement is asked for one: an empty list still gets the
    // height of a single row.
    expected = PlaceBookmarkBox(1, MonitorOf(w), nullptr);
    rows = static_cast<d2dControlListBoxText*>(box.Scene()->FindControl(Scene::IdList))->GetCount();
    PostClick(w, CentreOf(box.Scene(), Scene::IdOk));
  }};
  EXPECT_EQ(IDOK, box.DoModal());
  EXPECT_EQ(0, rows);
  EXPECT_EQ(L"", box.m_url);
  EXPECT_TRUE(EqualRect(&expected, &window));
}

TEST(Bookmark, PlacementOnAFullHdMonitor) {
  const RECT fullHd = {0, 0, 1920, 1080};
  float rowHeight = 0;
  RECT one = PlaceBookmarkBox(1, fullHd, &rowHeight);
  // The box takes three quarters of the width, 1440 of 1920 pixels, which leaves 240 on either
  // side.
  EXPECT_EQ(240, one.left);
  EXPECT_EQ(1680, one.right);
  EXPECT_EQ(241, one.bottom - one.top);  // (64 + 60) x 1.875 + 8.5
  EXPECT_EQ((1080 - 241) / 2, one.top);
  EXPECT_FLOAT_EQ(120.0f, rowHeight);
  EXPECT_EQ(241, PlaceBookmarkBox(0, fullHd, nullptr).bottom - PlaceBookmarkBox(0, fullHd, nullptr).top);
  // Twenty rows of 120 pixels would need 2400, so the height stops at 0.8 x 1080 = 864 and the box
  // starts at (1080 - 864) / 2 = 108.
  RECT twenty = PlaceBookmarkBox(20, fullHd, nullptr);
  EXPECT_EQ(864, twenty.bottom - twenty.top);
  EXPECT_EQ(108, twenty.top);
}

TEST(Bookmark, TwentyRowsScrollInACappedBox) {
  std::string ini = "[config]\r\nbookmark=20\r\n";
  // There is no start section, so these sections alone make up the twenty rows.
  for (int n = 1; n <= 20; ++n)
    ini += "[bookmark" + std::to_string(n) + "]\r\nurl=http://127.0.0.1/" + std::to_string(n) + "\r\ntitle=ページ" +
           std::to_string(n) + "\r\n";
  Settings settings(ini);
  Box box;
  RECT window = {}, monitor = {};
  bool scrolls = false;
  box.steps = {[&](HWND w) {
    GetWindowRect(w, &window);
    monitor = MonitorOf(w);
    auto* list = static_cast<d2dControlListBoxText*>(box.Scene()->FindControl(Scene::IdList));
    scrolls = list->GetScrollBar()->IsVisible();
    PostKey(w, VK_ESCAPE);
  }};
  EXPECT_EQ(IDCANCEL, box.DoModal());
  // The cast drops the fraction: a monitor 768 pixels high gives 614.4 and so a box of 614.
  EXPECT_EQ(static_cast<int>(0.8 * (monitor.bottom - monitor.top)), window.bottom - window.top);
  EXPECT_TRUE(scrolls);
}

TEST(Bookmark, AChangedScreenModeGivesMinusOneAndAFailedBuildThree) {
  Settings settings(kThreeRows);
  ScreenModeReset reset;
  {
    Box box;
    box.steps = {[](HWND w) { ChangeScreenMode(w); }};
    EXPECT_EQ(-1, box.DoModal());
  }
  {
    Box box;
    // Makes building the scene fail; DoModal then ends with the build failure result and exactly
    // one failure is recorded.
    box.throwText = "x";
    EXPECT_EQ(3, box.DoModal());
    EXPECT_EQ(1u, box.failures.size());
  }
}

TEST(Bookmark, ScreenshotWithItsRows) {
  Settings settings(kThreeRows);
  Box box;
  bool saved = false;
  box.steps = {[&](HWND w) {
    saved = SaveWindowPng(w, L"student_bookmark_box.png");
    PostKey(w, VK_ESCAPE);
  }};
  EXPECT_EQ(IDCANCEL, box.DoModal());
  EXPECT_TRUE(saved);
}
