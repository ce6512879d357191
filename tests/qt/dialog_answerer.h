#pragma once
// The person at the desk, for the window's tests: answers what opens while it lives.
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <vector>

class QFileDialog;
class QMessageBox;
class QWidget;

namespace tw::testing {

// Every message box gets a button by its answer number ("Answer<n>", else "Answer1"):
// first the queued answers in turn, then the standing answer. The scan log is closed.
// Anything else that opens (a dialog, a popup menu) goes to act, which may leave it open to
// be handed over again. While several live, the one made last does all this.
//
// It looks again every 10 ms on a fresh single-shot timer, so a box that opens while act
// (or anything else) runs its own event loop is still answered.
class TDialogAnswerer {
 public:
  using TAct = std::function<void(QWidget*)>;

  explicit TDialogAnswerer(int answer, TAct act = {});
  ~TDialogAnswerer();
  TDialogAnswerer(const TDialogAnswerer&) = delete;
  TDialogAnswerer& operator=(const TDialogAnswerer&) = delete;

  void Queue(std::initializer_list<int> answers) { queued_.insert(queued_.end(), answers); }

  QStringList Asked;     // the texts of the boxes, in order
  QStringList Buttons;   // the button captions of the first box
  QString DefaultButton; // and its default button's caption

 private:
  void Arm();
  void Look();
  void Answer(QMessageBox& box);
  static std::vector<TDialogAnswerer*>& Living();

  int answer_;
  std::deque<int> queued_;
  TAct act_;
  std::shared_ptr<bool> alive_;
  std::set<QWidget*> acting_;
};

// Accepts a file dialog with path chosen, as a person typing the whole path would. The
// dialog's file list fills in a thread, and a row it selects meanwhile would win over the
// typed path, so the dialog is accepted only once it reports exactly that path; false (and
// the dialog rejected) when it never does.
bool AcceptFileDialogWith(QFileDialog& dialog, const QString& path);

}  // namespace tw::testing
