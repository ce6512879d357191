/*
 * Shows the result list's model in a row-selecting table and serves as the list's TResultView.
 * Each structural notice from the list goes to the model's matching Begin/End call, and the view's
 * own selection changes are copied back into the entries' flags by NoteSelectionChange. Two guards
 * keep that copy one-way: syncing_ is set while the list itself selects rows, and restructuring_
 * counts open remove, reorder and reset notices, during which Qt's selection model shifts rows on
 * its own. Column widths follow the font on each resize until the person sizes one or a stored
 * layout is applied. Drags out read file names from the list's entries under its lock, and drops
 * in hand their paths to the window.
 */
#include "qt/result_table_view.h"

#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QUrl>

#include "qt/qt_texts.h"
#include "qt/result_item_model.h"
#include "ui/result_rows.h"

namespace tw {

namespace {

// Starting widths by logical column, set in the constructor; SetColumnLayout or FitColumns replace
// them later.
constexpr int kDesignWidths[] = {138, 138, 66, 84, 76};

}  // namespace

// list_ is taken from the model here and kept apart from it, so the destructor can still reach the
// list.
TResultTableView::TResultTableView(TResultItemModel& model, QWidget* parent) : QTableView(parent), model_(model), list_(model.List()) {
  setObjectName("ListView1");
  setModel(&model_);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The view never opens an editor from clicks or keys by itself.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Per-item scrolling makes the vertical scroll bar count rows, which ScrollBy and the Scroll
  // Lock keys rely on.
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setShowGrid(false);
  setWordWrap(false);
  setTextElideMode(Qt::ElideRight);
  setCornerButtonEnabled(false);
  setAlternatingRowColors(false);  // groups are shaded by the model, not row by row
  setContextMenuPolicy(Qt::CustomContextMenu);
  setTabKeyNavigation(false);
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDefaultDropAction(Qt::CopyAction);

  // Uniform rows: the view never measures them one by one.
  QHeaderView* rows = verticalHeader();
  rows->setVisible(false);
  rows->setSectionResizeMode(QHeaderView::Fixed);
  // One text line plus 4 pixels; RowsPerPage divides the viewport by this same default size.
  rows->setDefaultSectionSize(fontMetrics().height() + 4);
  rows->setMinimumSectionSize(fontMetrics().height() + 2);

  QHeaderView* columns = horizontalHeader();
  columns->setSectionsMovable(true);
  columns->setSectionResizeMode(QHeaderView::Interactive);
  columns->setStretchLastSection(false);
  columns->setHighlightSections(false);
  columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Set before the sectionResized connection below, so these starting widths do not mark the
  // columns as sized by the person.
  for (int c = 0; c < 5; ++c) setColumnWidth(c, kDesignWidths[c]);
  columns->setMinimumSectionSize(10);
  connect(columns, &QHeaderView::sectionResized, this, [this] {
    // Any resize that FitColumns did not make counts as the person's and ends all later fitting.
    if (!fitting_) userSized_ = true;
  });

  model_.SetColumnWidth([this](int column) { return columnWidth(column); });
  // The metrics are copied into the measure, so it keeps the view's font as it was at
  // construction.
  const QFontMetrics metrics = fontMetrics();
  TTextMeasure measure;
  measure.Width = [metrics](std::string_view text) {
    return metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  };
  model_.SetTextMeasure(measure);

  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this](const QItemSelection& selected, const QItemSelection& deselected) {
            NoteSelectionChange(selected, deselected);
          });
  connect(this, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
    if (OnRowActivated && index.isValid()) OnRowActivated(index.row());
  });
  // From here on the list's notices arrive at the overrides below.
  list_.SetView(this);
}

TResultTableView::~TResultTableView() {
  // The view unregisters only if it is still the list's view, so a view set later is not dropped.
  if (list_.View() == this) list_.SetView(nullptr);
}

