/*
 * A list widget that mirrors one TFolderList and hands user actions to TForm1 instead of changing
 * the list itself. Refresh copies the model's rows, state icons, selection, top row and enabled
 * flag into the widget while signals are blocked. A click or the space key on a row's icon steps
 * its folder state and shows a hint. A press on the text can start a drag that carries the entry
 * in a private MIME format plus a file URL. Drops of such entries or of local paths go through
 * Drop, while the drag handlers draw an insertion line and scroll near the edges on a timer.
 */
#include "qt/folder_list_view.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QUrl>

#include "ui/dir_list_entries.h"
#include "ui/form1.h"
#include "qt/folder_state_icons.h"
#include "qt/qt_texts.h"

namespace tw {

namespace {

// Latin-1 maps each byte of the shared format name to one character.
QString MimeType() {
  return QString::fromLatin1(kDirListEntriesMimeType.data(), static_cast<qsizetype>(kDirListEntriesMimeType.size()));
}

// Keeps only local-file URLs with a non-empty path; other URLs are skipped.
QStringList LocalPaths(const QMimeData* data) {
  QStringList paths;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile() && !url.toLocalFile().isEmpty()) paths << url.toLocalFile();
  }
  return paths;
}

// Hands the move-or-copy decision to DropMovesEntry, with Ctrl and Shift passed as separate flags.
bool MovesEntry(Qt::KeyboardModifiers keys, bool rightButton, bool internal) {
  return DropMovesEntry((keys & Qt::ControlModifier) != 0, (keys & Qt::ShiftModifier) != 0, rightButton, internal);
}

}  // namespace

// Packs one entry (path and state) with EncodeDirListEntries; the caller owns the returned
// QMimeData, and in StartDrag QDrag takes it over.
QMimeData* FolderEntryMimeData(const std::string& path, int state) {
  auto* data = new QMimeData;
  const std::string block = EncodeDirListEntries({{path, static_cast<TDirState>(state)}});
  data->setData(MimeType(), QByteArray(block.data(), static_cast<qsizetype>(block.size())));
  data->setUrls({QUrl::fromLocalFile(FromCatalogue(path))});
  return data;
}

// Qt's own drag is off because mouseMoveEvent starts drags itself; drops are enabled on the
// viewport as well, where the drag events arrive.
TFolderListView::TFolderListView(TForm1& form, TFolderList& list, QWidget* parent)
    : QListWidget(parent), form_(form), list_(list) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
  setIconSize(QSize(16, 16));
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragEnabled(false);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  // A long path is shortened in its middle rather than scrolled sideways.
  setTextElideMode(Qt::ElideMiddle);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // While a drag hovers near the top or bottom edge, auto-scroll steps every 250 ms.
  scrollTimer_.setInterval(250);
  connect(&scrollTimer_, &QTimer::timeout, this, [this] { AutoScrollTick(); });
  connect(this, &QListWidget::itemSelectionChanged, this, [this] { Selected(); });
}

// Reuses existing rows and sets text and icon only when they changed; rows beyond the model's
// count are deleted from the end. The signal blocker and refreshing_ keep the selection set here
// from reaching Selected and the form.
void TFolderListView::Refresh() {
  refreshing_ = true;
  const QSignalBlocker block(this);
  const int n = list_.Count();
  while (count() > n) delete takeItem(count() - 1);
  for (int i = 0; i < n; ++i) {
    const TFolderEntry& entry = list_.Items[static_cast<size_t>(i)];
    QListWidgetItem* row = i < count() ? item(i) : new QListWidgetItem(this);
    const QString text = FromCatalogue(entry.Text);
    if (row->text() != text) {
      row->setText(text);
      row->setToolTip(text);
    }
    // The state is cached in UserRole; a new row has no such data and always gets its icon.
    const QVariant state = row->data(Qt::UserRole);
    if (!state.isValid() || state.toInt() != entry.State) {
      row->setIcon(FolderStateIcon(entry.State));
      row->setData(Qt::UserRole, static_cast<int>(entry.State));
    }
  }
  // An ItemIndex out of range, such as -1, leaves no row selected or current.
  if (list_.ItemIndex >= 0 && list_.ItemIndex < n) {
    setCurrentRow(list_.ItemIndex, QItemSelectionModel::ClearAndSelect);
  } else {
    clearSelection();
    setCurrentRow(-1);
  }
  // Scrolls only when the model's TopIndex changed since the last Refresh, so the user's own
  // scrolling is not undone by every refresh.
  if (list_.TopIndex != lastTop_) {
    lastTop_ = list_.TopIndex;
    if (lastTop_ >= 0 && lastTop_ < n) scrollToItem(item(lastTop_));
  }
  setEnabled(list_.Enabled);
  refreshing_ = false;
}

