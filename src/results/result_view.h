#pragma once
// What the result list asks of the view that shows it. The view keeps no rows of its own:
// it asks the list for the text and state of each row it draws (TResultList::ViewRowCount
// and Item), and the entry's reSelected flag holds the selection. The Qt window implements
// this as an item model; the console and tests need none (the list accepts a null view) or
// a recording double.
//
// Every change of the rows comes in two halves, the way an item model has to pass it on:
// at an "about to" notice the list still shows its old rows, at the matching "done" notice
// it shows the new ones. Notices come on the main thread only, never nested, and a
// structural pair (insert, remove, reorder, reset) is never interleaved with another.
//
// What a Qt model does on each:
//   RowsAboutToBeInserted / RowsInserted   beginInsertRows / endInsertRows
//   RowsAboutToBeRemoved / RowsRemoved     beginRemoveRows / endRemoveRows
//   RowsAboutToBeReordered / RowsReordered layoutAboutToBeChanged / layoutChanged
//                                          (same rows, new order, shading recomputed)
//   ModelAboutToBeReset / ModelReset       beginResetModel / endResetModel
//   RowsChanged                            dataChanged (texts, check marks, shading,
//                                          selection flag) over first..last, all columns

namespace tw {

class TResultView {
 public:
  virtual ~TResultView() = default;

  // Rows first..last (inclusive). Inserts only ever append at the end.
  virtual void RowsAboutToBeInserted(int first, int last) = 0;
  virtual void RowsInserted(int first, int last) = 0;
  // A removal of many rows comes as one pair per run of adjacent rows, from the top down;
  // each pair's rows are numbered as the view sees them at that moment.
  virtual void RowsAboutToBeRemoved(int first, int last) = 0;
  virtual void RowsRemoved(int first, int last) = 0;
  // The same entries in another order (sort, regroup). The view's selection of a row does
  // not follow its entry by itself: the list re-applies it with SetRowSelected afterwards.
  virtual void RowsAboutToBeReordered() = 0;
  virtual void RowsReordered() = 0;
  // Everything may change: clearing, loading a saved list.
  virtual void ModelAboutToBeReset() = 0;
  virtual void ModelReset() = 0;
  // Rows first..last show something else now; the row count and order are unchanged.
  virtual void RowsChanged(int first, int last) = 0;

  // The view's own state, which the list and the selection operations drive.
  // row -1 means every row.
  virtual void SetRowSelected(int row, bool selected) = 0;
  // -1 when no row has the focus.
  virtual int FocusedRow() const = 0;
  virtual void SetFocusedRow(int row) = 0;
  virtual void MakeRowVisible(int row) = 0;
  virtual int TopRow() const = 0;
  virtual int RowsPerPage() const = 0;
  virtual void ScrollBy(int rows) = 0;
  // Suspends painting around long work (file actions, many selection changes). Calls
  // nest; painting resumes at the outermost EndUpdate. Notices still come meanwhile.
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
};

}  // namespace tw
