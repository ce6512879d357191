/*
 * Changes the selection and moves the focus in the result list. Every change goes through
 * ApplySelection, which tells the view, if there is one, and then the list, so each entry's
 * reSelected flag matches what the view was told. MoveFocus builds on SelectEntry and SetSelection
 * and then scrolls. The group moves find their target with GroupFirst and GroupLast and hand it to
 * MoveFocus.
 */
#include "results/selection.h"

#include <algorithm>

namespace tw {

namespace {

// Brackets many single-row changes so the view repaints once.
class TViewUpdate {
 public:
  explicit TViewUpdate(TResultView* view) : view_(view) {
    if (view_ != nullptr) view_->BeginUpdate();
  }
  ~TViewUpdate() {
    if (view_ != nullptr) view_->EndUpdate();
  }
  TViewUpdate(const TViewUpdate&) = delete;
  TViewUpdate& operator=(const TViewUpdate&) = delete;

 private:
  TResultView* view_;
};

// row -1 means every row.
void ApplySelection(TResultList& list, int row, bool selected) {
  if (TResultView* view = list.View(); view != nullptr) view->SetRowSelected(row, selected);
  list.NoteSelection(row, selected);
}

bool IsOnlySelectedRow(const TResultList& list, int row) {
  if (row < 0 || row >= list.Count() || !list.Item(row)->Has(reSelected)) return false;
  const auto items = list.Items();
  for (size_t i = 0; i < items.size(); ++i) {
    if (static_cast<int>(i) != row && items[i]->Has(reSelected)) return false;
  }
  return true;
}

// Scrolls by the distance the focus moved, so the new row lands at the old row's height: focus 10
// to 15 scrolls by 5. With oldRow 0 or -1 the view goes to the top first.
void ScrollToKeepHeight(TResultView& view, int newRow, int oldRow) {
  if (oldRow <= 0) {
    view.ScrollBy(-view.TopRow());
    oldRow = 0;
  }
  view.ScrollBy(newRow - oldRow);
}

}  // namespace

void SelectEntry(TResultList& list, int index, TSelectMode mode) {
  TResultList::TLockScope lock(list);
  if (index < 0 || index >= list.Count()) return;
  const bool selected = list.Item(index)->Has(reSelected);
  bool wanted = selected;
  if (mode == TSelectMode::Toggle) wanted = !selected;
  if (mode == TSelectMode::Select) wanted = true;
  if (mode == TSelectMode::Deselect) wanted = false;
  // Only a real change reaches the view.
  if (wanted != selected) ApplySelection(list, index, wanted);
}

void SetSelection(TResultList& list, TSelectionMode mode) {
  TResultList::TLockScope lock(list);
  if (mode == TSelectionMode::SelectAll || mode == TSelectionMode::SelectNone) {
    ApplySelection(list, -1, mode == TSelectionMode::SelectAll);
    return;
  }
  if (mode != TSelectionMode::Invert) return;
  // Invert has no one-call form like row -1, so the per-row toggles are bracketed and the view
  // repaints once.
  TViewUpdate update(list.View());
  for (int i = 0; i < list.Count(); ++i) SelectEntry(list, i, TSelectMode::Toggle);
}

void SelectSet(TResultList& list, int index) {
  TResultList::TLockScope lock(list);
  const int first = list.GroupFirst(index);
  if (first < 0) return;
  const int last = list.GroupLast(index);
  for (int k = first; k <= last; ++k) SelectEntry(list, k, TSelectMode::Select);
}

void MoveFocus(TResultList& list, int newRow, int oldRow, TFocusSelection selection, bool keepHeight,
               bool ctrlHeld) {
  TResultList::TLockScope lock(list);
  if (newRow < 0 || newRow >= list.Count()) return;
  TResultView* view = list.View();
  list.SetFocusedRow(newRow);

  const bool moveSelection =
      selection == TFocusSelection::Always || (selection == TFocusSelection::UnlessCtrl && !ctrlHeld);
  if (moveSelection) {
    // A lone selected old row is toggled off as one row change instead of clearing every row.
    if (IsOnlySelectedRow(list, oldRow)) {
      SelectEntry(list, oldRow, TSelectMode::Toggle);
    } else {
      SetSelection(list, TSelectionMode::SelectNone);
    }
    SelectEntry(list, newRow, TSelectMode::Select);
  }

  if (view == nullptr) return;
  if (keepHeight) {
    ScrollToKeepHeight(*view, newRow, oldRow);
  } else {
    view->MakeRowVisible(newRow);
  }
}

void MoveToPreviousGroup(TResultList& list, bool keepHeight, bool ctrlHeld) {
  TResultList::TLockScope lock(list);
  // No focus (-1) counts as row 0. Example: with groups 0..4 and 5..9, focus 7 goes to 5 and focus
  // 5 goes to 0.
  const int focused = std::max(list.FocusedRow(), 0);
  if (focused == 0 || focused >= list.Count()) return;
  MoveFocus(list, list.GroupFirst(focused - 1), focused, TFocusSelection::UnlessCtrl, keepHeight, ctrlHeld);
}

void MoveToNextGroup(TResultList& list, bool keepHeight, bool ctrlHeld) {
  TResultList::TLockScope lock(list);
  const int focused = std::max(list.FocusedRow(), 0);
  if (focused >= list.Count()) return;
  // A focused group of 5..9 gives 10; past the last group nothing moves.
  const int target = list.GroupLast(focused) + 1;
  if (target >= list.Count()) return;
  MoveFocus(list, target, focused, TFocusSelection::UnlessCtrl, keepHeight, ctrlHeld);
}

}  // namespace tw
