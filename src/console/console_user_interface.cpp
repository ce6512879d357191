/*
 * Asks questions and shows progress on a terminal. MessageBox, CountdownDialog and the path
 * questions print to out and read answers from a TTerminalInput, while ShowStatus keeps one
 * progress line on err. Each question takes mutex_ and clears that progress line first, so a
 * question never shares a line with a status. When input is no terminal, nothing is read: message
 * boxes get their safe answer, countdowns their default and path questions no answer. Ctrl-C
 * during a read ends the program through TConsoleInterrupt.
 */
#include "console/console_user_interface.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <istream>
#include <ostream>
#include <string_view>
#include <thread>

#include "messages/exception_report.h"
#include "messages/messages.h"
#include "messages/tw_log.h"
#include "platform/delphi_format.h"
#include "platform/main_loop.h"
#include "console/console_interrupt.h"

namespace tw {

namespace {

// Only the low four bits of a style choose the buttons; any value not listed gets OK alone.
enum : uint32_t { bsOK = 0, bsOKCancel = 1, bsYesNoCancel = 3, bsYesNo = 4 };

struct TChoice {
  char Key;
  int Answer;
};

std::vector<TChoice> ChoicesFor(uint32_t style) {
  switch (style & 0x0F) {
    case bsOKCancel:
      return {{'o', idOK}, {'c', idCancel}};
    case bsYesNoCancel:
      return {{'y', idYes}, {'n', idNo}, {'c', idCancel}};
    case bsYesNo:
      return {{'y', idYes}, {'n', idNo}};
    default:
      return {{'o', idOK}};
  }
}

// For bsYesNo this gives "[Y " + label of idYes + " / N " + label of idNo + "] ".
std::string Prompt(const std::vector<TChoice>& choices) {
  std::string prompt = "[";
  for (size_t i = 0; i < choices.size(); ++i) {
    if (i > 0) prompt += " / ";
    prompt += static_cast<char>(std::toupper(static_cast<unsigned char>(choices[i].Key)));
    prompt += " " + AnswerLabel(choices[i].Answer);
  }
  return prompt + "] ";
}

// Message texts carry Windows line breaks.
std::string TerminalText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Every CR is dropped, so CRLF becomes LF.
    if (text[i] == '\r') continue;
    out += text[i];
  }
  return out;
}

std::string Trimmed(const std::string& text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
  while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
  return text.substr(first, last - first);
}

// At most three digits, so the number cannot overflow. "007" gives 7; "", "-1", "1a" and "1000"
// are refused.
bool ParseChoice(const std::string& text, int& number) {
  if (text.empty() || text.size() > 3) return false;
  number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  return true;
}

}  // namespace

// The answer given when nobody can answer: Cancel where there is one, else No, else OK.
int SafeAnswerForButtons(uint32_t style) {
  switch (style & 0x0F) {
    case bsOKCancel:
    case bsYesNoCancel:
      return idCancel;
    case bsYesNo:
      return idNo;
    default:
      return idOK;
  }
}

// width counts characters, not bytes. The lead byte sets a UTF-8 sequence's length; a stray or
// cut-off byte counts as one. Tabs and line breaks become spaces so the text stays on one line.
// For example, "héllo" at width 3 gives "hél".
std::string ProgressLine(const std::string& text, size_t width) {
  std::string out;
  size_t chars = 0;
  for (size_t i = 0; i < text.size() && chars < width;) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    if (i + length > text.size()) length = 1;
    if (c == '\t') {
      out += ' ';
    } else if (c == '\r' || c == '\n') {
      out += ' ';
    } else {
      out.append(text, i, length);
    }
    i += length;
    ++chars;
  }
  return out;
}

TConsoleUserInterface::TConsoleUserInterface(std::unique_ptr<TTerminalInput> input, std::ostream& out,
                                             std::ostream& err, TConsoleTerminals terminals,
                                             std::chrono::milliseconds tick)
    : input_(std::move(input)), out_(out), err_(err), terminals_(terminals), tick_(tick) {}

