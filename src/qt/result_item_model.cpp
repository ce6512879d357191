#include "qt/result_item_model.h"

#include <QApplication>
#include <QStyle>
#include <algorithm>
#include <unordered_map>

#include "qt/qt_texts.h"

namespace tw {

namespace {

constexpr int kColumnCount = 5;

QColor ColourOf(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

const char* const kColumnCaptions[kColumnCount] = {"文件名", "路径", "大小", "日期", "CRC32"};

}  // namespace

TResultItemModel::TResultItemModel(TResultList& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list), rows_(list), shown_(list.ViewRowCount()) {
  bookMark_ = QApplication::style()->standardIcon(QStyle::SP_FileDialogInfoView);
  for (size_t c = 0; c < captions_.size(); ++c) captions_[c] = QString::fromUtf8(kColumnCaptions[c]);
  MakeBrushes();
}

void TResultItemModel::MakeBrushes() {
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
  if (shown_ > 0 && !resetting_) emit dataChanged(index(0, 0), index(shown_ - 1, kColumnCount - 1));
}

void TResultItemModel::BeginInsert(int first, int last) { beginInsertRows(QModelIndex(), first, last); }

void TResultItemModel::EndInsert(int, int last) {
  // Inserts only append, so the new count is one past the last new row.
  shown_ = last + 1;
  endInsertRows();
}

void TResultItemModel::BeginRemove(int first, int last) { beginRemoveRows(QModelIndex(), first, last); }

void TResultItemModel::EndRemove(int first, int last) {
  shown_ -= last - first + 1;
  endRemoveRows();
}

void TResultItemModel::BeginReorder() {
  // Only rows move: the hint lets the selection model keep whole rows instead of cells.
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // Taken after the signal, so the indexes its receivers made persistent are included.
  movingIndexes_ = persistentIndexList();
  movingEntries_.clear();
  movingEntries_.reserve(static_cast<size_t>(movingIndexes_.size()));
  for (const QModelIndex& index : movingIndexes_) {
    movingEntries_.push_back(Readable(index.row()) ? list_.Item(index.row()) : nullptr);
  }
}

void TResultItemModel::EndReorder() {
  // One walk over the rows finds the new place of every entry an index showed; a million
  // rows with a handful of persistent indexes must not cost a lookup per row and index.
  std::unordered_map<const TResultEntry*, int> rowOf;
  rowOf.reserve(movingEntries_.size());
  for (const TResultEntry* entry : movingEntries_) {
    if (entry != nullptr) rowOf.emplace(entry, -1);
  }
  size_t left = rowOf.size();
  for (int row = 0; row < shown_ && left > 0; ++row) {
    const auto found = rowOf.find(list_.Item(row));
    if (found == rowOf.end() || found->second >= 0) continue;
    found->second = row;
    --left;
  }
  QModelIndexList moved;
  moved.reserve(movingIndexes_.size());
  for (qsizetype i = 0; i < movingIndexes_.size(); ++i) {
    const TResultEntry* entry = movingEntries_[static_cast<size_t>(i)];
    const int row = entry != nullptr ? rowOf[entry] : -1;
    moved.push_back(row >= 0 ? index(row, movingIndexes_[i].column()) : QModelIndex());
  }
  changePersistentIndexList(movingIndexes_, moved);
  movingIndexes_.clear();
  movingEntries_.clear();
  // The shading is recomputed with the order; a layout change repaints every row anyway.
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TResultItemModel::BeginReset() {
  beginResetModel();
  resetting_ = true;
}

void TResultItemModel::EndReset() {
  shown_ = list_.ViewRowCount();
  resetting_ = false;
  endResetModel();
}

void TResultItemModel::RowsChanged(int first, int last) {
  first = std::max(first, 0);
  last = std::min(last, shown_ - 1);
  if (first > last || resetting_) return;
  // Alignment and flags aside, everything a row shows may follow from a changed entry.
  static const QList<int> kRoles = {Qt::DisplayRole,    Qt::EditRole,       Qt::ToolTipRole,
                                    Qt::CheckStateRole, Qt::DecorationRole, Qt::BackgroundRole,
                                    Qt::ForegroundRole};
  emit dataChanged(index(first, 0), index(last, kColumnCount - 1), kRoles);
}

void TResultItemModel::RowChangedWithoutView(int row) {
  if (list_.View() == nullptr) RowsChanged(row, row);
}

void TResultItemModel::SetColumnCaptions(const std::array<std::string, 5>& captions) {
  for (size_t c = 0; c < captions.size(); ++c) captions_[c] = FromCatalogue(captions[c]);
  emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
}

int TResultItemModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shown_; }

int TResultItemModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant TResultItemModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !Readable(index.row())) return {};
  const int row = index.row();
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole: {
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
  if (!index.isValid() || !Readable(index.row())) return false;
  const int row = index.row();
  if (role == Qt::EditRole && index.column() == rcName) {
    // A rename that took tells the list, and the list tells the view. One that did not
    // must not look done to the view: the cell keeps the old name.
    return OnRename && OnRename(row, ToUtf8(value.toString()));
  }
  if (role != Qt::CheckStateRole) return false;
  if (!rows_.CanCheck(row)) return false;
  // Qt 6's delegates send the state as an int.
  if (value.toInt() == Qt::Checked) {
    list_.Check(row);
  } else {
    list_.Uncheck(row);
  }
  RowChangedWithoutView(row);
  if (OnChecksChanged) OnChecksChanged();
  return true;
}

Qt::ItemFlags TResultItemModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // Every row may start a drag; which files go is decided when it starts.
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
  if (index.column() != rcName || !Readable(index.row())) return flags;
  if (rows_.CanCheck(index.row())) flags |= Qt::ItemIsUserCheckable;
  if (rows_.CanEdit(index.row())) flags |= Qt::ItemIsEditable;
  return flags;
}

QVariant TResultItemModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount) return {};
  if (role == Qt::DisplayRole) return captions_[static_cast<size_t>(section)];
  if (role == Qt::TextAlignmentRole) {
    return QVariant::fromValue(section == rcSize ? Qt::AlignRight | Qt::AlignVCenter
                                                 : Qt::AlignLeft | Qt::AlignVCenter);
  }
  return {};
}

}  // namespace tw
