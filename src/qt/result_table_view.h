#pragma once
// ListView1: the result list's table. It shows TResultItemModel, keeps the entries'
// selection flags in step with its own selection, and is the list's TResultView: row
// notices go on to the model, requests about selection, focus and scrolling are its own.
// Keys and the pop-up menu are the window's (handlers set by it).
#include <QMimeData>
#include <QTableView>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "results/result_view.h"
#include "ui/result_rows.h"

namespace tw {
class TResultList;
}

namespace tw {

class TResultItemModel;

// The data of a drag of rows out to the desktop, and what it left out.
struct TRowDrag {
  std::unique_ptr<QMimeData> Data;  // none when nothing is dragged
  TDragPlan Plan;
};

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

  // Size, date and CRC32 columns fitted to their texts, name and path sharing the rest;
  // nothing once the person sized a column or a stored layout was applied.
  void FitColumns();

  // The selected files as a file manager takes them (text/uri-list), by the drag rules.
  TRowDrag BuildDrag(bool ctrlHeld) const;
  // Scroll Lock as this window saw it toggled: Qt does not report lock keys.
  bool ScrollLockOn() const { return scrollLock_; }

  // The window's handling of keys; true when the key was taken.
  std::function<bool(QKeyEvent*)> OnKey;
  std::function<void()> OnEmptyDoubleClick;
  std::function<void(int row)> OnRowActivated;
  // Something was dropped on the list while it accepts drops: the local paths.
  std::function<void(const QStringList& paths)> OnDropFiles;
  // A click on the book mark of a row that cannot be checked.
  std::function<void(int row)> OnBookMarkClick;
  // A drag of rows: its status line text (a string key) when it starts, and at its end the
  // entries that went, when the target moved them.
  std::function<void(int statusKey)> OnDragStatus;
  std::function<void(const std::vector<const TResultEntry*>& moved)> OnDragMoved;
  std::function<void()> OnDragEnded;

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
  void mousePressEvent(QMouseEvent* event) override;
  void startDrag(Qt::DropActions supportedActions) override;
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  bool OnBookMark(const QPoint& position, int row) const;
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
  bool scrollLock_ = false;
};

}  // namespace tw