void TFolderListView::Selected() {
  // Ignored during Refresh; a current row that is not selected is not reported either.
  if (refreshing_) return;
  const int row = currentRow();
  // Selecting here clears the other list's selection, even when the model had this row.
  if (row >= 0 && item(row) != nullptr && item(row)->isSelected()) form_.SelectFolderEntry(list_, row);
}

// A hit when x lies left of the icon's right edge plus 6 pixels: with 16-pixel icons and an item
// starting at x 0, any x below 22 counts as the icon.
bool TFolderListView::OnIcon(const QPoint& point, int row) const {
  const QRect rect = visualItemRect(item(row));
  return point.x() < rect.left() + iconSize().width() + 6;
}

// The form changes the state first; then, if the row still exists and a hint callback is set, the
// form's FolderStateHint is shown, and hintShown_ lets the next press or release hide it.
void TFolderListView::StepState(int row, bool forward) {
  form_.StepFolderState(list_, row, forward);
  if (row >= count() || !OnShowHint) return;
  const QRect rect = visualItemRect(item(row));
  // Right of the icon, clear of the pointer.
  const QPoint at = viewport()->mapToGlobal(QPoint(rect.left() + iconSize().width() + 32, rect.top()));
  OnShowHint(at, FromCatalogue(form_.FolderStateHint));
  hintShown_ = true;
}

void TFolderListView::HideHint() {
  if (!hintShown_) return;
  hintShown_ = false;
  if (OnHideHint) OnHideHint();
}

void TFolderListView::mousePressEvent(QMouseEvent* event) {
  HideHint();
  const QPoint point = event->position().toPoint();
  QListWidgetItem* under = itemAt(point);
  const int row = under != nullptr ? this->row(under) : -1;
  // The base handler runs first, so the row is selected before a state step or a drag start is
  // recorded.
  QListWidget::mousePressEvent(event);
  // Cleared on every press and set again below only for a left or right press on a row's text.
  pressRow_ = -1;
  if (row < 0) return;
  const Qt::MouseButton button = event->button();
  if (button != Qt::LeftButton && button != Qt::RightButton) return;
  if (OnIcon(point, row)) {
    StepState(row, button == Qt::RightButton);
    return;
  }
  pressPoint_ = point;
  pressRow_ = row;
  pressButton_ = button;
}

void TFolderListView::mouseReleaseEvent(QMouseEvent* event) {
  HideHint();
  pressRow_ = -1;
  QListWidget::mouseReleaseEvent(event);
}

void TFolderListView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  // A drag starts only while the button of the press is still held and the pointer has moved at
  // least the platform's drag distance; pressRow_ is cleared first so one press cannot start a
  // second drag.
  if (pressRow_ >= 0 && (event->buttons() & pressButton_) != 0 &&
      (point - pressPoint_).manhattanLength() >= QApplication::startDragDistance()) {
    const int row = pressRow_;
    pressRow_ = -1;
    StartDrag(row);
    return;
  }
  QListWidget::mouseMoveEvent(event);
}

void TFolderListView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  QListWidgetItem* under = itemAt(point);
  if (under == nullptr) {
    // A left double-click on empty space goes to the form; other buttons there do nothing.
    if (event->button() == Qt::LeftButton) form_.FolderListEmptyDblClick(list_);
    return;
  }
  // A quick second click on the icon steps once more.
  const int row = this->row(under);
  if ((event->button() == Qt::LeftButton || event->button() == Qt::RightButton) && OnIcon(point, row)) {
    StepState(row, event->button() == Qt::RightButton);
    return;
  }
  QListWidget::mouseDoubleClickEvent(event);
}

void TFolderListView::keyPressEvent(QKeyEvent* event) {
  // Plain means none of Ctrl, Alt or Shift is held.
  const bool plain = (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)) == 0;
  if (plain && event->key() == Qt::Key_Space) {
    // Auto-repeat is ignored, so holding space steps once; space steps forward, as a right click
    // on the icon does.
    if (!event->isAutoRepeat() && currentRow() >= 0) StepState(currentRow(), true);
    return;
  }
  if (plain && event->key() == Qt::Key_Delete) {
    // Delete is passed to the form's ButtonRemoveFoClick.
    form_.ButtonRemoveFoClick();
    return;
  }
  QListWidget::keyPressEvent(event);
}

void TFolderListView::keyReleaseEvent(QKeyEvent* event) {
  // The hint is hidden on the real key release, not on repeat events.
  if (!event->isAutoRepeat()) HideHint();
  QListWidget::keyReleaseEvent(event);
}

