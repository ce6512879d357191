// The console program: runs the command-line script against the main window model, with
// questions on the terminal (or answered by default when nobody can answer), and ends
// when the script has run to its end.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <string>
#include <vector>

#include "messages/crash_handler.h"
#include "messages/languages.h"
#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "messages/tw_log.h"
#include "platform/data_folder.h"
#include "platform/delphi_format.h"
#include "platform/locale_info.h"
#include "platform/memory_use.h"
#include "platform/registry.h"
#include "script/tw_scr_parent.h"
#include "script/tw_script_host.h"
#include "script/tw_script_start.h"
#include "console/console_interrupt.h"
#include "console/console_main_loop.h"
#include "console/console_user_interface.h"
#include "ui/form1.h"

namespace {

// The catalogue's texts use CR LF line breaks; a terminal wants LF.
std::string ForTerminal(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

bool AsksForHelp(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-help" || arg == "-h" || arg == "-?" || arg == "/?") return true;
  }
  return argc == 2 && std::string_view(argv[1]) == "help";
}

// The language decision the window makes at start: -lang, the stored setting, the system.
void ChooseConsoleLanguage(const std::string& commandLine, tw::TUserInterface& ui) {
  tw::TTwMessages::Instance().SetUserInterface(&ui);
  const std::string folder = tw::DataFolder();
  tw::TLanguageChoice choice = tw::ChooseLanguage(folder, commandLine, tw::StoredLanguageId(tw::DefaultHiveFiles()));
  tw::LoadChosenLanguage(folder, choice);
}

// A crash on purpose in a worker thread, for the tests of the crash report only.
__attribute__((noinline)) void CrashTestWorkerFault(const std::string& kind) {
  if (kind == "throw") throw std::logic_error("crash test in a worker thread");
  if (kind == "abort") std::abort();
  // An address the compiler cannot see through, on the never-mapped first page.
  volatile uintptr_t nowhere = 16;
  *reinterpret_cast<volatile int*>(nowhere) = 1;
}

void RunCrashTestIfAsked() {
  const char* kind = std::getenv("TWINSIFT_CRASH_TEST");
  if (kind == nullptr || *kind == '\0') return;
  std::thread worker([k = std::string(kind)] { CrashTestWorkerFault(k); });
  worker.join();
}

// The terminal, except that an exception report from a scan thread also goes to a file and
// makes the program end with status 1. Answers are read with poll, so a countdown runs out
// on a terminal where nobody types.
class TReportingConsole : public tw::TConsoleUserInterface {
 public:
  TReportingConsole()
      : TConsoleUserInterface(StandardInput(), std::cout, std::cerr, StandardTerminals(),
                              tw::CountdownTick(std::getenv(tw::kCountdownTickVariable))) {}
  void ShowExceptionReport(const tw::TExceptionReport& report) override {
    reported_ = true;
    tw::WriteCrashReport(report);
  }
  bool Reported() const { return reported_; }

