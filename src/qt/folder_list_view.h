#pragma once
// One folder list of the scan options page (fresh or library): the entries with their
// state icons, the clicks and keys that change them, and drag and drop of paths from other
// programs and of entries between the two lists. It shows the window model's TFolderList and
// forwards every change to TForm1.
#include <QListWidget>
#include <QTimer>
#include <functional>

class QMimeData;

namespace tw {

class TForm1;
class TFolderList;

class TFolderListView : public QListWidget {
  Q_OBJECT
 public:
  TFolderListView(TForm1& form, TFolderList& list, QWidget* parent = nullptr);

  TFolderList& List() { return list_; }
  // Brings the rows, their icons and the selection in line with the model.
  void Refresh();

  // The state hint after a change, shown right of the icon at a global point; hidden again
  // on the next release or press.
  std::function<void(const QPoint&, const QString&)> OnShowHint;
  std::function<void()> OnHideHint;

  // Whether the dropped data holds something this list takes: our own entries, or at least
  // one path that would be added.
  static bool CanAccept(const QMimeData* data);
  // Where a drop at a viewport point lands: the row it goes before, -1 for the end.
  int InsertIndexAt(const QPoint& point) const;
  // A drop at position. source and sourceRow: the list view of this window and the row the
  // entry was dragged from (nullptr and -1 for other programs); rightButton and keys choose
  // the effect. Returns what was done: Move when an entry of ours moved, Copy when entries or
  // paths were added, IgnoreAction when nothing was taken.
  Qt::DropAction Drop(const QMimeData* data, int position, Qt::KeyboardModifiers keys, bool rightButton,
                      TFolderListView* source, int sourceRow);
  // The row being dragged from this list, -1 when none.
  int DragRow() const { return dragRow_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool OnIcon(const QPoint& point, int row) const;
  void StepState(int row, bool forward);
  void HideHint();
  void StartDrag(int row);
  void UpdateMark(const QPoint& point);
  void ClearMark();
  void UpdateAutoScroll(const QPoint& point);
  void AutoScrollTick();
  void Selected();

  TForm1& form_;
  TFolderList& list_;
  bool refreshing_ = false;
  bool hintShown_ = false;
  int lastTop_ = -1;
  // A press on an entry's text may become a drag.
  QPoint pressPoint_;
  int pressRow_ = -1;
  Qt::MouseButton pressButton_ = Qt::NoButton;
  int dragRow_ = -1;
  // Drop feedback: where the entry would land, and the scrolling near the edges.
  bool accepting_ = false;
  bool rightDrag_ = false;
  int insertIndex_ = -1;
  bool markShown_ = false;
  int scrollDirection_ = 0;
  QTimer scrollTimer_;
};

// The MIME data of one dragged folder-list entry: our own format, and the path as a file URL
// for other programs.
QMimeData* FolderEntryMimeData(const std::string& path, int state);

}  // namespace tw
