/*
 * Keeps a QListWidget in step with one mask list of the form's scan options and sends the user's
 * actions back to the form. Refresh copies the model's lines, check marks, selected index and
 * enabled state into the rows, and the refreshing_ flag with a signal blocker keeps those copies
 * from coming back as user edits. Check and selection changes go to ScanOptions. Delete,
 * double-click and dropped local files go to form methods, each with the list's id. Tooltips are
 * recomputed after every refresh and resize.
 */
#include "qt/mask_list_view.h"

#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QUrl>

#include "ui/form1.h"
#include "qt/qt_texts.h"

namespace tw {

TMaskListView::TMaskListView(TForm1& form, TMaskListId id, QWidget* parent)
    : QListWidget(parent), form_(form), id_(id), list_(form.ScanOptions.MaskList(id)) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setAcceptDrops(true);
  // In a scroll area, drops arrive at the viewport, so both the widget and its viewport must
  // accept them.
  viewport()->setAcceptDrops(true);
  connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { ItemChanged(item); });
  connect(this, &QListWidget::itemSelectionChanged, this, [this] { Selected(); });
}

void TMaskListView::Refresh() {
  refreshing_ = true;
  const QSignalBlocker block(this);
  // Rows are reused rather than rebuilt: surplus rows are deleted from the end, missing ones are
  // appended, and text and check state are set only where they differ. For example, 3 model lines
  // over 5 rows deletes rows 4 and 3.
  const int n = list_.Count();
  while (count() > n) delete takeItem(count() - 1);
  for (int i = 0; i < n; ++i) {
    const TCheckListLine& line = list_.Items[static_cast<size_t>(i)];
    QListWidgetItem* row = i < count() ? item(i) : new QListWidgetItem(this);
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    const QString text = FromCatalogue(line.Text);
    if (row->text() != text) row->setText(text);
    const Qt::CheckState check = line.Checked ? Qt::Checked : Qt::Unchecked;
    if (row->checkState() != check) row->setCheckState(check);
  }
  // An ItemIndex of -1 or one past the list's end clears both the selection and the current row.
  if (list_.ItemIndex >= 0 && list_.ItemIndex < n) {
    setCurrentRow(list_.ItemIndex, QItemSelectionModel::ClearAndSelect);
  } else {
    clearSelection();
    setCurrentRow(-1);
  }
  UpdateHints();
  setEnabled(list_.Enabled);
  refreshing_ = false;
}

// A mask wider than the list shows itself whole as a hint.
void TMaskListView::UpdateHints() {
  // A row counts as wide when its text is wider than the viewport less 24 pixels. With a 200-pixel
  // viewport, text wider than 176 pixels gets a tooltip, and other rows have theirs cleared.
  const int room = viewport()->width() - 24;
  for (int i = 0; i < count(); ++i) {
    QListWidgetItem* row = item(i);
    const bool wide = fontMetrics().horizontalAdvance(row->text()) > room;
    row->setToolTip(wide ? row->text() : QString());
  }
}

void TMaskListView::resizeEvent(QResizeEvent* event) {
  QListWidget::resizeEvent(event);
  UpdateHints();
}

void TMaskListView::ItemChanged(QListWidgetItem* changed) {
  // Changes made by Refresh are ignored, and a row beyond the model's count is not passed on.
  if (refreshing_) return;
  const int i = row(changed);
  if (i < 0 || i >= list_.Count()) return;
  const bool checked = changed->checkState() == Qt::Checked;
  form_.ScanOptions.SetMaskChecked(id_, i, checked);
}

void TMaskListView::Selected() {
  if (refreshing_) return;
  const int i = currentRow();
  // A row that is already the model's ItemIndex is not sent again, and -1 means no row is current.
  if (i < 0 || i == list_.ItemIndex) return;
  form_.ScanOptions.SelectMask(id_, i);
}

void TMaskListView::keyPressEvent(QKeyEvent* event) {
  // Plain Delete or Shift+Delete removes the mask, while Ctrl or Alt combinations fall through to
  // the default key handling.
  if (event->key() == Qt::Key_Delete && (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0) {
    form_.ButtonRemoveMaskClick(id_);
    return;
  }
  QListWidget::keyPressEvent(event);
}

void TMaskListView::mouseDoubleClickEvent(QMouseEvent* event) {
  QListWidgetItem* under = itemAt(event->position().toPoint());
  if (under == nullptr || event->button() != Qt::LeftButton) {
    QListWidget::mouseDoubleClickEvent(event);
    return;
  }
  form_.EditMask(id_, row(under));
}

bool TMaskListView::DropFiles(const QMimeData* data, bool shift) {
  if (data == nullptr) return false;
  std::vector<std::string> files;
  // Only URLs naming local files are kept, as UTF-8 paths. If none remain, the false result makes
  // dropEvent ignore the drop.
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile() && !url.toLocalFile().isEmpty()) files.push_back(ToUtf8(url.toLocalFile()));
  }
  if (files.empty()) return false;
  form_.DropFilesOnMaskList(id_, files, shift);
  return true;
}

void TMaskListView::dragEnterEvent(QDragEnterEvent* event) {
  // Entry is refused while the model list is disabled, for data without URLs, or when the source
  // cannot copy.
  if (!list_.Enabled || !event->mimeData()->hasUrls() || (event->possibleActions() & Qt::CopyAction) == 0) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void TMaskListView::dragMoveEvent(QDragMoveEvent* event) {
  if (!event->mimeData()->hasUrls() || (event->possibleActions() & Qt::CopyAction) == 0) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void TMaskListView::dropEvent(QDropEvent* event) {
  if (!DropFiles(event->mimeData(), (event->modifiers() & Qt::ShiftModifier) != 0)) {
    event->ignore();
    return;
  }
  // Only the names are taken: the files stay where they are.
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

}  // namespace tw
