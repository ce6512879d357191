#pragma once
// A mask list of the scan options page with its check boxes: shows the window model's
// TMaskListBox, takes check marks, selection, double-click (edit), Delete and files dropped
// from other programs (their extensions or, with Shift, their names become masks).
#include <QListWidget>
#include <cstdint>

namespace tw {

class TForm1;
class TMaskListBox;
enum class TMaskListId : uint8_t;

class TMaskListView : public QListWidget {
  Q_OBJECT
 public:
  TMaskListView(TForm1& form, TMaskListId id, QWidget* parent = nullptr);

  void Refresh();
  // Files dropped: true when the data held local files.
  bool DropFiles(const QMimeData* data, bool shift);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ItemChanged(QListWidgetItem* item);
  void Selected();
  void UpdateHints();

  TForm1& form_;
  TMaskListId id_;
  const TMaskListBox& list_;
  bool refreshing_ = false;
};

}  // namespace tw
