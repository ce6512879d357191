/*
 * Shows the user-interface port on a terminal. Boxes and dialogs print their text on out_ and,
 * when input is a terminal, read the answer from in_ through ReadLine; otherwise each takes a
 * fixed answer and prints it after an arrow. Every printing method holds mutex_ and calls
 * ClearProgressLine first, so a status line that ShowStatus left on err_ is erased before other
 * output appears. ProcessMessages passes control to the loop given to SetMainLoop, and only on
 * that loop's main thread.
 */
#include "ui/console/console_user_interface.h"

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <iostream>

#include "messages/exception_report.h"
#include "messages/messages.h"
#include "messages/tw_log.h"
#include "platform/delphi_format.h"
#include "platform/main_loop.h"

namespace tw {

namespace {

// Only the low four bits of a style choose the buttons, and any other value is treated as a lone
// OK.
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
    // Only carriage returns are dropped and line feeds stay, so each CRLF pair becomes one
    // terminal line break.
    if (text[i] == '\r') continue;
    out += text[i];
  }
  return out;
}

}  // namespace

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

std::string ProgressLine(const std::string& text, size_t width) {
  std::string out;
  size_t chars = 0;
  for (size_t i = 0; i < text.size() && chars < width;) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the sequence length. For example 0xC3 has top bits 110 and starts a
    // two-byte character, so é takes two bytes but one column. A continuation or invalid byte is
    // taken alone, and the width counts characters, not bytes.
    size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // A sequence cut short by the end of the text is copied one byte at a time, so the append
    // never reads past the end.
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

TConsoleUserInterface::TConsoleUserInterface(std::istream& in, std::ostream& out, std::ostream& err,
                                             bool inputIsTerminal, bool errorIsTerminal)
    : in_(in), out_(out), err_(err), inputIsTerminal_(inputIsTerminal), errorIsTerminal_(errorIsTerminal) {}

std::unique_ptr<TConsoleUserInterface> TConsoleUserInterface::ForStandardStreams() {
  return std::make_unique<TConsoleUserInterface>(std::cin, std::cout, std::cerr, ::isatty(STDIN_FILENO) == 1,
                                                 ::isatty(STDERR_FILENO) == 1);
}

void TConsoleUserInterface::ClearProgressLine() {
  if (!progressShown_) return;
  // The carriage return goes back to column one and the escape sequence erases the rest of the
  // line.
  err_ << "\r\x1b[K" << std::flush;
  progressShown_ = false;
}

std::optional<std::string> TConsoleUserInterface::ReadLine(const std::string& prompt) {
  // Without a terminal no prompt is printed and nothing is read, so callers take their fixed
  // answer.
  if (!inputIsTerminal_) return std::nullopt;
  out_ << prompt << std::flush;
  std::string line;
  if (!std::getline(in_, line)) return std::nullopt;
  return line;
}

int TConsoleUserInterface::MessageBox(const std::string& text, const std::string& caption, uint32_t style,
                                      uint16_t) {
  std::lock_guard lock(mutex_);
  ClearProgressLine();
  out_ << caption << ": " << TerminalText(text) << "\n";
  const std::vector<TChoice> choices = ChoicesFor(style);
  if (choices.size() == 1) {
    out_ << std::flush;
    return choices.front().Answer;
  }
  for (;;) {
    const std::optional<std::string> line = ReadLine(Prompt(choices));
    if (!line) break;
    // Only the first non-blank character counts. A matching key, in either case, answers; any
    // other character or a blank line shows the prompt again. End of input leaves the loop.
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

int TConsoleUserInterface::CountdownDialog(const std::string& text, const std::string& caption, int,
                                           int defaultIndex, const std::vector<std::string>& labels, int seconds) {
  std::lock_guard lock(mutex_);
  ClearProgressLine();
  std::string shown;
  // The text may take the seconds as an argument, and a template that does not fit is shown
  // unformatted. No countdown runs here; the dialog waits for a line like any other question.
  if (!TryFormat(text, std::initializer_list<TFormatArg>{seconds}, shown)) shown = text;
  out_ << caption << ": " << TerminalText(shown) << "\n";
  for (size_t i = 0; i < labels.size(); ++i) out_ << "  " << (i + 1) << ") " << labels[i] << "\n";
  for (;;) {
    const std::optional<std::string> line = ReadLine("> ");
    if (!line) break;
    try {
      // Labels are numbered from 1, so typing 2 returns index 1. stoi reads a leading number, so
      // 2x counts as 2. Text without a number, a number too large, or one outside 1..labels.size()
      // asks again.
      const int choice = std::stoi(*line);
      if (choice >= 1 && choice <= static_cast<int>(labels.size())) return choice - 1;
    } catch (const std::exception&) {
      // not a number: ask again
    }
  }
  out_ << "-> " << (defaultIndex + 1) << "\n" << std::flush;
  return defaultIndex;
}

std::optional<std::string> TConsoleUserInterface::AskPath(const std::string& title, const std::string& initial) {
  std::lock_guard lock(mutex_);
  ClearProgressLine();
  // The initial path is only shown in brackets; an empty answer returns nothing and does not take
  // it.
  std::optional<std::string> line = ReadLine(title + (initial.empty() ? "" : " [" + initial + "]") + ": ");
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
  // Pending calls run with a zero timeout, and only from the loop's main thread. From another
  // thread, or with no loop set, nothing happens.
  if (loop_ != nullptr && loop_->IsMainThread()) loop_->RunPending(std::chrono::milliseconds(0));
}

void TConsoleUserInterface::ShowStatus(const std::string& text) {
  if (!errorIsTerminal_) return;
  std::lock_guard lock(mutex_);
  // The text is cut to 79 characters. The trailing erase removes what is left of a longer earlier
  // status, and progressShown_ lets the next box clear the line.
  err_ << "\r" << ProgressLine(text, 79) << "\x1b[K" << std::flush;
  progressShown_ = true;
}

}  // namespace tw
