/*
 * Routes catalogue messages, looked up by key in TTwCatalogue, to a box, a log line or a taken
 * default answer. Show, ask and log calls format the descriptor's text and hand it to ShowText,
 * AskText or LogLine. The descriptor's LogMode and BoxMode decide the route, together with the
 * shared TTwMessages state: exec mode, script flag and user interface. Countdown and choice
 * questions go straight to the user interface. Every log line reaches TTwLog::Instance() through
 * AddLogEntry.
 */
#include "messages/messages.h"

#include <cerrno>
#include <utility>
#include <vector>

#include "messages/log_text.h"
#include "messages/message_catalogue.h"
#include "platform/locale_info.h"
#include "platform/user_interface.h"
#include "platform/win_error.h"

namespace tw {

namespace {

constexpr int kNoAnswer = 0xFFFF;
// Logged answers use this style instead of the message's own, so every answer line carries the
// same style.
constexpr uint32_t kDefaultAnswerStyle = 0x24;  // Yes/No, question: the question sign

// The low four bits pick the button set; for example, 0x24 gives 4, which CountdownLabels maps to
// Yes and No.
int ButtonSet(uint32_t style) { return static_cast<int>(style & 0xF); }

std::string MessageText(const TMsg& msg, TFormatArgs args) { return Format(msg.Text, args); }

TFormatArgs ArgsOf(std::initializer_list<TFormatArg> args) {
  return TFormatArgs(args.begin(), args.size());
}

// Mode 0 follows the unattended rule, 2 always applies and any other value never does; with both
// modes 0, an unattended run only logs and an attended one only shows the box.
void ShowText(const TMsg& msg, const std::string& text) {
  bool unattended = IsUnattended();
  if (msg.LogMode == 2 || (msg.LogMode == 0 && unattended)) LogLine(msg.Style, text, 0);
  if (msg.BoxMode == 2 || (msg.BoxMode == 0 && !unattended)) MsgBox(text, msg.Style, msg.Icon);
}

// A user interface that cannot ask: every question takes its own default, whatever the
// exec mode, and one without default its safe answer.
bool NobodyToAsk() {
  const TUserInterface* ui = TTwMessages::Instance().UserInterface();
  return ui != nullptr && !ui->CanAsk();
}

// LogMode 1 keeps answers out of the log; otherwise the line is the text followed by the answer's
// label in brackets.
void LogAnswer(const TMsg& msg, const std::string& text, int answer) {
  if (msg.LogMode != 1) LogLine(kDefaultAnswerStyle, text + " [" + AnswerLabel(answer) + "]", 0);
}

// Checked in this order: without a default a person must answer; a user interface that cannot ask
// overrides every mode; BoxMode 0 follows the unattended rule; BoxMode 2 takes the default only in
// passive mode, not merely while a script runs; any other BoxMode asks.
bool TakesDefault(const TMsg& msg, int defaultAnswer) {
  if (defaultAnswer == 0) return false;
  if (NobodyToAsk()) return true;
  if (msg.BoxMode == 0) return IsUnattended();
  if (msg.BoxMode == 2) return TTwMessages::Instance().ExecMode() == TTwMessages::ExecModePassive;
  return false;
}

int AskText(const TMsg& msg, const std::string& text, int defaultAnswer) {
  if (TakesDefault(msg, defaultAnswer)) {
    LogAnswer(msg, text, defaultAnswer);
    return defaultAnswer;
  }
  const int answer = MsgBox(text, msg.Style, msg.Icon);
  // The box was shown with nobody to answer, so the log records what it returned.
  if (NobodyToAsk()) LogAnswer(msg, text, answer);  // the safe answer of a box without default
  return answer;
}

// A Pause label always follows the buttons; for example, set 3 gives Yes, No, Cancel, Pause. Sets
// not listed give an empty list, which AskMsgCountdown turns into kNoAnswer.
std::vector<std::string> CountdownLabels(int buttonSet) {
  std::vector<int> keys;
  switch (buttonSet) {
    case 0: keys = {lblOK}; break;
    case 1: keys = {lblOK, lblCancel}; break;
    case 3: keys = {lblYes, lblNo, lblCancel}; break;
    case 4: keys = {lblYes, lblNo}; break;
    default: return {};
  }
  keys.push_back(lblPause);
  std::vector<std::string> labels;
  for (int key : keys) labels.push_back(Str(key));
  return labels;
}

// Gives a position in CountdownLabels' list: Cancel is second in set 1 (OK, Cancel) and third in
// set 3. Any other answer, including 0, gives -1.
int CountdownDefaultIndex(int buttonSet, int defaultAnswer) {
  switch (defaultAnswer) {
    case idOK:
    case idYes: return 0;
    case idNo: return 1;
    case idCancel: return buttonSet == 1 ? 1 : 2;
    default: return -1;
  }
}

// Maps the chosen label's position back to a button id; only positions 0 to 2 map to a button, and
// all others give kNoAnswer.
int CountdownAnswer(int buttonSet, int index) {
  switch (index) {
    case 0: return (buttonSet == 3 || buttonSet == 4) ? idYes : idOK;
    case 1: return buttonSet == 1 ? idCancel : idNo;
    case 2: return idCancel;
    default: return kNoAnswer;
  }
}

// Code 0 means the entry has no error to explain; any other code is narrowed to 32 bits for the
// details.
std::unique_ptr<TLogDetails> DetailsFor(uint32_t style, int64_t code) {
  int iconClass = IconClassOfStyle(style);
  if (code == 0) return std::make_unique<TTwLogNoDetails>(iconClass);
  return std::make_unique<TTwLogErrorDetails>(iconClass, static_cast<uint32_t>(code));
}

// The code a negative -k stands for: the integer argument k, when there is one.
int64_t CodeFromArguments(TFormatArgs args, int64_t code) {
  if (code >= 0) return code;
  uint64_t position = static_cast<uint64_t>(-(code + 1)) + 1;  // no overflow at INT64_MIN
  // For example, code -2 gives position 2 and reads args[1] only when there are at least two
  // arguments; otherwise the negative code is logged unchanged.
  if (position > args.size()) return code;
  const TFormatArg& arg = args[position - 1];
  if (!arg.IsInteger()) return code;
  return arg.Kind() == TFormatArg::TKind::UInt ? static_cast<int64_t>(arg.AsUInt()) : arg.AsInt();
}

}  // namespace

// A function-local static is initialized once even when threads race to the first call.
TTwMessages& TTwMessages::Instance() {
  static TTwMessages messages;
  return messages;
}

bool TTwMessages::SetExecMode(int mode) {
  // A refused value leaves the current mode in place.
  if (mode < ExecModeDefault || mode > ExecModePassive) return false;
  execMode_.store(mode);
  return true;
}

bool IsUnattended() {
  const TTwMessages& state = TTwMessages::Instance();
  int mode = state.ExecMode();
  // Interactive mode is never unattended, even while a script is active.
  if (mode == TTwMessages::ExecModePassive) return true;
  return mode == TTwMessages::ExecModeDefault && state.ScriptActive();
}

void ShowMsg(int key) {
  const TMsg& msg = TTwCatalogue::Instance().Msg(key);
  ShowText(msg, std::string(msg.Text));
}

void ShowMsgFmt(int key, TFormatArgs args) {
  const TMsg& msg = TTwCatalogue::Instance().Msg(key);
  ShowText(msg, MessageText(msg, args));
}

void ShowMsgFmt(int key, std::initializer_list<TFormatArg> args) { ShowMsgFmt(key, ArgsOf(args)); }

int AskMsg(int key, int defaultAnswer) {
  const TMsg& msg = TTwCatalogue::Instance().Msg(key);
  return AskText(msg, std::string(msg.Text), defaultAnswer);
}

int AskMsgFmt(int key, TFormatArgs args, int defaultAnswer) {
  const TMsg& msg = TTwCatalogue::Instance().Msg(key);
  return AskText(msg, MessageText(msg, args), defaultAnswer);
}

int AskMsgFmt(int key, std::initializer_list<TFormatArg> args, int defaultAnswer) {
  return AskMsgFmt(key, ArgsOf(args), defaultAnswer);
}

void ShowNotice(const TNotice& notice) {
  if (notice.Empty()) return;
  if (notice.Formatted()) {
    ShowMsgFmt(notice.Key(), notice.Args());
  } else {
    ShowMsg(notice.Key());
  }
}

int AskNotice(const TNotice& question, int defaultAnswer) {
  if (question.Formatted()) return AskMsgFmt(question.Key(), question.Args(), defaultAnswer);
  return AskMsg(question.Key(), defaultAnswer);
}

int AskMsgBox(int key, int defaultAnswer) {
  const TMsg& msg = TTwCatalogue::Instance().Msg(key);
  const std::string text(msg.Text);
  // The modes and the unattended rule are not consulted here: only a user interface that cannot
  // ask takes the default, and with default 0 the box is shown even then.
  if (defaultAnswer != 0 && NobodyToAsk()) {
    LogAnswer(msg, text, defaultAnswer);
    return defaultAnswer;
  }
  return MsgBox(text, msg.Style, msg.Icon);
}

int AskMsgCountdown(int key, TFormatArgs args, int defaultAnswer, int seconds) {
  const TMsg& msg = TTwCatalogue::Instance().Msg(key);
  const std::string question = MessageText(msg, args);
  // The dialog fills in the seconds; a percent sign of a file name must stay as it is.
  std::string text = EscapePercent(question) + "\r\n\r\n" + Str(strCountdownDialog);
  // Style bits that name no countdown button set make the label list empty, and the question goes
  // unasked.
  int buttonSet = ButtonSet(msg.Style);
  std::vector<std::string> labels = CountdownLabels(buttonSet);
  if (labels.empty()) return kNoAnswer;
  TUserInterface* ui = TTwMessages::Instance().UserInterface();
  if (ui == nullptr) return kNoAnswer;
  int iconClass = IconClassOfStyle(msg.Style);
  // The dialog returns an index into labels, and CountdownAnswer turns it into a button id.
  int index = ui->CountdownDialog(text, IconClassCaption(iconClass), iconClass,
                                  CountdownDefaultIndex(buttonSet, defaultAnswer), labels, seconds);
  const int answer = CountdownAnswer(buttonSet, index);
  // Nobody could see the count: say in the log what was answered.
  if (!ui->CanAsk()) LogAnswer(msg, question, answer);
  return answer;
}

int AskMsgCountdown(int key, std::initializer_list<TFormatArg> args, int defaultAnswer,
                    int seconds) {
  return AskMsgCountdown(key, ArgsOf(args), defaultAnswer, seconds);
}

int AskChoice(const TChoiceQuestion& choice, int seconds) {
  constexpr int kQuestionIconClass = 2;
  TUserInterface* ui = TTwMessages::Instance().UserInterface();
  // Without a user interface the default index is the answer, and nothing is shown.
  if (ui == nullptr) return choice.DefaultIndex;
  std::string text = Str(choice.Key);
  // The countdown line is added only when there is a countdown to fill it in.
  if (seconds >= 0) text += "\r\n\r\n" + Str(strCountdownDialog);
  std::vector<std::string> labels;
  for (const int label : choice.Labels) labels.push_back(Str(label));
  return ui->CountdownDialog(text, IconClassCaption(kQuestionIconClass), kQuestionIconClass, choice.DefaultIndex,
                             labels, seconds);
}

void LogMsg(int key, int64_t code) {
  const TMsg& msg = TTwCatalogue::Instance().Msg(key);
  // Nothing is formatted, so the text is logged exactly as the catalogue stores it.
  LogLine(msg.Style, std::string(msg.Text), code);
}

void LogMsgFmt(int key, TFormatArgs args, int64_t code) {
  const TMsg& msg = TTwCatalogue::Instance().Msg(key);
  std::string text = MessageText(msg, args);
  // Formatting runs before the code is resolved, so a template that fails to format throws before
  // anything is logged.
  LogLine(msg.Style, text, CodeFromArguments(args, code));
}

void LogMsgFmt(int key, std::initializer_list<TFormatArg> args, int64_t code) {
  LogMsgFmt(key, ArgsOf(args), code);
}

void ShowWriteFailure(int key, const std::string& path, uint32_t code) {
  ShowNotice(WriteFailureNotice(key, path, code));
}

void LogWriteFailure(int key, const std::string& path, uint32_t code) {
  // A code with a message of its own gives another key, whose text takes only the path; the code
  // is still logged as the entry's code.
  const int shown = WriteFailureKey(key, code);
  if (shown == key) {
    LogMsgFmt(key, {path, static_cast<int64_t>(code)}, code);
  } else {
    LogMsgFmt(shown, {path}, code);
  }
}

void LogMsgExcept(int key, TFormatArgs args, std::unique_ptr<TExceptionReport> report) {
  const TMsg& msg = TTwCatalogue::Instance().Msg(key);
  std::string text = MessageText(msg, args);
  AddLogEntry(msg.Style, text, std::make_unique<TTwLogExceptDetails>(std::move(report)));
}

void LogMsgExcept(int key, std::initializer_list<TFormatArg> args,
                  std::unique_ptr<TExceptionReport> report) {
  LogMsgExcept(key, ArgsOf(args), std::move(report));
}

void LogEscapedException(const std::exception_ptr& error, std::string state) noexcept {
  try {
    // Any exception is swallowed, because one leaving a noexcept function would call
    // std::terminate.
    std::unique_ptr<TExceptionReport> report = MakeExceptionReport(error, std::move(state));
    // Copied before the report is moved into the log entry that carries it.
    const std::string message = report->Message();
    LogMsgExcept(logUnhandledException, {message}, std::move(report));
  } catch (...) {
  }
}

void LogLine(uint32_t style, const std::string& text, int64_t code) {
  AddLogEntry(style, text, DetailsFor(style, code));
}

void AddLogEntry(uint32_t style, const std::string& text, std::unique_ptr<TLogDetails> details) {
  TTwLog::Instance().Add(BuildLogLine(style, text), std::move(details));
}

int MsgBox(const std::string& text, uint32_t style, uint16_t icon) {
  TUserInterface* ui = TTwMessages::Instance().UserInterface();
  // Without a user interface the box answers as an unanswered one would, so callers still get a
  // button id.
  if (ui == nullptr) return UnansweredBoxAnswer(style);
  return ui->MessageBox(text, IconClassCaption(IconClassOfStyle(style)), style, icon);
}

const std::string& AnswerLabel(int answer) {
  switch (answer) {
    case idOK: return Str(lblOK);
    case idCancel: return Str(lblCancel);
    case idYes: return Str(lblYes);
    case idNo: return Str(lblNo);
    default: return Str(0);
  }
}

int UnansweredBoxAnswer(uint32_t style) {
  // For example, set 0 (OK only) answers OK, set 4 (Yes/No) answers No, and any other set answers
  // Cancel.
  switch (ButtonSet(style)) {
    case 0: return idOK;
    case 4: return idNo;
    default: return idCancel;
  }
}

}  // namespace tw
