#pragma once
// The result list as a flat Qt table: one row per entry in display order, groups told by
// their shading. Every text, colour and check state comes from the row presenter; the
// model only translates to Qt roles and passes the list's notices (which its table view
// receives as the list's TResultView) on as Qt's begin/end signals. It keeps the row count
// Qt was last told, which is what it answers between the halves of a notice.
#include <QAbstractTableModel>
#include <QBrush>
#include <QFont>
#include <QIcon>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ui/result_rows.h"

namespace tw {

class TResultItemModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TResultItemModel(TResultList& list, QObject* parent = nullptr);

  TResultRows& Rows() { return rows_; }
  TResultList& List() { return list_; }
  // Display options and palette changed: brushes are made again, every row repaints.
  void SetDisplay(const TRowDisplayOptions& options, const TSystemColours& system);
  // The width of a column in pixels and the measure of the view's font, for shortened paths.
  void SetColumnWidth(std::function<int(int)> width) { columnWidth_ = std::move(width); }
  void SetTextMeasure(TTextMeasure measure) { measure_ = std::move(measure); }

  // The halves of the list's notices, rows first..last inclusive.
  void BeginInsert(int first, int last);
  void EndInsert(int first, int last);
  void BeginRemove(int first, int last);
  void EndRemove(int first, int last);
  // Persistent indexes (the current row, the tester's, a delegate's) follow their entries.
  void BeginReorder();
  void EndReorder();
  void BeginReset();
  void EndReset();
  void RowsChanged(int first, int last);
  int ShownRows() const { return shown_; }
  // A language file's column captions.
  void SetColumnCaptions(const std::array<std::string, 5>& captions);

  // Called after a check mark was changed through the view (click or key).
  std::function<void()> OnChecksChanged;
  // The in-place editor of a name closed with text; the window renames the file and says
  // whether it took (a failure has been shown to the person then, and the old name stays).
  std::function<bool(int row, const std::string& text)> OnRename;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  void MakeBrushes();
  // A row the view knows and may read now: none while a reset is under way, when the
  // list's entries may already be gone.
  bool Readable(int row) const { return !resetting_ && row >= 0 && row < shown_; }
  // After a change made through the model itself; a list with a view tells it anyway.
  void RowChangedWithoutView(int row);

  TResultList& list_;
  TResultRows rows_;
  int shown_ = 0;
  bool resetting_ = false;
  // Between the halves of a reorder: the persistent indexes and the entries they showed.
  QModelIndexList movingIndexes_;
  std::vector<const TResultEntry*> movingEntries_;
  std::array<QBrush, 4> backgrounds_;
  std::array<QBrush, 4> foregrounds_;
  QIcon bookMark_;
  std::array<QString, 5> captions_;
  std::function<int(int)> columnWidth_;
  TTextMeasure measure_ = CharacterMeasure();
};

}  // namespace tw
