/*
 * Implements the user-interface port with Qt dialogs owned by owner_. Message boxes, the countdown
 * and add-folder dialogs, the scan log, exception reports and the clipboard all go through
 * OnGuiThread. On the GUI thread it runs the call at once; from a worker it sends the call through
 * the main loop's queue. Each of these lambdas writes its result into a local captured by
 * reference, which the method then returns. ShowBox reads a button set from the style word's low
 * four bits and an icon from the next four.
 */
#include "qt/qt_user_interface.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "messages/exception_report.h"
#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "qt/countdown_dialog.h"
#include "qt/exception_dialog.h"
#include "qt/frm_browse_folder.h"
#include "qt/qt_main_loop.h"
#include "qt/qt_texts.h"

namespace tw {

namespace {

// These are the low-nibble box styles. Any other value, such as 2, falls to the default single OK
// button.
enum : uint32_t { bsOK = 0, bsOKCancel = 1, bsYesNoCancel = 3, bsYesNo = 4 };

// One answer a box can give: the id that is returned, the catalogue key of the button label, and
// the role Qt uses to place the button.
struct TBoxButton {
  int Answer;
  int Label;
  QMessageBox::ButtonRole Role;
};

std::vector<TBoxButton> ButtonsFor(uint32_t style) {
  switch (style & 0x0F) {
    case bsOKCancel:
      return {{idOK, lblOK, QMessageBox::AcceptRole}, {idCancel, lblCancel, QMessageBox::RejectRole}};
    case bsYesNoCancel:
      return {{idYes, lblYes, QMessageBox::YesRole},
              {idNo, lblNo, QMessageBox::NoRole},
              {idCancel, lblCancel, QMessageBox::RejectRole}};
    case bsYesNo:
      return {{idYes, lblYes, QMessageBox::YesRole}, {idNo, lblNo, QMessageBox::NoRole}};
    default:
      return {{idOK, lblOK, QMessageBox::AcceptRole}};
  }
}

QMessageBox::Icon BoxIconFor(int iconClass) {
  switch (iconClass) {
    case 1:
      return QMessageBox::Critical;
    case 2:
      return QMessageBox::Question;
    case 3:
      return QMessageBox::Warning;
    case 4:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

int ShowBox(QWidget* owner, const std::string& text, const std::string& caption, uint32_t style,
            uint16_t ownIcon) {
  // The program's own pictures are not drawn yet: its questions show the class icon, after
  // the class's sound as the own-icon boxes play it.
  if (ownIcon != 0) QApplication::beep();
  // Bits 4 to 7 of style pick the icon. For example, style 0x34 gives a Warning icon with Yes and
  // No buttons.
  QMessageBox box(BoxIconFor(static_cast<int>((style >> 4) & 0x0F)), FromCatalogue(caption),
                  FromCatalogue(text), QMessageBox::NoButton, owner);
  box.setObjectName("MessageBox");
  // Plain text keeps catalogue texts from being read as rich text.
  box.setTextFormat(Qt::PlainText);
  std::vector<std::pair<QAbstractButton*, int>> answers;
  for (const TBoxButton& b : ButtonsFor(style)) {
    QPushButton* button = box.addButton(FromCatalogue(Str(b.Label)), b.Role);
    // Each button gets the object name "Answer" followed by its id, so it can be found by name.
    button->setObjectName(QString("Answer%1").arg(b.Answer));
    answers.emplace_back(button, b.Answer);
  }
  // No style asks for another default: the first button is it.
  box.setDefaultButton(static_cast<QPushButton*>(answers.front().first));
  box.exec();
  // The clicked button is found by pointer. If no button was clicked, the fallback below gives
  // Cancel for OK/Cancel and Yes/No/Cancel, No for Yes/No, and OK for a lone OK.
  for (const auto& [button, answer] : answers) {
    if (box.clickedButton() == button) return answer;
  }
  // Closed without a button (Esc where no Cancel exists): the safe answer.
  return answers.size() > 1 ? answers.back().second : idOK;
}

}  // namespace

void TQtUserInterface::OnGuiThread(const std::function<void()>& call) {
  // On the GUI thread the call runs directly. From a worker, Send hands it to the main loop, and
  // the header says the worker waits until the call has run.
  if (loop_.IsMainThread()) {
    call();
    return;
  }
  loop_.Send(call);
}

int TQtUserInterface::MessageBox(const std::string& text, const std::string& caption, uint32_t style,
                                 uint16_t ownIcon) {
  // The answer starts as the unanswered-box value for this style, so that value is returned if the
  // queued call is never run.
  int answer = UnansweredBoxAnswer(style);
  OnGuiThread([&] { answer = ShowBox(owner_, text, caption, style, ownIcon); });
  return answer;
}

int TQtUserInterface::CountdownDialog(const std::string& text, const std::string& caption, int iconClass,
                                      int defaultIndex, const std::vector<std::string>& labels, int seconds) {
  // The value -1 is returned if the dialog never runs.
  int answer = -1;
  OnGuiThread([&] {
    QApplication::beep();
    TCountdownDialog dialog(owner_, text, caption, iconClass, defaultIndex, labels, seconds);
    dialog.exec();
    answer = dialog.Answer();
  });
  return answer;
}

std::optional<std::string> TQtUserInterface::ChooseFolder(const std::string& title, const std::string& initialFolder) {
  const QString folder = QFileDialog::getExistingDirectory(owner_, FromCatalogue(title), FromCatalogue(initialFolder));
  if (folder.isEmpty()) return std::nullopt;
  return ToUtf8(folder);
}

std::optional<TFolderChoice> TQtUserInterface::ChooseFolderToAdd(const std::string& title,
                                                                 const TFolderChoice& preset) {
  std::optional<TFolderChoice> choice;
  OnGuiThread([&] {
    TFrmBrowseFolder dialog(title.empty() ? QString::fromUtf8("添加文件夹") : FromCatalogue(title), preset, owner_);
    // Accepting the dialog with an empty folder counts the same as cancelling it.
    if (dialog.exec() == QDialog::Accepted && !dialog.Choice().folder.empty()) choice = dialog.Choice();
  });
  return choice;
}

std::optional<std::string> TQtUserInterface::OpenFileDialog(const TFileDialogOptions& options) {
  QFileDialog dialog(owner_, FromCatalogue(options.title), FromCatalogue(options.initialPath),
                     QtFilterOf(options.filters));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  const QStringList names = dialog.nameFilters();
  // The index counts filter entries in the order of options.filters, since each entry makes one Qt
  // filter. An out-of-range index leaves Qt's default filter selected.
  if (options.filterIndex >= 0 && options.filterIndex < names.size()) dialog.selectNameFilter(names[options.filterIndex]);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return ToUtf8(dialog.selectedFiles().front());
}

std::optional<std::string> TQtUserInterface::SaveFileDialog(const TFileDialogOptions& options) {
  QFileDialog dialog(owner_, FromCatalogue(options.title), FromCatalogue(options.initialPath),
                     QtFilterOf(options.filters));
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // Qt appends the default suffix only when the typed file name has none.
  if (!options.defaultExtension.empty()) dialog.setDefaultSuffix(FromCatalogue(options.defaultExtension));
  const QStringList names = dialog.nameFilters();
  if (options.filterIndex >= 0 && options.filterIndex < names.size()) dialog.selectNameFilter(names[options.filterIndex]);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return ToUtf8(dialog.selectedFiles().front());
}

void TQtUserInterface::ShowScanLog() {
  OnGuiThread([this] {
    if (OnShowScanLog) OnShowScanLog();
  });
}

void TQtUserInterface::ShowExceptionReport(const TExceptionReport& report) {
  OnGuiThread([&] { TFrmExceptionDlg::ShowModal(report, owner_); });
}

void TQtUserInterface::PointAtEntry(int index) {
  if (OnPointAtEntry) OnPointAtEntry(index);
}

void TQtUserInterface::SetBusyCursor(bool busy) {
  // The cursor is changed only on the GUI thread. busyCursor_ keeps override pushes and restores
  // paired, so a repeated true does not push a second wait cursor.
  if (!loop_.IsMainThread() || busy == busyCursor_) return;
  busyCursor_ = busy;
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

void TQtUserInterface::ProcessMessages() {
  if (!loop_.IsMainThread()) return;
  // Events run for up to 50 ms first, then queued worker calls, then the window's update hook, so
  // the widgets reflect what both of them changed.
  QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  loop_.RunPending(std::chrono::milliseconds(0));
  if (OnProcessMessages) OnProcessMessages();
}

void TQtUserInterface::SetClipboardText(const std::string& text) {
  OnGuiThread([&] { QApplication::clipboard()->setText(FromCatalogue(text)); });
}

// The status line follows the model's change notices; nothing more to do here.
void TQtUserInterface::ShowStatus(const std::string&) {}

}  // namespace tw