// order[place] names the logical column shown at that place; moving in place order settles one
// place per step. For example, order {2,0,1,3,4} moves column 2 from place 2 to place 0, and the
// rest already stand in order. Widths are raised to at least 10 pixels, the header's minimum.
void TResultTableView::SetColumnLayout(const std::array<uint8_t, 5>& order, const std::array<uint16_t, 5>& widths) {
  // This is set first because a width equal to the current one emits no sectionResized, and later
  // resizes must still leave the stored widths alone.
  userSized_ = true;
  QHeaderView* header = horizontalHeader();
  for (int place = 0; place < 5; ++place) {
    const int column = order[static_cast<size_t>(place)];
    if (column < 0 || column >= 5) continue;
    header->moveSection(header->visualIndex(column), place);
  }
  for (int column = 0; column < 5; ++column) setColumnWidth(column, std::max<int>(widths[static_cast<size_t>(column)], 10));
}

// The inverse of SetColumnLayout: the logical column at each visual place, then the width of each
// logical column.
void TResultTableView::GetColumnLayout(std::array<uint8_t, 5>& order, std::array<uint16_t, 5>& widths) const {
  const QHeaderView* header = horizontalHeader();
  for (int place = 0; place < 5; ++place) order[static_cast<size_t>(place)] = static_cast<uint8_t>(header->logicalIndex(place));
  for (int column = 0; column < 5; ++column) widths[static_cast<size_t>(column)] = static_cast<uint16_t>(columnWidth(column));
}

void TResultTableView::SetEmptyHint(bool show) {
  if (show == emptyHint_) return;
  emptyHint_ = show;
  viewport()->update();
}

void TResultTableView::NoteSelectionChange(const QItemSelection& selected, const QItemSelection& deselected) {
  if (syncing_ || restructuring_ > 0) return;
  TResultList& list = model_.List();
  if (list.Sorting()) return;
  // Rows past either the count Qt was told or the list's own count are skipped, so a range Qt
  // still holds never names an entry the list lacks.
  const int count = std::min(model_.ShownRows(), list.Count());
  auto note = [&](const QItemSelection& ranges, bool on) {
    for (const QItemSelectionRange& range : ranges) {
      // A range from row 0 through count-1 becomes one note for row -1, the same "all rows" that
      // SetRowSelected takes. For example, selecting all of 500 rows gives NoteSelection(-1, true)
      // rather than 500 calls.
      if (range.top() == 0 && range.bottom() >= count - 1 && count > 0) {
        list.NoteSelection(-1, on);
        continue;
      }
      for (int row = range.top(); row <= range.bottom() && row < count; ++row) list.NoteSelection(row, on);
    }
  };
  // Both passes run under a single lock of the list, deselections first.
  list.Lock();
  note(deselected, false);
  note(selected, true);
  list.Unlock();
}

void TResultTableView::RowsAboutToBeInserted(int first, int last) { model_.BeginInsert(first, last); }

void TResultTableView::RowsInserted(int first, int last) { model_.EndInsert(first, last); }

void TResultTableView::RowsAboutToBeRemoved(int first, int last) {
  // This is raised before the model's begin call and lowered only after its end call, so that
  // every selection report Qt makes while dropping rows is ignored.
  ++restructuring_;
  model_.BeginRemove(first, last);
}

void TResultTableView::RowsRemoved(int first, int last) {
  model_.EndRemove(first, last);
  --restructuring_;
}

void TResultTableView::RowsAboutToBeReordered() {
  // Qt moves selected rows along with their persistent indexes during the reorder; those reports
  // stay out of the entries.
  ++restructuring_;
  model_.BeginReorder();
}

void TResultTableView::RowsReordered() {
  model_.EndReorder();
  --restructuring_;
}

void TResultTableView::ModelAboutToBeReset() {
  // A reset clears Qt's selection; that deselection must not clear the entries' flags.
  ++restructuring_;
  model_.BeginReset();
}

void TResultTableView::ModelReset() {
  model_.EndReset();
  --restructuring_;
}

void TResultTableView::RowsChanged(int first, int last) { model_.RowsChanged(first, last); }

