#pragma once
// Raising catalogue messages: shown in a box, answered by default, or written to the
// scan log, as each message's descriptor and the unattended rule decide. Any thread may
// call these; boxes go through the user-interface port, which owns the threading.
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "messages/exception_report.h"
#include "messages/log_text.h"
#include "messages/report.h"
#include "messages/tw_log.h"
#include "platform/delphi_format.h"

namespace tw {

class TUserInterface;

// The state the unattended rule reads. Set on the main thread, read by worker threads.
class TTwMessages {
 public:
  enum : int { ExecModeDefault = 0, ExecModeInteractive = 1, ExecModePassive = 2 };

  static TTwMessages& Instance();

  TTwMessages(const TTwMessages&) = delete;
  TTwMessages& operator=(const TTwMessages&) = delete;

  // Null when no one is there to ask: boxes then answer as an unanswered box would.
  void SetUserInterface(TUserInterface* ui) { ui_.store(ui); }
  TUserInterface* UserInterface() const { return ui_.load(); }

  // 0 'd', 1 'i', 2 'p'; any other value is refused (false) and the mode stays.
  bool SetExecMode(int mode);
  int ExecMode() const { return execMode_.load(); }

  // The script executor's Active flag.
  void SetScriptActive(bool active) { scriptActive_.store(active); }
  bool ScriptActive() const { return scriptActive_.load(); }

 private:
  TTwMessages() = default;

  std::atomic<TUserInterface*> ui_{nullptr};
  std::atomic<int> execMode_{ExecModeDefault};
  std::atomic<bool> scriptActive_{false};
};

using TFormatArgs = std::span<const TFormatArg>;

// Exec mode 'p', or exec mode 'd' while a script is active.
bool IsUnattended();

// A template that does not fit its arguments throws EFormatError before anything is
// shown or logged.
void ShowMsg(int key);
void ShowMsgFmt(int key, TFormatArgs args);
void ShowMsgFmt(int key, std::initializer_list<TFormatArg> args);

int AskMsg(int key, int defaultAnswer);
int AskMsgFmt(int key, TFormatArgs args, int defaultAnswer);
int AskMsgFmt(int key, std::initializer_list<TFormatArg> args, int defaultAnswer);

// A message as a value, shown or asked as ShowMsg/ShowMsgFmt and AskMsg/AskMsgFmt would;
// an empty notice shows nothing.
void ShowNotice(const TNotice& notice);
int AskNotice(const TNotice& question, int defaultAnswer);

// A question that is always a box, whatever the modes (askReallyAbort: only a person
// presses Cancel). With nobody to ask the default is taken and logged.
int AskMsgBox(int key, int defaultAnswer);

// Always asks, in the countdown dialog; 0xFFFF for a button set without labels or a
// dialog that could not be shown.
int AskMsgCountdown(int key, TFormatArgs args, int defaultAnswer, int seconds);
int AskMsgCountdown(int key, std::initializer_list<TFormatArg> args, int defaultAnswer,
                    int seconds);

// Always asks in the countdown dialog, counting down from seconds (none when negative); the
// default index with nobody to ask, and a negative index when the dialog was closed.
int AskChoice(const TChoiceQuestion& choice, int seconds);

// The log operations write whatever the descriptor's modes say.
void LogMsg(int key, int64_t code);
// A negative code -k takes the code from argument k (from 1) when there are k arguments
// and that one is an integer.
void LogMsgFmt(int key, TFormatArgs args, int64_t code);
void LogMsgFmt(int key, std::initializer_list<TFormatArg> args, int64_t code);
void LogMsgExcept(int key, TFormatArgs args, std::unique_ptr<TExceptionReport> report);
void LogMsgExcept(int key, std::initializer_list<TFormatArg> args,
                  std::unique_ptr<TExceptionReport> report);
// An exception that escaped the code that ran it, logged with its report; state names
// what ran. Never throws: a log that fails here has nobody left to tell.
void LogEscapedException(const std::exception_ptr& error, std::string state) noexcept;

// A file the user named could not be written: a name that cannot take a file at all
// (ERROR_BAD_FILE_TYPE, a symbolic link loop) has a message of its own; any other failure
// is key with the name and the code.
void ShowWriteFailure(int key, const std::string& path, uint32_t code);
void LogWriteFailure(int key, const std::string& path, uint32_t code);

void LogLine(uint32_t style, const std::string& text, int64_t code);
void AddLogEntry(uint32_t style, const std::string& text, std::unique_ptr<TLogDetails> details);

// The standard box, captioned by the style's icon class.
int MsgBox(const std::string& text, uint32_t style, uint16_t icon);

// The label of an answer.
const std::string& AnswerLabel(int answer);          // entry 0 for an unknown answer

// What a box answers when there is no user interface to show it.
int UnansweredBoxAnswer(uint32_t style);

}  // namespace tw
