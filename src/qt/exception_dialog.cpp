/*
 * Shows a dialog for an exception report. It has an icon, an intro line, the bold message and a
 * closing request, and the full report sits in a read-only text box that the details button shows
 * or hides. The report's lines are split at newlines into lines_, which feeds both the text box
 * and SaveTo. Copy puts the box text on the clipboard. Save asks for a path through the
 * replaceable AskSavePath, writes the lines atomically and shows a message with the error code on
 * failure. ShowModal opens nothing while a report dialog is already visible.
 */
#include "qt/exception_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "messages/exception_report.h"
#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "platform/file_io.h"
#include "qt/qt_texts.h"

namespace tw {

namespace {

constexpr const char* kMakerMail = "bugs@quillmoor.example";

// Uses the catalogue text when it is non-empty; otherwise builds the built-in sentence around
// kMakerMail.
QString Outro() {
  const std::string& loaded = Str(lblExceptOutro);
  if (!loaded.empty()) return FromCatalogue(loaded);
  return QString::fromUtf8("请保存并发送这个报告到 ") + kMakerMail +
         QString::fromUtf8(" 以帮助我们修正这个问题, 可能包含一些之前如何操作的信息.\n感谢您的帮助!");
}

// "Text (*.txt)|*.txt|All (*.*)|*.*" as the two entries the file dialog takes.
std::vector<std::string> FilterEntries(const std::string& filter) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Splits at every '|': "Text (*.txt)|*.txt|All (*.*)|*.*" gives four parts, and each pair is
  // joined back into "Text (*.txt)|*.txt" and "All (*.*)|*.*". A last part left without a partner
  // is dropped, so an empty filter yields no entries.
  for (size_t bar = filter.find('|'); bar != std::string::npos; bar = filter.find('|', start)) {
    parts.push_back(filter.substr(start, bar - start));
    start = bar + 1;
  }
  parts.push_back(filter.substr(start));
  std::vector<std::string> entries;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) entries.push_back(parts[i] + "|" + parts[i + 1]);
  return entries;
}

}  // namespace

TFrmExceptionDlg::TFrmExceptionDlg(const TExceptionReport& report, QWidget* parent) : QDialog(parent) {
  setObjectName("FrmExceptionDlg");
  // No close box: the report is closed with its OK button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle(CatalogueOr(strError, "错误"));
  for (const std::string& line : report.Lines()) {
    // A stack trace entry holds its own lines.
    for (const QString& part : FromCatalogue(line).split('\n')) lines_ << part;
  }

  auto* icon = new QLabel(this);
  icon->setObjectName("pbIcon");
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
  icon->setAlignment(Qt::AlignTop);
  intro_ = new QLabel(CatalogueOr(lblExceptIntro, "发生了一个未处理的异常. 信息文本:"), this);
  intro_->setObjectName("lblExceptIntro");
  message_ = new QLabel(FromCatalogue(report.MessageLine()), this);
  message_->setObjectName("lblExceptMsg");
  message_->setWordWrap(true);
  // Selectable so the message alone can be copied with the mouse.
  message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont bold = message_->font();
  bold.setBold(true);
  message_->setFont(bold);
  outro_ = new QLabel(Outro(), this);
  outro_->setObjectName("lblExceptOutro");
  outro_->setWordWrap(true);

  auto* ok = new QPushButton(CatalogueOr(lblOK, "确定"), this);
  ok->setObjectName("btnOK");
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* copy = new QPushButton(CatalogueOr(lblCopyReport, "复制报告"), this);
  copy->setObjectName("btnCopy");
  connect(copy, &QPushButton::clicked, this, [this] { BtnCopyClick(); });
  auto* save = new QPushButton(CatalogueOr(lblSaveReport, "保存报告"), this);
  save->setObjectName("btnSave");
  connect(save, &QPushButton::clicked, this, [this] { BtnSaveClick(); });
  details_ = new QPushButton(this);
  details_->setObjectName("btnDetails");
  connect(details_, &QPushButton::clicked, this, [this] { SetExpanded(!expanded_); });

  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName("MemoReport");
  memo_->setReadOnly(true);
  // No wrapping, so each report line stays on one line of the box.
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo_->setPlainText(lines_.join('\n'));
  memo_->setMinimumHeight(140);

  auto* texts = new QVBoxLayout;
  texts->addWidget(intro_);
  texts->addWidget(message_);
  texts->addSpacing(6);
  texts->addWidget(outro_);
  auto* top = new QHBoxLayout;
  top->addWidget(icon, 0, Qt::AlignTop);
  top->addLayout(texts, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(details_);
  buttons->addStretch(1);
  buttons->addWidget(copy);
  buttons->addWidget(save);
  buttons->addWidget(ok);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(buttons);
  layout->addWidget(memo_, 1);

  // The default prompt; replacing AskSavePath avoids the modal file dialog. The catalogue filter
  // is used when non-empty, else the built-in one.
  AskSavePath = [this]() -> std::optional<std::string> {
    const std::string filter = Str(lblSaveReportFilter).empty() ? "文本文件 (*.txt)|*.txt|所有文件 (*.*)|*.*"
                                                                : Str(lblSaveReportFilter);
    QFileDialog dialog(this, CatalogueOr(lblSaveReportCpt, "保存异常报告"), QString(),
                       QtFilterOf(FilterEntries(filter)));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix("txt");
    // Cancel and an empty selection both give nullopt, and BtnSaveClick then does nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return ToUtf8(dialog.selectedFiles().front());
  };

  resize(560, 420);
  setMinimumWidth(420);
  // expanded_ starts true, so this first collapse stores the 420 pixels set by resize as
  // expandedHeight_, the height the dialog returns to when expanded; it runs last so the layout is
  // complete for sizeHint.
  SetExpanded(false);
}

void TFrmExceptionDlg::ShowModal(const TExceptionReport& report, QWidget* parent) {
  // IsOpen looks through all top-level widgets, so a second report is dropped while one is
  // visible.
  if (IsOpen()) return;
  // A stack object: exec blocks until the dialog closes, and the dialog is destroyed on return.
  TFrmExceptionDlg dialog(report, parent);
  dialog.exec();
}

bool TFrmExceptionDlg::IsOpen() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (qobject_cast<TFrmExceptionDlg*>(widget) != nullptr && widget->isVisible()) return true;
  }
  return false;
}

