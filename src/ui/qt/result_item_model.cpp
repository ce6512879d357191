/*
 * Presents the result list as a five-column Qt table, reading every cell through a row formatter
 * built over the same list. shown_ is the row count the view has been told of. SyncRowCount,
 * ResetRows, RowsChanged and RowsReordered move it and send the matching Qt notices, and data,
 * setData and flags refuse any row at or past it. Check marks and renames made in the view go to
 * the list or to the OnRename and OnChecksChanged handlers. Row colours come from brushes that are
 * rebuilt whenever the display options change.
 */
#include "ui/qt/result_item_model.h"

#include <QApplication>
#include <QStyle>

#include "ui/qt/qt_texts.h"

namespace tw {

namespace {

constexpr int kColumnCount = 5;

// Red sits in the low byte: 0x0000FF gives red 255, green 0 and blue 0.
QColor ColourOf(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

const char* const kColumnCaptions[kColumnCount] = {"文件名", "路径", "大小", "日期", "CRC32"};

}  // namespace

TResultItemModel::TResultItemModel(TResultList& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list), rows_(list) {
  bookMark_ = QApplication::style()->standardIcon(QStyle::SP_FileDialogInfoView);
  // The captions start from these built-in texts until SetColumnCaptions supplies catalogue ones.
  for (size_t c = 0; c < captions_.size(); ++c) captions_[c] = QString::fromUtf8(kColumnCaptions[c]);
  MakeBrushes();
}

void TResultItemModel::MakeBrushes() {
  // One background brush and one text brush are kept per colour class, so data only hands out a
  // brush that already exists.
  for (int c = ccLight; c <= ccDarkChecked; ++c) {
    const TRowColours colours = rows_.ClassColours(c);
    backgrounds_[static_cast<size_t>(c)] = QBrush(ColourOf(colours.Background));
    foregrounds_[static_cast<size_t>(c)] = QBrush(ColourOf(colours.Text));
  }
}

void TResultItemModel::SetDisplay(const TRowDisplayOptions& options, const TSystemColours& system) {
  rows_.SetOptions(options);
  rows_.SetSystemColours(system);
  MakeBrushes();
  // Options can change every cell's text and colour, so all shown cells are marked as changed.
  if (shown_ > 0) emit dataChanged(index(0, 0), index(shown_ - 1, kColumnCount - 1));
}

void TResultItemModel::SyncRowCount(int count) {
  if (count == shown_) return;
  if (count < shown_) {
    // The list tells of a clear before it frees its entries: no row is read from now on.
    beginResetModel();
    shown_ = count;
    endResetModel();
    return;
  }
  // Growth announces only the new tail: with 10 rows shown and a count of 14, rows 10 to 13 are
  // inserted.
  beginInsertRows(QModelIndex(), shown_, count - 1);
  shown_ = count;
  endInsertRows();
}

void TResultItemModel::ResetRows() {
  beginResetModel();
  shown_ = list_.Count();
  endResetModel();
}

void TResultItemModel::ChecksChanged() {
  if (shown_ > 0) {
    emit dataChanged(index(0, 0), index(shown_ - 1, kColumnCount - 1),
                     {Qt::CheckStateRole, Qt::BackgroundRole, Qt::ForegroundRole});
  }
}

void TResultItemModel::RowsChanged(int first, int last) {
  // The range is clipped to the shown rows. With 20 rows shown, first -3 and last 50 become 0 to
  // 19; a range lying wholly outside sends nothing.
  first = std::max(first, 0);
  last = std::min(last, shown_ - 1);
  if (first > last) return;
  emit dataChanged(index(first, 0), index(last, kColumnCount - 1));
}

void TResultItemModel::RowsReordered() {
  // A reorder that also changed the count cannot be a plain layout change, so the model is reset
  // instead.
  if (shown_ != list_.Count()) {
    ResetRows();
    return;
  }
  emit layoutAboutToBeChanged();
  emit layoutChanged();
}

void TResultItemModel::SetColumnCaptions(const std::array<std::string, 5>& captions) {
  for (size_t c = 0; c < captions.size(); ++c) captions_[c] = FromCatalogue(captions[c]);
  emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
}

int TResultItemModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shown_; }

int TResultItemModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant TResultItemModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= shown_) return {};
  const int row = index.row();
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole: {
      // A shortened path depends on the column's current width, which comes from columnWidth_ and
      // is measured with measure_. Without the width callback the full text is shown.
      if (column == rcPath && rows_.Options().AltPathShortening && columnWidth_) {
        return FromCatalogue(rows_.DisplayText(row, column, columnWidth_(column), measure_));
      }
      return FromCatalogue(rows_.Text(row, column));
    }
    case Qt::EditRole:
      return column == rcName ? FromCatalogue(rows_.EditText(row)) : QVariant();
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(TResultRows::Alignment(column) == TCellAlignment::Right
                                     ? Qt::AlignRight | Qt::AlignVCenter
                                     : Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
      const int image = rows_.StateImage(row);
      // The state image already tells the shade and the check mark; book marks are never checked.
      const int flagsClass = image == siBookLight ? ccLight : image == siBookDark ? ccDark : image;
      if (flagsClass < ccLight || flagsClass > ccDarkChecked) return {};
      return role == Qt::BackgroundRole ? backgrounds_[static_cast<size_t>(flagsClass)]
                                        : foregrounds_[static_cast<size_t>(flagsClass)];
    }
    case Qt::CheckStateRole:
      if (column != rcName) return {};
      switch (rows_.CheckState(row)) {
        case TRowCheck::Checked:
          return Qt::Checked;
        case TRowCheck::Unchecked:
          return Qt::Unchecked;
        case TRowCheck::NotCheckable:
          return {};
      }
      return {};
    case Qt::DecorationRole:
      if (column == rcName && rows_.CheckState(row) == TRowCheck::NotCheckable) return bookMark_;
      return {};
    case Qt::ToolTipRole:
      if (column == rcPath) return FromCatalogue(rows_.Text(row, column));
      if (column == rcName && rows_.CheckState(row) == TRowCheck::NotCheckable) {
        return FromCatalogue(TResultRows::CannotCheckHint());
      }
      return {};
    default:
      return {};
  }
}

