/*
 * Tests the selection helpers on a list of three groups watched by a recording view.
 * TScrollingView feeds each selection it is given back into the list and keeps a top row, so the
 * list's selected flags and scroll height follow the view's calls. Each fixture test starts from
 * groups {a b c} {d} {e f}. Select() marks rows straight in the list and clears the record, so
 * only the helper under test is checked. TearDown fails any test in which the view saw a fault or
 * kept a stale row.
 */
#include "results/selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "results/fake_result_view.h"
#include "results/result_list_helpers.h"

namespace tw {
namespace {

using testing::Chain;

// A view with a scroll position that reports selection changes back, as the real one does.
class TScrollingView : public TFakeResultView {
 public:
  // Without this echo the list's reSelected flags would never change when a helper selects through
  // the view, and Selected() would not show the result.
  void SetRowSelected(int row, bool selected) override {
    TFakeResultView::SetRowSelected(row, selected);
    if (list != nullptr) list->NoteSelection(row, selected);
  }
  int TopRow() const override { return top; }
  // Keeping top in step lets KeepHeightScrollsByTheDistanceMoved check how far the view scrolled.
  void ScrollBy(int rows) override {
    TFakeResultView::ScrollBy(rows);
    top += rows;
  }
  TResultList* list = nullptr;
  int top = 0;
};

// Groups in display order: rows 0-2 {a b c}, 3 {d}, 4-5 {e f}.
class SelectionFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before any row is added, so every selection made through the view reaches this list.
    view.list = &list;
    view.Watch(list);
    list.AddSet(Chain({{"a"}, {"b"}, {"c"}}));
    list.AddSet(Chain({{"d"}}));
    list.AddSet(Chain({{"e"}, {"f"}}));
    list.PublishAddedRows();
  }
  void TearDown() override {
    EXPECT_EQ(view.faults, std::vector<std::string>{});
    EXPECT_EQ(view.Stale(), "");
  }
  // NoteSelection marks rows without a view call, so the setup leaves nothing in the record.
  void Select(std::initializer_list<int> rows) {
    for (const int row : rows) list.NoteSelection(row, true);
    view.calls.clear();
  }
  // '*' for a selected row, '.' for another.
  std::string Selected() const {
    std::string out;
    for (const TResultEntry* e : list.Items()) out += e->Has(reSelected) ? '*' : '.';
    return out;
  }

  TScrollingView view;
  TResultList list{&view};
};

TEST_F(SelectionFixture, SetSelectionModes) {
  Select({1, 4});
  // Rows 1 and 4 were selected, ".*..*.", so inverting gives "*.**.*".
  SetSelection(list, TSelectionMode::Invert);
  EXPECT_EQ(Selected(), "*.**.*");
  SetSelection(list, TSelectionMode::SelectNone);
  EXPECT_EQ(Selected(), "......");
  // Clearing the selection is one view call for row -1, meaning every row, not one call per row.
  EXPECT_EQ(view.ViewCalls().back(), "select -1 off");
  SetSelection(list, TSelectionMode::SelectAll);
  EXPECT_EQ(Selected(), "******");
  EXPECT_EQ(view.ViewCalls().back(), "select -1 on");
}

TEST_F(SelectionFixture, SelectEntryTellsTheViewOnlyOfChanges) {
  struct TCase {
    TSelectMode mode;
    bool before;
    bool after;
    size_t viewCalls;
  };
  // A mode that leaves the row as it already was makes no view call; each of the others makes
  // exactly one.
  const TCase cases[] = {
      {TSelectMode::Select, false, true, 1},    {TSelectMode::Select, true, true, 0},
      {TSelectMode::Deselect, true, false, 1},  {TSelectMode::Deselect, false, false, 0},
      {TSelectMode::Toggle, false, true, 1},    {TSelectMode::Toggle, true, false, 1},
  };
  for (const TCase& c : cases) {
    list.NoteSelection(2, c.before);
    view.calls.clear();
    SelectEntry(list, 2, c.mode);
    const int mode = static_cast<int>(c.mode);
    EXPECT_EQ(list.Item(2)->Has(reSelected), c.after) << mode << c.before;
    EXPECT_EQ(view.ViewCalls().size(), c.viewCalls) << mode << c.before;
    // The row shows its selection, so a change of it is a changed row too.
    EXPECT_EQ(view.Notices(), c.viewCalls == 0 ? std::vector<std::string>{} : std::vector<std::string>{"changed 2..2"})
        << mode << c.before;
  }
  // Rows 6 and -1 lie outside the six rows and are ignored; the last case left row 2 unselected,
  // so nothing is selected.
  SelectEntry(list, 6, TSelectMode::Select);
  SelectEntry(list, -1, TSelectMode::Select);
  EXPECT_EQ(Selected(), "......");
}

