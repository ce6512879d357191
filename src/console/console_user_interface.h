#pragma once
// The user-interface port on a terminal: boxes and questions are printed; a question reads
// its answer from standard input when that is a terminal, otherwise nobody can ask
// (CanAsk false): the message raisers then take each question's own default, and a box
// asked all the same takes the safe answer (Cancel, else No, else OK). The countdown
// dialog counts down on the terminal, and runs out to its default also when the input ends
// meanwhile; a count stopped with Pause that meets the end of input answers as the window's
// close box does (the last answer: Cancel, else No). Window-only effects do nothing. While
// a scan runs a progress line is kept on standard error when that is a terminal.
#include <chrono>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/user_interface.h"
#include "console/terminal_input.h"

namespace tw {

class TMainLoop;

// Which of the three streams are terminals.
struct TConsoleTerminals {
  bool Input = false;   // questions are asked
  bool Output = false;  // the countdown is redrawn in place
  bool Error = false;   // the progress line is shown
};

class TConsoleUserInterface : public TUserInterface {
 public:
  // tick: one second of the countdown (tests make it short).
  TConsoleUserInterface(std::unique_ptr<TTerminalInput> input, std::ostream& out, std::ostream& err,
                        TConsoleTerminals terminals,
                        std::chrono::milliseconds tick = std::chrono::milliseconds(1000));
  // inputIsTerminal: questions are asked on in; errorIsTerminal: progress lines go to err.
  TConsoleUserInterface(std::istream& in, std::ostream& out, std::ostream& err, bool inputIsTerminal,
                        bool errorIsTerminal);
  // For a program on the process's standard streams: standard input read with poll, so
  // that a countdown runs out while nobody types and Ctrl-C during a question ends the
  // program (TConsoleInterrupt), and which of the three streams are terminals (questions
  // are asked only where they are).
  static std::unique_ptr<TTerminalInput> StandardInput();
  static TConsoleTerminals StandardTerminals();

  // ProcessMessages runs this loop's pending calls; none set: it does nothing.
  void SetMainLoop(TMainLoop* loop) { loop_ = loop; }

  bool CanAsk() const override { return terminals_.Input; }
  int MessageBox(const std::string& text, const std::string& caption, uint32_t style, uint16_t ownIcon) override;
  int CountdownDialog(const std::string& text, const std::string& caption, int iconClass, int defaultIndex,
                      const std::vector<std::string>& labels, int seconds) override;
  std::optional<std::string> ChooseFolder(const std::string& title, const std::string& initialFolder) override;
  std::optional<std::string> OpenFileDialog(const TFileDialogOptions& options) override;
  std::optional<std::string> SaveFileDialog(const TFileDialogOptions& options) override;
  void ShowScanLog() override;
  void ShowExceptionReport(const TExceptionReport& report) override;
  void PointAtEntry(int) override {}
  void SetBusyCursor(bool) override {}
  void ProcessMessages() override;
  void SetClipboardText(const std::string&) override {}
  void ShowStatus(const std::string& text) override;

 private:
  std::optional<std::string> ReadLine(const std::string& prompt);
  std::optional<std::string> AskPath(const std::string& title, const std::string& initial);
  void ClearProgressLine();
  void RedrawCountdownLine(const std::string& line);

  std::unique_ptr<TTerminalInput> input_;
  std::ostream& out_;
  std::ostream& err_;
  const TConsoleTerminals terminals_;
  const std::chrono::milliseconds tick_;
  TMainLoop* loop_ = nullptr;
  std::mutex mutex_;  // workers may raise boxes while the main thread prints
  bool progressShown_ = false;
};

// A countdown text cut in two: the line with the count ("%d"), redrawn each second, and
// the rest, printed once.
struct TCountdownText {
  std::string Body;
  std::string Live;
};
TCountdownText SplitCountdownText(const std::string& text);

// One second of the countdown: setting (the value of TWINSIFT_COUNTDOWN_TICK_MS, may be
// null) when it is a whole number of milliseconds from 1 to 1000, else a real second. The
// tests of the program on a terminal run the count fast with it.
inline constexpr const char* kCountdownTickVariable = "TWINSIFT_COUNTDOWN_TICK_MS";
std::chrono::milliseconds CountdownTick(const char* setting);

// The answer a box gives when nobody can be asked: Cancel, else No, else OK.
int SafeAnswerForButtons(uint32_t style);
// The status text cut to at most width characters (UTF-8 characters, never split), with
// tabs as spaces.
std::string ProgressLine(const std::string& text, size_t width);

}  // namespace tw