 private:
  std::atomic<bool> reported_{false};
};

// Waits for the scans the script starts; the script itself goes on from ScanFinished.
void RunWhileScriptWaits(tw::TForm1& form, tw::TTwScrParent& root) {
  while (root.Active()) {
    if (form.ScanRunning()) {
      tw::WaitForScanEnd(form);
      continue;
    }
    // Waiting with no scan running would never end.
    form.MainLoop().RunPending(std::chrono::milliseconds(50));
    if (root.Active() && !form.ScanRunning()) {
      root.Clear();
      break;
    }
  }
}

// Unattended, the reasons went to the scan log only: show them where the caller looks.
void ReportFailure() {
  const std::vector<std::string> lines = tw::TTwLog::Instance().Lines();
  if (lines.empty()) {
    std::cerr << ForTerminal(tw::Str(tw::strScriptStopped)) << "\n";
    return;
  }
  std::cerr << ForTerminal(tw::Str(tw::strScriptStoppedLog)) << "\n";
  for (const std::string& line : lines) std::cerr << line << "\n";
}

// Settings that could not be written are said where the caller looks; the script's own
// result stands.
void SaveSettings(tw::TForm1& form) {
  const uint32_t error = form.FormClose();
  if (error == 0) return;
  const std::string& path = tw::DefaultHiveFiles().CurrentUser;
  tw::LogWriteFailure(tw::msgCreateFileFailed, path, error);
  std::cerr << "twinsift: " << ForTerminal(tw::WriteFailureText(tw::msgCreateFileFailed, path, error)) << "\n";
}

// The live log file is the record of what an unattended run did: lines it did not take go to
// standard error at once, the first of them followed by the failure itself (the log adds it
// as an entry), and the run ends with status 1.
void ReportLostLogLines() {
  // On a terminal the line first clears the progress text it would otherwise run into.
  const std::string clear = ::isatty(STDERR_FILENO) != 0 ? "\r\x1b[K" : "";
  tw::TTwLog::Instance().SetLostLineSink([clear](const std::string& line) {
    std::cerr << clear + ForTerminal(line) + "\n" << std::flush;
  });
}

int Run(int argc, char** argv) {
  tw::TConsoleMainLoop loop;
  auto ui = std::make_unique<TReportingConsole>();
  ui->SetMainLoop(&loop);
  const std::string commandLine = tw::CommandLineFromArgs(argc, argv);
  ChooseConsoleLanguage(commandLine, *ui);
  if (argc <= 1 || AsksForHelp(argc, argv)) {
    std::cout << ForTerminal(tw::Str(tw::strUsage)) << std::flush;
    return 0;
  }
  RunCrashTestIfAsked();
  ReportLostLogLines();
  tw::TForm1 form(loop, *ui);
  // The window reads its settings while it is made and writes them when it closes; the
  // console's start and end are those moments.
  form.LoadSettings();
  // The console has no box to turn saving on: a first start writes the store (the defaults
  // and what the script changed), so that there is one to edit. nosavereg still prevents it.
  if (!form.Common.SettingsExist()) form.Common.SetChecked(tw::TCommonBox::CheckBoxSaveReg, true);
  // Nothing to cancel: Ctrl-C ends the program at once, whatever the main thread is doing.
  tw::TConsoleInterrupt interrupt([&loop, &form] {
    if (!form.BusyForOtherThreads()) tw::TConsoleInterrupt::EndProgram();
    loop.Post([&form] { tw::CancelOnInterrupt(form); });
  });
  tw::TForm1ScriptHost host(form);
  tw::TTwScrParent root(&host);
  root.SetOnActiveChange([](bool active) { tw::TTwMessages::Instance().SetScriptActive(active); });

  int scriptResult = tw::srDone;
  form.OnScanFinished = [&] {
    if (root.Active()) scriptResult = root.Execute();
  };
  form.OnAbortScript = [&] {
    if (!root.Active()) return;
    root.Clear();
    scriptResult = tw::srFailed;
  };

  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const tw::TStartupResult start =
      tw::StartScript(root, host, commandLine, arguments);
  scriptResult = start.ScriptResult;
  RunWhileScriptWaits(form, root);
  if (::isatty(STDERR_FILENO) != 0) std::cerr << "\r\x1b[K" << std::flush;

  const bool failed = start.ImportFailed || start.ParseFailed || scriptResult == tw::srFailed || ui->Reported();
  if (failed) ReportFailure();
  SaveSettings(form);
  const bool logLost = tw::TTwLog::Instance().FirstFailure().has_value();
  return failed || logLost ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  tw::InitLocale();
  tw::ReturnFreedMemoryPromptly();
  tw::InstallCrashHandlers(tw::DefaultCrashReportFolder());
  try {
    return Run(argc, argv);
  } catch (...) {
    return tw::ReportFatalException(std::current_exception());
  }
}
