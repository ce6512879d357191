/*
 * Shows the global TTwLog's lines live in a dialog list. TScanLogModel keeps shown_, the count of
 * lines Qt has been told about; when the log's observer fires, possibly on another thread, it
 * queues Catch on the GUI thread, which announces the lines added since. Rows read their text and
 * icon straight from the log each time they are drawn, with RowText dropping each line's
 * two-character prefix, and empty rows are drawn as separators. The dialog opens a row's details
 * on a double-click or Space, and saves the whole log to a file chosen through TUserInterface.
 */
#include "qt/scan_log_window.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "messages/message_catalogue.h"
#include "messages/tw_log.h"
#include "platform/user_interface.h"
#include "qt/qt_texts.h"
#include "ui/form_reporter.h"

namespace tw {

namespace {

// A line without its sign and the space after it.
QString RowText(const std::string& line) { return FromCatalogue(line.size() > 2 ? line.substr(2) : std::string()); }

// Separators are drawn as a line through the middle of their row.
class TLogRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // A line of two characters or fewer has empty display text and is drawn as a rule inset 10
  // pixels at each end.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (!index.data(Qt::DisplayRole).toString().isEmpty()) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    const QRect r = option.rect;
    // Saving and restoring the painter keeps the changed pen out of the next row painted.
    painter->save();
    painter->setPen(option.palette.color(QPalette::Mid));
    painter->drawLine(r.left() + 10, r.center().y(), r.right() - 10, r.center().y());
    painter->restore();
  }
};

}  // namespace

TScanLogModel::TScanLogModel(QObject* parent) : QAbstractListModel(parent) {
  // The model starts at the log's current count, so lines already written show from the first
  // paint.
  shown_ = static_cast<int>(TTwLog::Instance().Count());
  // The observer runs on the thread that wrote the line: hand the news to the GUI thread.
  // A call queued for a model already gone is dropped by Qt.
  observer_ = TTwLog::Instance().AddObserver([this](std::size_t) {
    // The count passed in is ignored; Catch reads the count itself, so several queued calls
    // collapse into one and the later ones find nothing new.
    QMetaObject::invokeMethod(this, [this] { Catch(); }, Qt::QueuedConnection);
  });
}

TScanLogModel::~TScanLogModel() { TTwLog::Instance().RemoveObserver(observer_); }

void TScanLogModel::Catch() {
  const int count = static_cast<int>(TTwLog::Instance().Count());
  // Only lines added since the last announcement are announced.
  if (count <= shown_) return;
  // For example, with shown_ 10 and a count of 13, rows 10 to 12 are inserted; shown_ changes
  // between begin and end, so Qt reads 13 afterwards.
  beginInsertRows(QModelIndex(), shown_, count - 1);
  shown_ = count;
  endInsertRows();
}

int TScanLogModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shown_; }

QVariant TScanLogModel::data(const QModelIndex& index, int role) const {
  // Lines the log holds beyond shown_ are not read until Catch has announced them.
  if (!index.isValid() || index.row() >= shown_) return {};
  const auto row = static_cast<std::size_t>(index.row());
  if (role == Qt::DisplayRole) return RowText(TTwLog::Instance().Line(row));
  if (role == Qt::DecorationRole) {
    const TTwLogDetails* details = TTwLog::Instance().Details(row);
    // Separators and lines without details get no icon.
    if (details == nullptr || TTwLog::Instance().Line(row).empty()) return {};
    return IconForClass(details->GetIconClass());
  }
  return {};
}

TFrmScanResults::TFrmScanResults(TUserInterface& ui, QWidget* owner) : QDialog(owner), ui_(ui) {
  setObjectName("FrmScanResults");
  setWindowTitle(CatalogueOr(lblScanLogCpt, "扫描日志"));
  auto* heading = new QLabel(CatalogueOr(lblScanLog, "记录错误信息和扫描结果"), this);
  heading->setObjectName("LblScanLog");
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  auto* hint = new QLabel(CatalogueOr(lblLogDetails, "双击一个条目或者按空格查看详情"), this);
  hint->setObjectName("lblLogDetails");

  // The model is parented to the dialog, so its destructor removes the log observer when the
  // dialog goes.
  model_ = new TScanLogModel(this);
  list_ = new QListView(this);
  list_->setObjectName("LVLog");
  list_->setModel(model_);
  list_->setUniformItemSizes(true);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setItemDelegate(new TLogRowDelegate(list_));
  list_->setIconSize(QSize(16, 16));
  connect(list_, &QListView::doubleClicked, this, [this](const QModelIndex& index) { ShowDetails(index.row()); });
  // Live: the newest line stays in sight while it grows.
  connect(model_, &QAbstractItemModel::rowsInserted, list_, [this] { list_->scrollToBottom(); });

  auto* save = new QPushButton(CatalogueOr(lblBtnSave, "保存..."), this);
  save->setObjectName("BtnSave");
  connect(save, &QPushButton::clicked, this, [this] { Save(); });
  auto* ok = new QPushButton(FromCatalogue(Str(lblOK)), this);
  ok->setObjectName("btnOK");
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(save);
  buttons->addStretch();
  buttons->addWidget(ok);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading);
  layout->addWidget(hint);
  layout->addWidget(list_, 1);
  layout->addLayout(buttons);
  resize(560, 360);
  list_->scrollToBottom();
}

void TFrmScanResults::ShowDetails(int row) {
  // An invalid current index gives row -1, which opens nothing.
  if (row < 0) return;
  const auto index = static_cast<std::size_t>(row);
  const std::string line = TTwLog::Instance().Line(index);
  const TTwLogDetails* details = TTwLog::Instance().Details(index);
  // Separators and lines without details open nothing.
  if (line.empty() || details == nullptr) return;
  details->ShowDetails(ui_, line.size() > 2 ? line.substr(2) : std::string());
}

void TFrmScanResults::Save() {
  TFileDialogOptions options;
  options.title = ToUtf8(CatalogueOr(lblSaveLogCpt, "保存日志文件"));
  // A language gives the filter as one text: description|patterns|description|patterns...
  const QStringList parts = CatalogueOr(lblSaveLogFilter, "文本文件 (*.txt)|*.txt|日志文件 (*.log)|*.log|全部文件 (*.*)|*.*").split('|');
  // Parts are taken in pairs: the three-pair default gives three filters, and an unpaired last
  // part is dropped.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) options.filters.push_back(ToUtf8(parts[i] + "|" + parts[i + 1]));
  std::optional<std::string> path = ui_.SaveFileDialog(options);
  if (!path) return;
  // The dialog's default extension.
  if (path->find('.', path->rfind('/') + 1) == std::string::npos) *path += ".txt";
  TFormReporter reporter;
  // A failure has been told through the reporter; the window stays open either way.
  static_cast<void>(TTwLog::Instance().SaveLog(*path, true, reporter));
}

void TFrmScanResults::keyPressEvent(QKeyEvent* event) {
  // Space shows the current row's details only while the list has focus; any other key keeps the
  // dialog's handling, such as Return for the default OK.
  if (event->key() == Qt::Key_Space && list_->hasFocus()) {
    ShowDetails(list_->currentIndex().row());
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace tw