void TFolderListView::StartDrag(int row) {
  if (row < 0 || row >= list_.Count()) return;
  // The entry is copied by value, so its data stays usable while exec runs a nested event loop in
  // which a drop may change the list.
  const TFolderEntry entry = list_.Items[static_cast<size_t>(row)];
  auto* drag = new QDrag(this);
  drag->setMimeData(FolderEntryMimeData(entry.Text, entry.State));
  drag->setPixmap(FolderStateIcon(entry.State).pixmap(16, 16));
  // dragRow_ is set only while exec runs, so a drop on a list of this window can read the source
  // row through DragRow.
  dragRow_ = row;
  // Other programs may copy or link the folder, never move it: the entry only names it.
  // Our own lists move the entry themselves.
  drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
  dragRow_ = -1;
}

// Our own format is accepted without decoding; otherwise one local path that the form would take
// is enough.
bool TFolderListView::CanAccept(const QMimeData* data) {
  if (data == nullptr) return false;
  if (data->hasFormat(MimeType())) return true;
  const QStringList paths = LocalPaths(data);
  for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
    if (TForm1::CanAcceptDroppedPath(ToUtf8(*it))) return true;
  }
  return false;
}

int TFolderListView::InsertIndexAt(const QPoint& point) const {
  QListWidgetItem* under = itemAt(point);
  if (under == nullptr) return -1;
  const QRect rect = visualItemRect(under);
  const int row = this->row(under);
  // The upper half of a row inserts before it, the lower half after it: for row 2 at top 40 and
  // height 20, y 49 gives 2 and y 50 gives 3. Below the last row no item is hit, and -1 stands for
  // the end.
  return point.y() < rect.top() + rect.height() / 2 ? row : row + 1;
}

Qt::DropAction TFolderListView::Drop(const QMimeData* data, int position, Qt::KeyboardModifiers keys,
                                     bool rightButton, TFolderListView* source, int sourceRow) {
  if (data == nullptr) return Qt::IgnoreAction;
  // A position past the list's end becomes kAtEnd.
  if (position > list_.Count()) position = kAtEnd;
  if (data->hasFormat(MimeType())) {
    const QByteArray block = data->data(MimeType());
    const auto entries = DecodeDirListEntries(std::string_view(block.constData(), static_cast<size_t>(block.size())));
    // Entry data that cannot be decoded, or holds no entries, is not taken.
    if (!entries || entries->empty()) return Qt::IgnoreAction;
    // A move needs the source view to belong to the same form and its row to still exist; entries
    // from anywhere else are inserted as copies.
    const bool fromHere =
        source != nullptr && &source->form_ == &form_ && sourceRow >= 0 && sourceRow < source->list_.Count();
    if (fromHere && MovesEntry(keys, rightButton, true)) {
      form_.MoveDroppedFolderEntry(source->list_, sourceRow, list_, position, rightButton);
      return Qt::MoveAction;
    }
    form_.InsertDroppedEntries(list_, *entries, position, rightButton);
    return Qt::CopyAction;
  }
  const QStringList paths = LocalPaths(data);
  if (paths.isEmpty()) return Qt::IgnoreAction;
  // The right button or Alt adds the paths with dmExclude, otherwise with dmAdd.
  const int mode = rightButton || (keys & Qt::AltModifier) != 0 ? dmExclude : dmAdd;
  bool added = false;
  TFormChangeBatch batch(form_.Notifier(), fcFolders);
  // Either way the paths keep their order in the list.
  if (position < 0) {
    for (const QString& path : paths) added = form_.AddDroppedPath(list_, ToUtf8(path), kAtEnd, mode) || added;
  } else {
    // Inserting each path at the same position in reverse order keeps the dropped order: A, B
    // dropped at 3 puts B at 3 and then A at 3, so A ends up before B.
    for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
      added = form_.AddDroppedPath(list_, ToUtf8(*it), position, mode) || added;
    }
  }
  // AddDroppedPath is called before "|| added", so every path is tried; Copy is returned if at
  // least one was added.
  return added ? Qt::CopyAction : Qt::IgnoreAction;
}

// ---------------------------------------------------------------- drop target

namespace {

// What the person sees: a copy for paths of other programs (we never take their files), a
// move for our own entries dragged across.
Qt::DropAction FeedbackAction(const QDropEvent* event) {
  const Qt::DropActions possible = event->possibleActions();
  // Copy is chosen when offered, Link only when Copy is not, otherwise the drop is refused.
  if ((possible & Qt::CopyAction) != 0) return Qt::CopyAction;
  return (possible & Qt::LinkAction) != 0 ? Qt::LinkAction : Qt::IgnoreAction;
}

}  // namespace

