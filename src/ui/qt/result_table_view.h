#pragma once
// ListView1: the result list's table. It shows TResultItemModel, keeps the entries'
// selection flags in step with its own selection, and is the list's TResultView: row
// notices go on to the model, requests about selection, focus and scrolling are its own.
// Keys and the pop-up menu are the window's (handlers set by it).
#include <QTableView>
#include <array>
#include <cstdint>
#include <functional>

#include "results/result_view.h"

namespace tw {
class TResultList;
}

namespace tw {

class TResultItemModel;

class TResultTableView : public QTableView, public TResultView {
  Q_OBJECT
 public:
  TResultTableView(TResultItemModel& model, QWidget* parent = nullptr);
  ~TResultTableView() override;

  TResultItemModel& Model() { return model_; }
  // Drawn instead of rows while the window says so; a double-click then imports a list.
  void SetEmptyHint(bool show);
  bool EmptyHintShown() const { return emptyHint_; }
  // Column order (the column shown at each place) and widths, as the settings keep them;
  // a stored layout is the person's, so the view stops fitting columns to the font.
  void SetColumnLayout(const std::array<uint8_t, 5>& order, const std::array<uint16_t, 5>& widths);
  void GetColumnLayout(std::array<uint8_t, 5>& order, std::array<uint16_t, 5>& widths) const;

  // The window's handling of keys; true when the key was taken.
  std::function<bool(QKeyEvent*)> OnKey;
  std::function<void()> OnEmptyDoubleClick;
  std::function<void(int row)> OnRowActivated;
  // Something was dropped on the list while it accepts drops: the local paths.
  std::function<void(const QStringList& paths)> OnDropFiles;

  // TResultView
  void RowsAboutToBeInserted(int first, int last) override;
  void RowsInserted(int first, int last) override;
  void RowsAboutToBeRemoved(int first, int last) override;
  void RowsRemoved(int first, int last) override;
  void RowsAboutToBeReordered() override;
  void RowsReordered() override;
  void ModelAboutToBeReset() override;
  void ModelReset() override;
  void RowsChanged(int first, int last) override;
  void SetRowSelected(int row, bool selected) override;
  int FocusedRow() const override;
  void SetFocusedRow(int row) override;
  void MakeRowVisible(int row) override;
  int TopRow() const override;
  int RowsPerPage() const override;
  void ScrollBy(int rows) override;
  void BeginUpdate() override;
  void EndUpdate() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // Until the person sizes a column: size, date and CRC32 columns as wide as their texts in
  // this font, and name and path sharing the rest, so nothing is cut at the design size.
  void FitColumns();
  void NoteSelectionChange(const QItemSelection& selected, const QItemSelection& deselected);

  TResultItemModel& model_;
  TResultList& list_;  // kept apart from the model, which its owner may free first
  bool emptyHint_ = false;
  bool syncing_ = false;
  // Inside a structural notice the selection model drops or moves rows by itself; what it
  // reports then is no choice of the person's and must not reach the entries.
  int restructuring_ = 0;
  int updateDepth_ = 0;
  bool fitting_ = false;
  bool userSized_ = false;  // once the person sizes a column, the view leaves widths alone
};

}  // namespace tw
