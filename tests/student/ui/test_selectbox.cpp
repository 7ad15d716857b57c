// The selection box run modally and driven through its message queue: the first
// pressed row is the result, keys neither answer nor close, and its placement.
#include "box_test_support.h"
#include "student/ui/d2dSceneApSelectBox.h"
#include "student/ui/dlgApSelectBox.h"

using namespace box_test;

namespace {

// MFC expects one application object, constructed before any dialog runs; at namespace scope it
// exists before the tests start.
CWinApp theTestApp;
using Box = Driven<dlgApSelectBox>;

// Names repeat after the fourth. Call this before DoModal, because a box without items never
// opens.
void Fill(Box& box, int count) {
  box.m_title = L"アクセスポイントを選んでください";
  const wchar_t* names[] = {L"一組の教室", L"二組の教室", L"理科室", L"図書室"};
  for (int i = 0; i < count; ++i) box.m_items.push_back(names[i % 4]);
}

// Centre of a row of the list, from the list's own rectangle and row height.
POINT RowCentre(d2dSceneSuper* scene, int row) {
  // The cast relies on IdList naming this list type. No scroll offset is added, so the row must be
  // in view with the list at its top: with top 100 and row height 40, row 2 gives y = 200.
  auto* list = static_cast<d2dControlListBoxLong*>(scene->FindControl(d2dSceneApSelectBox::IdList));
  D2D1_RECT_F r = list->GetRect();
  return POINT{static_cast<LONG>((r.left + r.right) / 2),
               static_cast<LONG>(r.top + list->GetRowHeight() * (row + 0.5f))};
}

}  // namespace

TEST(SelectBox, TheFirstPressedRowIsTheResult) {
  // Row 0 shows that a zero answer is a real result, distinct from the -1 of a box without one.
  for (int row : {0, 2}) {
    Box box;
    Fill(box, 3);
    // The centre is computed when the step runs, because the list has no rectangle until the
    // window is up.
    box.steps = {[&](HWND w) { PostClick(w, RowCentre(box.Scene(), row)); }};
    EXPECT_EQ(row, box.DoModal());
  }
}

TEST(SelectBox, EnterEscapeAndArrowsNeitherAnswerNorClose) {
  Box box;
  Fill(box, 3);
  // No list index is -2, so a second step that never ran would be noticed.
  int selectionAfterKeys = -2;
  // Posted keys are handled only after the step returns, so the selection is read in the next one.
  // The first Down selects row 0, the second row 1.
  box.steps = {[&](HWND w) {
                 PostKey(w, VK_RETURN);
                 PostKey(w, VK_ESCAPE);
                 PostKey(w, VK_DOWN);
                 PostKey(w, VK_DOWN);
               },
               [&](HWND w) {
                 auto* list = static_cast<d2dControlListBoxLong*>(box.Scene()->FindControl(1));
                 selectionAfterKeys = list->GetSelection();
                 PostClick(w, RowCentre(box.Scene(), 0));
               }};
  EXPECT_EQ(0, box.DoModal());
  EXPECT_EQ(1, selectionAfterKeys);  // the keys moved the selection without a result
}

TEST(SelectBox, RowsShareTheListsHeightAndTheTitleItsText) {
  Box box;
  Fill(box, 3);
  float rowHeight = 0, listHeight = 0;
  std::wstring title;
  std::vector<std::pair<std::wstring, long>> rows;
  box.steps = {[&](HWND w) {
    auto* list = static_cast<d2dControlListBoxLong*>(box.Scene()->FindControl(1));
    rowHeight = list->GetRowHeight();
    listHeight = list->GetRect().bottom - list->GetRect().top;
    // Copied out while the window is open, since the scene may be gone once DoModal returns.
    rows = list->GetItems();
    title = static_cast<d2dControlLabel*>(box.Scene()->FindControl(0))->GetText();
    PostClick(w, RowCentre(box.Scene(), 1));
  }};
  EXPECT_EQ(1, box.DoModal());
  EXPECT_NEAR(listHeight / 3, rowHeight, 0.5f);
  ASSERT_EQ(3u, rows.size());
  EXPECT_EQ(L"理科室", rows[2].first);
  // The item's own number is 0 even for row 2, so the result comes from the row's position and not
  // from this value.
  EXPECT_EQ(0, rows[2].second);
  EXPECT_EQ(L"アクセスポイントを選んでください", title);
}