TEST_F(SelectionFixture, SelectSetAddsTheWholeGroup) {
  Select({4});
  // Row 1 lies in rows 0-2, so that whole group is added; row 4 keeps its earlier selection.
  SelectSet(list, 1);
  EXPECT_EQ(Selected(), "***.*.");
}

// With no view, the helpers still set the flags in the list itself.
TEST(Selection, WorksWithoutAView) {
  TResultList list;
  list.AddSet(Chain({{"a"}, {"b"}}));
  SelectSet(list, 0);
  EXPECT_TRUE(list.Item(1)->Has(reSelected));
  SetSelection(list, TSelectionMode::Invert);
  EXPECT_FALSE(list.Item(0)->Has(reSelected));
}

TEST_F(SelectionFixture, MoveFocusCarriesTheSelectionUnlessCtrlOrNever) {
  struct TCase {
    const char* title;
    std::initializer_list<int> selected;
    TFocusSelection mode;
    bool ctrl;
    const char* after;
  };
  const TCase cases[] = {
      {"lone old row", {1}, TFocusSelection::UnlessCtrl, false, "...*.."},
      {"several rows", {0, 1, 5}, TFocusSelection::UnlessCtrl, false, "...*.."},
      {"old row not selected", {5}, TFocusSelection::UnlessCtrl, false, "...*.."},
      {"ctrl held", {1}, TFocusSelection::UnlessCtrl, true, ".*...."},
      {"always ignores ctrl", {1, 4}, TFocusSelection::Always, true, "...*.."},
      {"never", {1}, TFocusSelection::Never, false, ".*...."},
  };
  for (const TCase& c : cases) {
    SetSelection(list, TSelectionMode::SelectNone);
    Select(c.selected);
    // Each case must end with the focus on row 3 and row 3 made visible, whatever happens to the
    // selection.
    MoveFocus(list, 3, 1, c.mode, false, c.ctrl);
    EXPECT_EQ(Selected(), c.after) << c.title;
    EXPECT_EQ(view.focused, 3) << c.title;
    EXPECT_EQ(view.ViewCalls().back(), "visible 3") << c.title;
  }
}

TEST_F(SelectionFixture, LoneSelectedOldRowIsDeselectedNotTheWholeView) {
  Select({1});
  MoveFocus(list, 3, 1, TFocusSelection::UnlessCtrl, false, false);
  EXPECT_EQ(view.ViewCalls(), (std::vector<std::string>{"select 1 off", "select 3 on", "visible 3"}));
}

TEST_F(SelectionFixture, MovesBetweenGroups) {
  struct TCase {
    int focused;
    bool next;
    int target;  // -1: the focus stays
  };
  // Previous goes to the first row of the current group, or to the previous group's first row from
  // a group start; with no focus (-1), next acts as from row 0.
  const TCase cases[] = {
      {-1, true, 3}, {0, true, 3},  {2, true, 3},   {3, true, 4}, {4, true, -1}, {5, true, -1},
      {-1, false, -1}, {0, false, -1}, {2, false, 0}, {3, false, 0}, {4, false, 3}, {5, false, 4},
  };
  for (const TCase& c : cases) {
    view.focused = c.focused;
    c.next ? MoveToNextGroup(list, false, false) : MoveToPreviousGroup(list, false, false);
    EXPECT_EQ(view.focused, c.target < 0 ? c.focused : c.target) << c.focused << c.next;
  }
}

TEST_F(SelectionFixture, KeepHeightScrollsByTheDistanceMoved) {
  view.top = 2;
  view.focused = 3;
  MoveToNextGroup(list, true, true);
  EXPECT_EQ(view.focused, 4);
  EXPECT_EQ(view.top, 3);

  // Leaving row 0 scrolls to the top first.
  view.top = 1;
  view.focused = 0;
  MoveToNextGroup(list, true, true);
  EXPECT_EQ(view.focused, 3);
  // Top goes from 1 to 0, then down the three rows moved, to 3.
  EXPECT_EQ(view.top, 3);
  EXPECT_EQ(Selected(), "......");  // Ctrl held
}

}  // namespace
}  // namespace tw
