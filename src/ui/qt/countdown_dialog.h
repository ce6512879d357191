#pragma once
// The program's own question with a countdown: answer buttons and, while the count runs,
// a Pause button; when the count reaches 0 the default answer is taken.
#include <QDialog>
#include <QTimer>
#include <string>
#include <vector>

class QLabel;
class QPushButton;

namespace tw {

class TCountdownDialog : public QDialog {
  Q_OBJECT
 public:
  // text holds "%d" for the seconds left; iconClass 1..4; seconds < 0: no countdown and
  // the last label is an ordinary answer; tick is one second (tests make it short).
  TCountdownDialog(QWidget* owner, const std::string& text, const std::string& caption, int iconClass,
                   int defaultIndex, const std::vector<std::string>& labels, int seconds, int tickMs = 1000);

  // The index of the pressed answer button, or the default index when the time ran out.
  int Answer() const { return answer_; }
  int SecondsLeft() const { return seconds_; }
  bool Counting() const { return timer_.isActive(); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void Tick();
  void StopCountdown();
  void Choose(int index);
  void ShowText();

  QString template_;
  QLabel* text_ = nullptr;
  QPushButton* pause_ = nullptr;
  std::vector<QPushButton*> answers_;
  QTimer timer_;
  int defaultIndex_;
  int seconds_;
  int answer_;
};

}  // namespace tw
