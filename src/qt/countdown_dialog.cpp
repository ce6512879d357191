#include "qt/countdown_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <cstddef>

#include "messages/message_catalogue.h"
#include "platform/delphi_format.h"
#include "qt/help_pages.h"
#include "qt/qt_texts.h"

namespace tw {

namespace {

constexpr QChar kZeroWidthSpace(0x200B);
// Letters in a row after which a break is offered: a long name still fills the line.
constexpr int kLongRun = 20;

bool IsPathSeparator(QChar c) { return c == u'/' || c == u'\\'; }

// True when line holds the count's "%d" (a "%%" is a percent sign, not a directive).
bool HoldsCount(const std::string& line) {
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    if (line[i] != '%') continue;
    if (line[i + 1] == 'd') return true;
    ++i;
  }
  return false;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

bool IsBlank(const std::string& line) { return line.empty() || line == "\r"; }

// Escape and the close box must never take a consent: they answer the button labelled as
// the catalogue's Cancel, or else its No, when exactly one button carries that label and
// the label does not also read as Yes or OK.
int RefusingAnswer(const std::vector<std::string>& answers) {
  for (const int key : {lblCancel, lblNo}) {
    const std::string& wanted = Str(key);
    if (wanted.empty() || wanted == Str(lblYes) || wanted == Str(lblOK)) continue;
    int found = -1;
    for (size_t i = 0; i < answers.size(); ++i) {
      if (answers[i] != wanted) continue;
      if (found >= 0) return -1;
      found = static_cast<int>(i);
    }
    if (found >= 0) return found;
  }
  return -1;
}

}  // namespace

QString WithLineBreakChances(const QString& text) {
  QString out;
  out.reserve(text.size() + text.size() / 8);
  int run = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    out += c;
    run = c.isSpace() ? 0 : run + 1;
    if (i + 1 == text.size()) break;
    const QChar next = text[i + 1];
    // Never before a space, a mark or punctuation (a line must not begin with a comma).
    if (next.isSpace() || next.isMark() || next.isPunct() || next.isLowSurrogate()) continue;
    if (IsPathSeparator(c) || (run >= kLongRun && next.isLetterOrNumber())) {
      out += kZeroWidthSpace;
      run = 0;
    }
  }
  return out;
}

TCountdownDialog::TCountdownDialog(QWidget* owner, const std::string& text, const std::string& caption,
                                   int iconClass, int defaultIndex, const std::vector<std::string>& labels,
                                   int seconds, int tickMs)
    : QDialog(owner), template_(text), defaultIndex_(defaultIndex), seconds_(seconds) {
  setObjectName("CountdownDialog");
  setWindowTitle(FromCatalogue(caption));
  setModal(true);
  // F1 stops the count here, as the Pause key does, rather than opening the help.
  setProperty(kOwnHelpKeyProperty, true);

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
  refusal_ = RefusingAnswer(std::vector<std::string>(labels.begin(), labels.begin() + static_cast<std::ptrdiff_t>(answerCount)));
  // Whatever ends the dialog without a button (a hidden dialog, a closed event loop) refuses.
  answer_ = refusal_;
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
  text_->setMaximumWidth(qMax(300, QApplication::primaryScreen() != nullptr
                                        ? QApplication::primaryScreen()->availableGeometry().width() / 2
                                        : 600));

  if (seconds >= 0) {
    lines_ = SplitLines(template_);
    for (size_t i = lines_.size(); i-- > 0;) {
      if (!HoldsCount(lines_[i])) continue;
      countLine_ = static_cast<int>(i);
      break;
    }
  }
  timer_.setInterval(tickMs);
  connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
  if (seconds > 0) {
    timer_.start();
  } else if (seconds == 0) {
    StopCountdown();
  }
  ShowText();
}

void TCountdownDialog::ShowText() {
  std::string templ = template_;
  if (stopped_ && countLine_ >= 0) {
    // The count no longer runs: its line would promise a choice that will not come.
    std::vector<std::string> lines = lines_;
    const std::string& note = Str(strCountdownStopped);
    if (note.empty()) {
      lines.erase(lines.begin() + countLine_);
    } else {
      lines[static_cast<size_t>(countLine_)] = Escaped(note);
    }
    while (!lines.empty() && IsBlank(lines.back())) lines.pop_back();
    templ.clear();
    for (size_t i = 0; i < lines.size(); ++i) templ += (i > 0 ? "\n" : "") + lines[i];
  }
  std::string shown;
  QString qtShown;
  if (TryFormat(templ, {qMax(seconds_, 0)}, shown)) {
    qtShown = FromCatalogue(shown);
  } else {
    // A text that is no template shows as it is, its count put in by hand.
    qtShown = FromCatalogue(templ);
    qtShown.replace("%d", QString::number(qMax(seconds_, 0)));
  }
  text_->setText(WithLineBreakChances(qtShown));
}

void TCountdownDialog::Tick() {
  --seconds_;
  ShowText();
  if (seconds_ <= 0) {
    timer_.stop();
    Choose(defaultIndex_);
  }
}

// The window's flags stay as they are: changing them hides a visible dialog, and a hidden
// dialog ends its exec with whatever answer was preset.
void TCountdownDialog::StopCountdown() {
  timer_.stop();
  stopped_ = true;
  if (pause_ != nullptr) pause_->setEnabled(false);
  if (defaultIndex_ >= 0 && defaultIndex_ < static_cast<int>(answers_.size())) {
    answers_[static_cast<size_t>(defaultIndex_)]->setFocus();
  }
  ShowText();
}

void TCountdownDialog::Choose(int index) {
  answer_ = index;
  done(QDialog::Accepted);
}

void TCountdownDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Pause || event->key() == Qt::Key_F1) {
    if (timer_.isActive()) StopCountdown();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Escape and the close box come here.
void TCountdownDialog::reject() {
  timer_.stop();
  answer_ = refusal_;
  QDialog::done(QDialog::Rejected);
}

}  // namespace tw