// This form never treats out as a terminal, so countdown lines are not redrawn in place.
TConsoleUserInterface::TConsoleUserInterface(std::istream& in, std::ostream& out, std::ostream& err,
                                             bool inputIsTerminal, bool errorIsTerminal)
    : TConsoleUserInterface(std::make_unique<TStreamInput>(in), out, err,
                            TConsoleTerminals{inputIsTerminal, false, errorIsTerminal}) {}

std::unique_ptr<TTerminalInput> TConsoleUserInterface::StandardInput() {
  // The input reports an interrupt when the Ctrl-C press count changes.
  return std::make_unique<TFdInput>(STDIN_FILENO, [] { return TConsoleInterrupt::Count(); });
}

TConsoleTerminals TConsoleUserInterface::StandardTerminals() {
  return {::isatty(STDIN_FILENO) == 1, ::isatty(STDOUT_FILENO) == 1, ::isatty(STDERR_FILENO) == 1};
}

// The whole setting must be a number from 1 to 1000. "50" gives 50 ms; null, "0", "1500" and
// "12ms" all give one second.
std::chrono::milliseconds CountdownTick(const char* setting) {
  constexpr std::chrono::milliseconds kSecond(1000);
  if (setting == nullptr) return kSecond;
  const std::string_view text(setting);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > 1000) return kSecond;
  return std::chrono::milliseconds(value);
}

void TConsoleUserInterface::ClearProgressLine() {
  if (!progressShown_) return;
  // CR returns to column 0, and ESC [K erases the rest of the line.
  err_ << "\r\x1b[K" << std::flush;
  progressShown_ = false;
}

// No prompt is printed when input is no terminal. The read has no time limit.
std::optional<std::string> TConsoleUserInterface::ReadLine(const std::string& prompt) {
  if (!terminals_.Input) return std::nullopt;
  out_ << prompt << std::flush;
  std::string line;
  switch (input_->ReadLine(line, std::nullopt)) {
    case TInputEvent::Line:
      return line;
    case TInputEvent::Interrupted:
      // EndProgram never returns, so this case does not fall through.
      TConsoleInterrupt::EndProgram();
    default:
      return std::nullopt;
  }
}

int TConsoleUserInterface::MessageBox(const std::string& text, const std::string& caption, uint32_t style,
                                      uint16_t) {
  std::lock_guard lock(mutex_);
  ClearProgressLine();
  out_ << caption << ": " << TerminalText(text) << "\n";
  const std::vector<TChoice> choices = ChoicesFor(style);
  // A single button needs no answer, so nothing is read.
  if (choices.size() == 1) {
    out_ << std::flush;
    return choices.front().Answer;
  }
  for (;;) {
    const std::optional<std::string> line = ReadLine(Prompt(choices));
    // End of input, or no terminal, gives the safe answer, which is printed so the log shows it.
    if (!line) break;
    // Only the first non-blank character counts; if it is no key, or the line is blank, the
    // question is asked again.
    for (char c : *line) {
      if (std::isspace(static_cast<unsigned char>(c))) continue;
      const char key = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      for (const TChoice& choice : choices) {
        if (choice.Key == key) return choice.Answer;
      }
      break;
    }
  }
  const int answer = SafeAnswerForButtons(style);
  out_ << "-> " << AnswerLabel(answer) << "\n" << std::flush;
  return answer;
}

// The line that holds the count is kept apart so that it can be redrawn each second; the
// rest of the text is printed once.
TCountdownText SplitCountdownText(const std::string& text) {
  // Lines are split on LF, and a trailing CR is dropped from each.
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  TCountdownText parts;
  size_t live = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    // The first line that holds a format conversion is the live one.
    if (HasConversion(lines[i])) {
      live = i;
      break;
    }
  }
  if (live < lines.size()) parts.Live = lines[live];
  // A count in the middle of the text (no caller has one) stays in the text as well.
  const size_t bodyEnd = live + 1 == lines.size() ? live : lines.size();
  for (size_t i = 0; i < bodyEnd; ++i) {
    if (i > 0) parts.Body += '\n';
    parts.Body += lines[i];
  }
  while (!parts.Body.empty() && parts.Body.back() == '\n') parts.Body.pop_back();
  return parts;
}

