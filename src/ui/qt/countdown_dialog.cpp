/*
 * Shows a modal question whose text counts seconds down and, when the count reaches zero, answers
 * with the default button. The constructor builds one button per label, and the last label becomes
 * a Pause button when a count is given. A QTimer drives Tick, which rewrites the "%d" in the
 * template and calls Choose when the count runs out. Pause, Escape, F1, the close box and reject
 * all lead to StopCountdown, which ends the count for good. After that only an answer button
 * closes the dialog, because closeEvent and reject never close it.
 */
#include "ui/qt/countdown_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/qt/qt_texts.h"

namespace tw {

TCountdownDialog::TCountdownDialog(QWidget* owner, const std::string& text, const std::string& caption,
                                   int iconClass, int defaultIndex, const std::vector<std::string>& labels,
                                   int seconds, int tickMs)
    : QDialog(owner), template_(FromCatalogue(text)), defaultIndex_(defaultIndex), seconds_(seconds),
      answer_(defaultIndex) {
  setObjectName("CountdownDialog");
  setWindowTitle(FromCatalogue(caption));
  setModal(true);

  auto* icon = new QLabel(this);
  icon->setPixmap(IconForClass(iconClass).pixmap(32, 32));
  icon->setAlignment(Qt::AlignTop);
  text_ = new QLabel(this);
  text_->setObjectName("CountdownText");
  text_->setTextFormat(Qt::PlainText);
  text_->setWordWrap(true);
  auto* top = new QHBoxLayout;
  top->addWidget(icon);
  top->addWidget(text_, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  // Pause exists only when there is a count (seconds 0 or more) and at least one label. For
  // example, labels {Yes, No, Pause} with seconds 10 give Answer0, Answer1 and a Pause button.
  const bool withPause = seconds >= 0 && !labels.empty();
  const size_t answerCount = withPause ? labels.size() - 1 : labels.size();
  for (size_t i = 0; i < answerCount; ++i) {
    auto* button = new QPushButton(FromCatalogue(labels[i]), this);
    button->setObjectName(QString("Answer%1").arg(i));
    const int index = static_cast<int>(i);
    connect(button, &QPushButton::clicked, this, [this, index] { Choose(index); });
    if (index == defaultIndex) button->setDefault(true);
    answers_.push_back(button);
    buttons->addWidget(button);
  }
  if (withPause) {
    pause_ = new QPushButton(FromCatalogue(labels.back()), this);
    pause_->setObjectName("PauseButton");
    connect(pause_, &QPushButton::clicked, this, [this] { StopCountdown(); });
    buttons->addWidget(pause_);
  }
  buttons->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(buttons);
  // The text wraps at half the primary screen's width but never narrower than 300 pixels. A width
  // of 1920 gives 960, a width of 500 gives 300, and no screen gives 600.
  text_->setMaximumWidth(qMax(300, QApplication::primaryScreen() != nullptr
                                        ? QApplication::primaryScreen()->availableGeometry().width() / 2
                                        : 600));

  timer_.setInterval(tickMs);
  connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
  ShowText();
  // A count of 0 starts the dialog stopped, as if Pause had been pressed. A negative count leaves
  // the timer idle and the dialog open until an answer is pressed.
  if (seconds > 0) {
    timer_.start();
  } else if (seconds == 0) {
    StopCountdown();
  }
}

void TCountdownDialog::ShowText() {
  QString shown = template_;
  shown.replace("%d", QString::number(qMax(seconds_, 0)));
  text_->setText(shown);
}

// Each tick takes one second off: from 3 the text shows 2, 1 and 0, and the third tick picks the
// default answer.
void TCountdownDialog::Tick() {
  --seconds_;
  ShowText();
  if (seconds_ <= 0) {
    timer_.stop();
    Choose(defaultIndex_);
  }
}

void TCountdownDialog::StopCountdown() {
  timer_.stop();
  if (pause_ != nullptr) pause_->setEnabled(false);
  // Without a count the person must choose: the close box goes.
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  // Changing a window flag hides a shown window, so a dialog that was visible is shown again.
  if (isVisible()) show();
  if (defaultIndex_ >= 0 && defaultIndex_ < static_cast<int>(answers_.size())) {
    answers_[static_cast<size_t>(defaultIndex_)]->setFocus();
  }
}

void TCountdownDialog::Choose(int index) {
  answer_ = index;
  done(QDialog::Accepted);
}

void TCountdownDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_F1) {
    if (timer_.isActive()) StopCountdown();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TCountdownDialog::closeEvent(QCloseEvent* event) {
  if (timer_.isActive()) StopCountdown();
  event->ignore();
}

void TCountdownDialog::reject() {
  if (timer_.isActive()) StopCountdown();
}

}  // namespace tw
