/*
 * Each answerer joins a static list of living answerers and re-arms a 10 ms single-shot timer on
 * qApp, arming the next tick before doing anything. Each tick takes the active popup (only when
 * there is an act) or else the active modal widget. If this answerer is the newest, it clicks a
 * message box button, accepts the scan log, or hands the widget to the act. A shared flag, cleared
 * on destruction, makes timers that are still queued do nothing.
 */
#include "dialog_answerer.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "qt/scan_log_window.h"

namespace tw::testing {

TDialogAnswerer::TDialogAnswerer(int answer, TAct act)
    : answer_(answer), act_(std::move(act)), alive_(std::make_shared<bool>(true)) {
  Living().push_back(this);
  Arm();
}

TDialogAnswerer::~TDialogAnswerer() {
  *alive_ = false;
  std::erase(Living(), this);
}

std::vector<TDialogAnswerer*>& TDialogAnswerer::Living() {
  static std::vector<TDialogAnswerer*> living;
  return living;
}

void TDialogAnswerer::Arm() {
  std::weak_ptr<bool> alive = alive_;
  QTimer::singleShot(10, qApp, [this, alive] {
    const std::shared_ptr<bool> living = alive.lock();
    if (!living || !*living) return;
    // The next look is armed first: what this one does may not return for a while.
    Arm();
    Look();
  });
}

void TDialogAnswerer::Look() {
  // Only the newest living answerer acts; older ones keep re-arming but stay idle until the newer
  // ones are gone.
  if (Living().back() != this) return;
  // Popups (menus) only matter to an act; without one the modal widget is looked at.
  QWidget* widget = act_ ? QApplication::activePopupWidget() : nullptr;
  if (widget == nullptr) widget = QApplication::activeModalWidget();
  if (widget == nullptr) return;
  if (auto* box = qobject_cast<QMessageBox*>(widget)) {
    Answer(*box);
    return;
  }
  if (auto* log = qobject_cast<TFrmScanResults*>(widget)) {
    log->accept();
    return;
  }
  // A widget is acted on once at a time; one its action opens is acted on meanwhile.
  if (!act_ || acting_.contains(widget)) return;
  // The set stops a later tick, which may fire inside the act's own event loop, from handing the
  // same widget over again.
  acting_.insert(widget);
  act_(widget);
  acting_.erase(widget);
}

void TDialogAnswerer::Answer(QMessageBox& box) {
  Asked << box.text();
  if (Buttons.isEmpty()) {
    for (QAbstractButton* button : box.buttons()) Buttons << button->text();
    if (box.defaultButton() != nullptr) DefaultButton = box.defaultButton()->text();
  }
  int answer = answer_;
  if (!queued_.empty()) {
    answer = queued_.front();
    queued_.pop_front();
  }
  auto* wanted = box.findChild<QPushButton*>(QString("Answer%1").arg(answer));
  if (wanted == nullptr) wanted = box.findChild<QPushButton*>("Answer1");
  if (wanted != nullptr) wanted->click();
}

bool AcceptFileDialogWith(QFileDialog& dialog, const QString& path) {
  auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
  if (name == nullptr) {
    dialog.reject();
    return false;
  }
  const QDeadlineTimer deadline(30000);
  while (!deadline.hasExpired()) {
    for (auto* view : dialog.findChildren<QAbstractItemView*>()) {
      // The selection is cleared on every pass, since the list can fill in late and select a row
      // after the path was typed.
      if (view->selectionModel() != nullptr) view->selectionModel()->clear();
    }
    if (name->text() != path) name->setText(path);
    if (dialog.selectedFiles() == QStringList{path}) {
      QMetaObject::invokeMethod(&dialog, "accept", Qt::DirectConnection);
      return true;
    }
    // Lets the list's results arrive, in slices of up to 10 ms, until the 30 s deadline runs out.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  dialog.reject();
  return false;
}

}  // namespace tw::testing