namespace {

std::string WithSeconds(const std::string& templ, int seconds) {
  std::string shown;
  // When formatting fails, the template is shown unchanged.
  if (!TryFormat(templ, std::initializer_list<TFormatArg>{seconds}, shown)) shown = templ;
  return shown;
}

}  // namespace

void TConsoleUserInterface::RedrawCountdownLine(const std::string& line) {
  // Only on a terminal. ESC 7 saves the cursor, ESC [1A moves up a line, CR goes to column 0, ESC
  // [K clears the old count, and ESC 8 returns to where typing was.
  if (!terminals_.Output) return;
  // The count sits on the line above the prompt; whatever is being typed stays put.
  out_ << "\x1b" "7\x1b[1A\r" << line << "\x1b[K\x1b" "8" << std::flush;
}

int TConsoleUserInterface::CountdownDialog(const std::string& text, const std::string& caption, int,
                                           int defaultIndex, const std::vector<std::string>& labels, int seconds) {
  std::lock_guard lock(mutex_);
  ClearProgressLine();
  const TCountdownText parts = SplitCountdownText(text);
  // With a count, the last label is the pause button. For example, labels {Yes, No, Pause} with 10
  // seconds give pauseIndex 2, answers 2 and closeIndex 1 (No).
  const bool hasPause = seconds >= 0 && !labels.empty();
  const int pauseIndex = hasPause ? static_cast<int>(labels.size()) - 1 : -1;
  const int answers = static_cast<int>(labels.size()) - (hasPause ? 1 : 0);
  // Enter takes the default only when it is a real answer and not the pause button.
  const bool defaultValid = defaultIndex >= 0 && defaultIndex < answers;
  // What closing the box answers: the last answer (Cancel, else No), never the default.
  const int closeIndex = answers > 0 ? answers - 1 : defaultIndex;
  int remaining = std::max(seconds, 0);
  // With 0 seconds nothing counts: no pause button is listed and the question waits for an answer.
  bool counting = seconds > 0;

  out_ << caption << ": " << WithSeconds(parts.Body, remaining) << "\n";
  for (int i = 0; i < static_cast<int>(labels.size()); ++i) {
    if (i == pauseIndex && !counting) continue;  // a stopped count has no pause any more
    // Choices are numbered from 1, and the default is marked " *".
    out_ << "  " << (i + 1) << ") " << labels[static_cast<size_t>(i)] << (i == defaultIndex ? " *" : "") << "\n";
  }
  auto liveLine = [&] { return WithSeconds(parts.Live, remaining); };
  auto chosen = [&](int index) {
    out_ << "-> " << (index + 1);
    if (index >= 0 && index < static_cast<int>(labels.size())) out_ << ") " << labels[static_cast<size_t>(index)];
    out_ << "\n" << std::flush;
    return index;
  };
  // Without terminal input the default is taken at once, after the count line is shown once.
  if (!terminals_.Input) {
    if (!parts.Live.empty()) out_ << liveLine() << "\n";
    return chosen(defaultIndex);
  }

  using clock = std::chrono::steady_clock;
  // Each tick moves the deadline by tick_ rather than from now, so the time spent printing does
  // not add up.
  auto deadline = clock::now() + tick_;
  auto prompt = [&] {
    // A stopped count is not shown again: it would promise a choice that no longer comes.
    if (counting && !parts.Live.empty()) out_ << liveLine() << "\n";
    out_ << "> " << std::flush;
  };
  if (!counting && !parts.Live.empty()) out_ << liveLine() << "\n";
  prompt();
  bool inputEnded = false;  // nothing can be typed any more; the count goes on by the clock
  for (;;) {
    std::optional<std::chrono::milliseconds> wait;
    // An empty wait means the read waits with no time limit once the count has stopped.
    if (counting) {
      wait = std::max(std::chrono::milliseconds(0),
                      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()));
    }
    std::string line;
    TInputEvent event = TInputEvent::Timeout;
    if (inputEnded) {
      // With input ended, the loop sleeps to the next tick and treats it as a timeout.
      std::this_thread::sleep_until(deadline);
    } else {
      event = input_->ReadLine(line, wait);
    }
    switch (event) {
      case TInputEvent::Timeout:
        if (!counting) break;
        --remaining;
        if (remaining <= 0) {
          // Typed input not yet taken as a line is dropped, and the line shows the count at 0
          // before the default is chosen.
          input_->DiscardPending();
          RedrawCountdownLine(liveLine());
          out_ << "\n";
          return chosen(defaultIndex);
        }
        RedrawCountdownLine(liveLine());
        deadline += tick_;
        break;
      case TInputEvent::Line: {
        const std::string answer = Trimmed(line);
        int number = 0;
        // An empty line with no valid default, an unknown number or text just asks again.
        if (answer.empty() && defaultValid) return chosen(defaultIndex);  // Enter: the default button
        if (ParseChoice(answer, number) && number >= 1 && number <= static_cast<int>(labels.size())) {
          if (number - 1 != pauseIndex) return chosen(number - 1);
          // Choosing Pause again once the count has stopped only asks again.
          counting = false;  // Pause: the count stops and the question waits for an answer
        }
        prompt();
        break;
      }
      case TInputEvent::Interrupted:
        // EndProgram never returns, so this case does not fall into End.
        TConsoleInterrupt::EndProgram();
      case TInputEvent::End:
        // The end of input while counting answers nothing: the count runs out as it would
        // with nobody at the terminal. A stopped count waited for an answer that now never
        // comes: that closes the box.
        if (counting) {
          inputEnded = true;
          break;
        }
        out_ << "\n";
        return chosen(closeIndex);
    }
  }
}