TEST(SelectBox, NoItemsReturnMinusOneAtOnce) {
  Box box;
  box.m_title = L"選択";
  box.steps = {[](HWND) { ADD_FAILURE() << "the box must not open"; }};
  EXPECT_EQ(-1, box.DoModal());
}

TEST(SelectBox, AChangedScreenModeOrAFailedBuildGivesMinusOne) {
  ScreenModeReset reset;
  {
    Box box;
    Fill(box, 2);
    box.steps = {[](HWND w) { ChangeScreenMode(w); }};
    EXPECT_EQ(-1, box.DoModal());
  }
  {
    Box box;
    Fill(box, 2);
    // A build that throws ends a plain dlgSceneHost with 3; this box must report -1 instead, after
    // showing the text once.
    box.throwText = "x";
    EXPECT_EQ(-1, box.DoModal());
    ASSERT_EQ(1u, box.failures.size());
    EXPECT_EQ(L"処理に失敗しました。\n\n『x』", box.failures[0]);
  }
}

TEST(SelectBox, PlacementOnAFullHdMonitor) {
  const RECT fullHd = {0, 0, 1920, 1080};
  // An eighth of the width stays free on each side, 1920 / 8 = 240. The expected heights fit 60 +
  // 70 per row: 270 for three rows and 1460 for twenty, capped at 80% of 1080, which is 864.
  RECT three = PlaceSelectBox(3, fullHd);
  EXPECT_EQ(240, three.left);
  EXPECT_EQ(1680, three.right);
  EXPECT_EQ(270, three.bottom - three.top);
  EXPECT_EQ((1080 - 270) / 2, three.top);
  RECT twenty = PlaceSelectBox(20, fullHd);
  EXPECT_EQ(864, twenty.bottom - twenty.top);  // 1460 is not less than 864
  EXPECT_EQ(108, twenty.top);
  // The low 32 bits of this count are zero, so a count cut to 32 bits would give a tiny box
  // instead of the cap.
  RECT huge = PlaceSelectBox(static_cast<size_t>(1) << 40, fullHd);
  EXPECT_EQ(864, huge.bottom - huge.top);
  // A monitor right of the primary one.
  RECT second = PlaceSelectBox(3, RECT{1920, 0, 3840, 1080});
  EXPECT_EQ(1920 + 240, second.left);

  Box box;
  Fill(box, 3);
  RECT window = {}, expected = {};
  box.steps = {[&](HWND w) {
    GetWindowRect(w, &window);
    // Computed inside the step, because the monitor is known only once the window exists. The 3
    // must match the count given to Fill.
    expected = PlaceSelectBox(3, MonitorOf(w));
    PostClick(w, RowCentre(box.Scene(), 0));
  }};
  EXPECT_EQ(0, box.DoModal());
  EXPECT_TRUE(EqualRect(&expected, &window));
}

TEST(SelectBox, ScreenshotWithThreeRows) {
  Box box;
  Fill(box, 3);
  bool saved = false;
  box.steps = {[&](HWND w) {
    // The second row selected by key shows the selection's colours.
    PostKey(w, VK_DOWN);
    // The first Down only reaches row 0. The picture waits for the next step, when both keys have
    // been handled.
    PostKey(w, VK_DOWN);
  },
               [&](HWND w) {
                 saved = SaveWindowPng(w, L"student_select_three_rows.png");
                 PostClick(w, RowCentre(box.Scene(), 2));
               }};
  EXPECT_EQ(2, box.DoModal());
  EXPECT_TRUE(saved);
}
