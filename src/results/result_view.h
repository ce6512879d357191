#pragma once
// What the result list asks of the view that shows it. The view keeps no rows of its own:
// it asks the list for the text and state of each row it draws, and the entry's reSelected
// flag holds the selection. The Qt window implements this; the console and tests need none
// (the list accepts a null view) or a recording double.

namespace tw {

class TResultView {
 public:
  virtual ~TResultView() = default;

  // Row count changes must neither scroll nor repaint every row.
  virtual void SetRowCount(int count) = 0;
  virtual void DeleteRow(int row) = 0;
  // A run of adjacent rows at once, as if DeleteRow(first) ran count times.
  virtual void DeleteRows(int first, int count) = 0;
  // row -1 means every row.
  virtual void SetRowSelected(int row, bool selected) = 0;
  // -1 when no row has the focus.
  virtual int FocusedRow() const = 0;
  virtual void SetFocusedRow(int row) = 0;
  virtual void MakeRowVisible(int row) = 0;
  virtual int TopRow() const = 0;
  virtual int RowsPerPage() const = 0;
  virtual void ScrollBy(int rows) = 0;
  // Calls nest; drawing resumes at the outermost EndUpdate.
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  virtual void RedrawRows(int first, int last) = 0;
  virtual void Redraw() = 0;
};

}  // namespace tw