void TResultTableView::SetRowSelected(int row, bool selected) {
  const auto flags = (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                     QItemSelectionModel::Rows;
  // While this is set, NoteSelectionChange ignores the change, so the list's own request does not
  // come back to it.
  syncing_ = true;
  // Row -1 means all rows: selecting spans rows 0 through ShownRows-1, and deselecting clears the
  // whole selection. Selecting all with no rows shown does nothing.
  if (row < 0) {
    if (selected && model_.ShownRows() > 0) {
      selectionModel()->select(QItemSelection(model_.index(0, 0), model_.index(model_.ShownRows() - 1, 0)), flags);
    } else if (!selected) {
      selectionModel()->clearSelection();
    }
  } else if (row < model_.ShownRows()) {
    selectionModel()->select(model_.index(row, 0), flags);
  }
  syncing_ = false;
}

int TResultTableView::FocusedRow() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.row() : -1;
}

// NoUpdate moves the current row without touching the selection; an out-of-range row clears the
// current index.
void TResultTableView::SetFocusedRow(int row) {
  if (row < 0 || row >= model_.ShownRows()) {
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    return;
  }
  selectionModel()->setCurrentIndex(model_.index(row, 0), QItemSelectionModel::NoUpdate);
}

void TResultTableView::MakeRowVisible(int row) {
  if (row >= 0 && row < model_.ShownRows()) scrollTo(model_.index(row, 0));
}

int TResultTableView::TopRow() const {
  // rowAt gives -1 when no row lies under the top edge, for example in an empty list, and that is
  // reported as row 0.
  const int row = rowAt(0);
  return row < 0 ? 0 : row;
}

int TResultTableView::RowsPerPage() const {
  // With a 300-pixel viewport and 20-pixel rows this gives 15; it is never below 1.
  const int height = verticalHeader()->defaultSectionSize();
  return height > 0 ? std::max(1, viewport()->height() / height) : 1;
}

void TResultTableView::ScrollBy(int rows) {
  // Because scrolling is per item, ScrollBy(-1) moves one row up; the scroll bar clamps the value
  // to its range.
  verticalScrollBar()->setValue(verticalScrollBar()->value() + rows);
}

void TResultTableView::BeginUpdate() {
  // Calls nest: only the outermost pair switches painting off and on, and an unmatched EndUpdate
  // at depth 0 is ignored.
  if (updateDepth_++ == 0) setUpdatesEnabled(false);
}

void TResultTableView::EndUpdate() {
  if (updateDepth_ == 0) return;
  if (--updateDepth_ == 0) setUpdatesEnabled(true);
}

void TResultTableView::keyPressEvent(QKeyEvent* event) {
  // The key is consumed, so neither the window's handler nor Qt sees it.
  if (event->key() == Qt::Key_ScrollLock) {
    scrollLock_ = !scrollLock_;
    event->accept();
    return;
  }
  // A key the rename editor passed on (Return, which ends the editing) is not the list's.
  if (state() == QAbstractItemView::EditingState) {
    QTableView::keyPressEvent(event);
    return;
  }
  // The keypad's 5 without Num Lock acts as Up.
  const bool keypad5 = event->key() == Qt::Key_Clear && (event->modifiers() & Qt::KeypadModifier) != 0;
  // The keypad's 5 never reaches the window's handler. Every other key is offered to OnKey first
  // and goes no further when OnKey takes it.
  if (!keypad5 && OnKey && OnKey(event)) {
    event->accept();
    return;
  }
  const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
  const bool up = keypad5 || event->key() == Qt::Key_Up;
  // With Scroll Lock on, plain Up or Down also scroll the view by one row, then still move the
  // current row below.
  if ((up || event->key() == Qt::Key_Down) && mods == Qt::NoModifier && scrollLock_) ScrollBy(up ? -1 : 1);
  if (keypad5) {
    // The modifiers are kept without the keypad flag, so Shift with keypad 5 extends the selection
    // the way Shift+Up does.
    QKeyEvent asUp(QEvent::KeyPress, Qt::Key_Up, event->modifiers() & ~Qt::KeypadModifier);
    QTableView::keyPressEvent(&asUp);
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

bool TResultTableView::OnBookMark(const QPoint& position, int row) const {
  // Only rows that cannot be checked show a book mark.
  if (row < 0 || row >= model_.ShownRows() || model_.Rows().CanCheck(row)) return false;
  const QModelIndex index = model_.index(row, rcName);
  const QRect cell = visualRect(index);
  if (!cell.contains(position)) return false;
  // The book mark stands where a check box would: at the start of the name cell.
  const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
  const int icon = iconSize().isValid() ? iconSize().width() : style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
  // With a focus-frame margin metric of 1 (margin 2) and a 16-pixel icon, a hit lies left of
  // cell.left() + 22.
  return position.x() < cell.left() + 2 * margin + icon + 2;
}

void TResultTableView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    const QPoint position = event->position().toPoint();
    const int row = rowAt(position.y());
    // The click is not passed on to Qt, so it neither selects the row nor starts a drag.
    if (OnBookMark(position, row) && OnBookMarkClick) {
      OnBookMarkClick(row);
      event->accept();
      return;
    }
  }
  QTableView::mousePressEvent(event);
}