std::optional<std::string> TConsoleUserInterface::AskPath(const std::string& title, const std::string& initial) {
  std::lock_guard lock(mutex_);
  ClearProgressLine();
  std::optional<std::string> line = ReadLine(title + (initial.empty() ? "" : " [" + initial + "]") + ": ");
  // The bracketed initial value is only shown: an empty line returns no path rather than the
  // initial value.
  if (!line || line->empty()) return std::nullopt;
  return line;
}

std::optional<std::string> TConsoleUserInterface::ChooseFolder(const std::string& title,
                                                               const std::string& initialFolder) {
  return AskPath(title, initialFolder);
}

std::optional<std::string> TConsoleUserInterface::OpenFileDialog(const TFileDialogOptions& options) {
  return AskPath(options.title, options.initialPath);
}

std::optional<std::string> TConsoleUserInterface::SaveFileDialog(const TFileDialogOptions& options) {
  return AskPath(options.title, options.initialPath);
}

void TConsoleUserInterface::ShowScanLog() {
  // The log lines are fetched before the lock is taken.
  const std::vector<std::string> lines = TTwLog::Instance().Lines();
  std::lock_guard lock(mutex_);
  ClearProgressLine();
  for (const auto& line : lines) out_ << line << "\n";
  out_ << std::flush;
}

void TConsoleUserInterface::ShowExceptionReport(const TExceptionReport& report) {
  std::lock_guard lock(mutex_);
  ClearProgressLine();
  err_ << report.Text() << "\n" << std::flush;
}

void TConsoleUserInterface::ProcessMessages() {
  // Queued calls run only on the main loop's own thread, and without waiting.
  if (loop_ != nullptr && loop_->IsMainThread()) loop_->RunPending(std::chrono::milliseconds(0));
}

void TConsoleUserInterface::ShowStatus(const std::string& text) {
  // Only when err is a terminal. The line is cut to 79 characters and the rest of the old line is
  // erased.
  if (!terminals_.Error) return;
  std::lock_guard lock(mutex_);
  err_ << "\r" << ProgressLine(text, 79) << "\x1b[K" << std::flush;
  progressShown_ = true;
}

}  // namespace tw