bool TResultItemModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.row() >= shown_) return false;
  const int row = index.row();
  if (role == Qt::EditRole && index.column() == rcName) {
    if (OnRename) OnRename(row, ToUtf8(value.toString()));
    // The row is refreshed whatever OnRename did, and the edit is always reported as accepted.
    emit dataChanged(this->index(row, 0), this->index(row, kColumnCount - 1));
    return true;
  }
  if (role != Qt::CheckStateRole) return false;
  // A row the formatter cannot check refuses every check state.
  if (!rows_.CanCheck(row)) return false;
  // Qt 6's delegates send the state as an int.
  if (value.toInt() == Qt::Checked) {
    list_.Check(row);
  } else {
    // Any state other than Checked, partially checked included, unchecks the row.
    list_.Uncheck(row);
  }
  emit dataChanged(this->index(row, 0), this->index(row, kColumnCount - 1));
  // The handler runs only after the list has changed and the row's notice has gone out.
  if (OnChecksChanged) OnChecksChanged();
  return true;
}

Qt::ItemFlags TResultItemModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  // Check boxes and editing are offered only on the name column, only for shown rows, and only
  // where the formatter allows them.
  if (index.column() == rcName && index.row() < shown_ && rows_.CanCheck(index.row())) {
    flags |= Qt::ItemIsUserCheckable;
  }
  if (index.column() == rcName && index.row() < shown_ && rows_.CanEdit(index.row())) flags |= Qt::ItemIsEditable;
  return flags;
}

QVariant TResultItemModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount) return {};
  if (role == Qt::DisplayRole) return captions_[static_cast<size_t>(section)];
  if (role == Qt::TextAlignmentRole) {
    // Only the size header is right-aligned; the alignment of cells comes from
    // TResultRows::Alignment instead.
    return QVariant::fromValue(section == rcSize ? Qt::AlignRight | Qt::AlignVCenter
                                                 : Qt::AlignLeft | Qt::AlignVCenter);
  }
  return {};
}

}  // namespace tw
