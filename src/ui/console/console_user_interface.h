#pragma once
// The user-interface port on a terminal: boxes and questions are printed; a question reads
// its answer from standard input when that is a terminal, otherwise it takes the safe answer
// (Cancel, else No, else OK). Window-only effects do nothing. While a scan runs a progress
// line is kept on standard error when that is a terminal.
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/user_interface.h"

namespace tw {

class TMainLoop;

class TConsoleUserInterface : public TUserInterface {
 public:
  // inputIsTerminal: questions are asked on in; errorIsTerminal: progress lines go to err.
  TConsoleUserInterface(std::istream& in, std::ostream& out, std::ostream& err, bool inputIsTerminal,
                        bool errorIsTerminal);
  // On the process's standard streams, asking only where they are terminals.
  static std::unique_ptr<TConsoleUserInterface> ForStandardStreams();

  // ProcessMessages runs this loop's pending calls; none set: it does nothing.
  void SetMainLoop(TMainLoop* loop) { loop_ = loop; }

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

  std::istream& in_;
  std::ostream& out_;
  std::ostream& err_;
  const bool inputIsTerminal_;
  const bool errorIsTerminal_;
  TMainLoop* loop_ = nullptr;
  std::mutex mutex_;  // workers may raise boxes while the main thread prints
  bool progressShown_ = false;
};

// The answer a box gives when nobody can be asked: Cancel, else No, else OK.
int SafeAnswerForButtons(uint32_t style);
// The status text cut to at most width characters (UTF-8 characters, never split), with
// tabs as spaces.
std::string ProgressLine(const std::string& text, size_t width);

}  // namespace tw