QString TFrmExceptionDlg::ReportText() const { return memo_->toPlainText(); }

void TFrmExceptionDlg::SetExpanded(bool expanded) {
  const QString caption = CatalogueOr(lblDetails, "详细信息");
  if (!expanded) {
    // The height is saved only when leaving the expanded state, so repeated collapses do not
    // overwrite it with the collapsed height.
    if (expanded_) expandedHeight_ = height();
    expanded_ = false;
    memo_->hide();
    memo_->setFocusPolicy(Qt::NoFocus);
    details_->setText(caption + " >>");
    // The earlier fixed height is lifted before adjustSize; otherwise the dialog could not change
    // to the size of the layout without the box.
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    adjustSize();
    // Collapsed, only the width may change.
    setFixedHeight(sizeHint().height());
    return;
  }
  expanded_ = true;
  memo_->setFocusPolicy(Qt::StrongFocus);
  memo_->show();
  details_->setText(caption + " <<");
  setMinimumHeight(0);
  setMaximumHeight(QWIDGETSIZE_MAX);
  // The box's top is above 0 only once a layout pass has placed it; only then is the layout's hint
  // used as minimum height, before that no minimum is set.
  setMinimumHeight(memo_->geometry().top() > 0 ? sizeHint().height() : 0);
  // With expandedHeight_ 420 and a hint of 300 the dialog grows back to 420; a hint above the
  // remembered height wins.
  resize(width(), std::max(expandedHeight_, sizeHint().height()));
}

void TFrmExceptionDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Beeps each time the dialog appears.
  QApplication::beep();
}

void TFrmExceptionDlg::BtnCopyClick() { QApplication::clipboard()->setText(ReportText()); }

void TFrmExceptionDlg::BtnSaveClick() {
  if (!AskSavePath) return;
  const std::optional<std::string> path = AskSavePath();
  if (!path) return;
  // A nonzero result is the error code, shown together with the path through msgCreateFileFailed;
  // the dialog stays open.
  if (const uint32_t error = SaveTo(*path); error != 0) ShowMsgFmt(msgCreateFileFailed, {*path, error});
}

uint32_t TFrmExceptionDlg::SaveTo(const std::string& path) const {
  std::string text;
  // Writes lines_, not the box text, as UTF-8, and ends every line with '\n', the last one
  // included.
  for (const QString& line : lines_) text += ToUtf8(line) + "\n";
  return WriteFileAtomically(path, text);
}

}  // namespace tw