void TFolderListView::dragEnterEvent(QDragEnterEvent* event) {
  // Decided once on entry and kept in accepting_ for the move events; a disabled list refuses
  // everything.
  accepting_ = list_.Enabled && CanAccept(event->mimeData());
  // The right button is noted now because the buttons may be released by the time of the drop.
  rightDrag_ = (event->buttons() & Qt::RightButton) != 0;
  const Qt::DropAction action = FeedbackAction(event);
  if (!accepting_ || action == Qt::IgnoreAction) {
    accepting_ = false;
    event->ignore();
    return;
  }
  UpdateMark(event->position().toPoint());
  event->setDropAction(action);
  event->accept();
}

void TFolderListView::dragMoveEvent(QDragMoveEvent* event) {
  if (!accepting_) {
    event->ignore();
    return;
  }
  UpdateMark(event->position().toPoint());
  event->setDropAction(FeedbackAction(event));
  event->accept();
}

void TFolderListView::dragLeaveEvent(QDragLeaveEvent* event) {
  ClearMark();
  accepting_ = false;
  event->accept();
}

void TFolderListView::dropEvent(QDropEvent* event) {
  const QPoint point = event->position().toPoint();
  const int position = InsertIndexAt(point);
  ClearMark();
  // The drop is taken if enter accepted it or its data still qualifies.
  if (!accepting_ && !CanAccept(event->mimeData())) {
    event->ignore();
    return;
  }
  accepting_ = false;
  // Only a TFolderListView source counts as internal, and its DragRow gives the row being dragged.
  auto* internal = qobject_cast<TFolderListView*>(event->source());
  const bool right = rightDrag_ || (event->buttons() & Qt::RightButton) != 0;
  const Qt::DropAction done =
      Drop(event->mimeData(), position, event->modifiers(), right, internal, internal != nullptr ? internal->DragRow() : -1);
  if (done == Qt::IgnoreAction) {
    event->ignore();
    return;
  }
  // The source is never told to move: our own lists moved the entry already.
  event->setDropAction(FeedbackAction(event));
  event->accept();
}

void TFolderListView::UpdateMark(const QPoint& point) {
  const int index = InsertIndexAt(point);
  const bool shown = index >= 0;
  // Repaints only when the insertion index or its visibility changed; auto-scroll is updated on
  // every move.
  if (index != insertIndex_ || shown != markShown_) {
    insertIndex_ = index;
    markShown_ = shown;
    viewport()->update();
  }
  UpdateAutoScroll(point);
}

void TFolderListView::ClearMark() {
  scrollTimer_.stop();
  scrollDirection_ = 0;
  if (markShown_) viewport()->update();
  markShown_ = false;
  insertIndex_ = -1;
}

void TFolderListView::UpdateAutoScroll(const QPoint& point) {
  QScrollBar* bar = verticalScrollBar();
  // The edge zones are as tall as the style's scroll bar width; scrolling runs only while there is
  // more to scroll that way, and stops once the pointer leaves the zones.
  const int margin = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  int direction = 0;
  if (bar->maximum() > bar->minimum() && viewport()->rect().contains(point)) {
    if (point.y() < margin && bar->value() > bar->minimum()) direction = -1;
    if (point.y() >= viewport()->height() - margin && bar->value() < bar->maximum()) direction = 1;
  }
  scrollDirection_ = direction;
  if (direction == 0) {
    scrollTimer_.stop();
  } else if (!scrollTimer_.isActive()) {
    scrollTimer_.start();
  }
}

void TFolderListView::AutoScrollTick() {
  QScrollBar* bar = verticalScrollBar();
  if (scrollDirection_ == 0) {
    scrollTimer_.stop();
    return;
  }
  // One single step per tick, with a repaint so the insertion line follows; the timer stops at
  // either end.
  bar->setValue(bar->value() + scrollDirection_ * bar->singleStep());
  viewport()->update();
  if (bar->value() <= bar->minimum() || bar->value() >= bar->maximum()) scrollTimer_.stop();
}

void TFolderListView::paintEvent(QPaintEvent* event) {
  QListWidget::paintEvent(event);
  // The line is drawn over the items, and nothing is drawn for an empty list.
  if (!markShown_ || count() == 0) return;
  int y = 0;
  // The line goes at the top of the target row, or, when dropping at the end, just above the
  // bottom of the last row.
  if (insertIndex_ < count()) {
    y = visualItemRect(item(insertIndex_)).top();
  } else {
    y = visualItemRect(item(count() - 1)).bottom() - 1;
  }
  QPainter painter(viewport());
  painter.fillRect(QRect(0, y, viewport()->width(), 2), QBrush(palette().color(QPalette::Text), Qt::Dense4Pattern));
}

}  // namespace tw