TRowDrag TResultTableView::BuildDrag(bool ctrlHeld) const {
  TRowDrag drag;
  drag.Plan = model_.Rows().PlanDrag(ctrlHeld);
  // Too many rows, or none, leave Data empty; the plan still carries its status key.
  if (drag.Plan.TooMany || drag.Plan.Rows.empty()) return drag;
  QList<QUrl> urls;
  urls.reserve(static_cast<qsizetype>(drag.Plan.Rows.size()));
  {
    TResultList::TLockScope lock(list_);
    for (int row : drag.Plan.Rows) urls.push_back(QUrl::fromLocalFile(FromCatalogue(list_.Item(row)->FullName())));
  }
  drag.Data = std::make_unique<QMimeData>();
  // text/uri-list for file managers; the plain text of the paths for editors and terminals.
  drag.Data->setUrls(urls);
  return drag;
}

void TResultTableView::startDrag(Qt::DropActions) {
  // startDrag gets no event, so Ctrl is read from the keyboard state at the moment the drag
  // starts.
  const bool ctrl = (QApplication::keyboardModifiers() & Qt::ControlModifier) != 0;
  TRowDrag drag = BuildDrag(ctrl);
  // The status is reported even when nothing is dragged, for example when the plan refused too
  // many rows.
  if (drag.Plan.StatusKey >= 0 && OnDragStatus) OnDragStatus(drag.Plan.StatusKey);
  if (!drag.Data) return;
  // Entries rather than row numbers are kept, because rows can shift while the drag's nested event
  // loop runs; OnDragMoved receives these.
  std::vector<const TResultEntry*> entries;
  {
    TResultList::TLockScope lock(list_);
    for (int row : drag.Plan.Rows) entries.push_back(list_.Item(row));
  }
  // Rows left out are not selected while the drag runs, so a move never seems to take them.
  for (int row : drag.Plan.Refused) selectionModel()->select(model_.index(row, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
  // Drops are switched off on both the view and its viewport during its own drag, so rows cannot
  // land back on the list; the earlier setting is restored after.
  const bool accepted = acceptDrops();
  setAcceptDrops(false);
  viewport()->setAcceptDrops(false);
  auto* qdrag = new QDrag(this);
  qdrag->setMimeData(drag.Data.release());
  // exec blocks in a nested event loop until the drop or cancel; a copy is proposed by default.
  const Qt::DropAction done = qdrag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
  setAcceptDrops(accepted);
  viewport()->setAcceptDrops(accepted);
  std::vector<const TResultEntry*> refused;
  {
    TResultList::TLockScope lock(list_);
    for (int row : drag.Plan.Refused) refused.push_back(list_.Item(row));
  }
  for (const TResultEntry* entry : refused) {
    // A refused entry that IndexOf no longer finds (row -1) is not reselected.
    const int row = list_.IndexOf(entry);
    if (row >= 0) selectionModel()->select(model_.index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  // Both a move made by the drop target and one reported as a target move count as moved.
  if ((done == Qt::MoveAction || done == Qt::TargetMoveAction) && OnDragMoved) OnDragMoved(entries);
  if (OnDragEnded) OnDragEnded();
}

void TResultTableView::paintEvent(QPaintEvent* event) {
  if (!emptyHint_ || model_.ShownRows() > 0) {
    QTableView::paintEvent(event);
    return;
  }
  QPainter painter(viewport());
  const QRect area = viewport()->rect();
  // The margin is 8 pixels, or an eighth of the width below 64 pixels: a 40-pixel viewport gives
  // 5.
  const int margin = area.width() < 64 ? area.width() / 8 : 8;
  painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
  painter.drawText(area.adjusted(margin, 0, -margin, 0), Qt::AlignCenter | Qt::TextWordWrap,
                   FromCatalogue(TResultRows::EmptyListHint()));
}

void TResultTableView::mouseDoubleClickEvent(QMouseEvent* event) {
  // On the empty hint, the double-click goes to the window only and not to Qt.
  if (emptyHint_ && model_.ShownRows() == 0) {
    if (OnEmptyDoubleClick) OnEmptyDoubleClick();
    return;
  }
  QTableView::mouseDoubleClickEvent(event);
}

void TResultTableView::FitColumns() {
  // Nothing is fitted while the viewport has no width, as before the first layout.
  if (userSized_ || viewport()->width() <= 0) return;
  // This makes the sectionResized handler ignore the setColumnWidth calls below.
  fitting_ = true;
  const QFontMetrics metrics = fontMetrics();
  // A cell keeps a focus-frame margin and a pixel on each side of its text.
  const int padding = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 6;
  auto fit = [&](int column, const QString& sample) {
    // No column ends up narrower than its caption plus the header margins.
    const int header = metrics.horizontalAdvance(model_.headerData(column, Qt::Horizontal).toString()) +
                       2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this) + 4;
    setColumnWidth(column, std::max(metrics.horizontalAdvance(sample) + padding, header));
  };
  fit(rcSize, "1023 MB");
  // A date late in a month and a day, in the locale's format, with seconds when shown.
  fit(rcDate, FromCatalogue(DateText(133444799990000000ULL, model_.Rows().Options().ShowSeconds)));
  // Eight wide letters, the width of a CRC32 written in hex.
  fit(rcCrc, "DDDDDDDD");
  // The vertical scroll bar is counted in from the start, so that it never pushes the last
  // column out of sight once the rows fill the view.
  const int bar = verticalScrollBar()->isVisible() ? 0 : style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const int rest = viewport()->width() - bar - columnWidth(rcSize) - columnWidth(rcDate) - columnWidth(rcCrc);
  // Name and path share alike, as the design has them, until names have room enough; then
  // the longer folders take the extra width.
  const int share = std::max(std::min(rest / 2, std::max(rest / 3, 200)), 60);
  setColumnWidth(rcName, share);
  // Path takes the remainder but keeps at least 60, so the columns can run past the viewport when
  // little is left.
  setColumnWidth(rcPath, std::max(rest - share, 60));
  fitting_ = false;
}

void TResultTableView::dragEnterEvent(QDragEnterEvent* event) {
  // Only data carrying URLs is accepted.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TResultTableView::dragMoveEvent(QDragMoveEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TResultTableView::dropEvent(QDropEvent* event) {
  QStringList paths;
  // A URL that is not a local file is passed on as its text rather than dropped.
  for (const QUrl& url : event->mimeData()->urls()) paths << (url.isLocalFile() ? url.toLocalFile() : url.toString());
  event->acceptProposedAction();
  if (OnDropFiles) OnDropFiles(paths);
}

void TResultTableView::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  FitColumns();
  // The hint's centred, wrapped text depends on the width, so it is repainted.
  if (emptyHint_) viewport()->update();
}

}  // namespace tw
