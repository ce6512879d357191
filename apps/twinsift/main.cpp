// The console program: runs the command-line script against the main window model, with
// questions on the terminal (or answered by default when nobody can answer), and ends
// when the script has run to its end.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "messages/tw_log.h"
#include "platform/delphi_format.h"
#include "platform/locale_info.h"
#include "platform/registry.h"
#include "script/tw_scr_parent.h"
#include "script/tw_script_host.h"
#include "ui/console/console_interrupt.h"
#include "ui/console/console_main_loop.h"
#include "ui/console/console_user_interface.h"
#include "ui/form1.h"

namespace {

constexpr const char* kUsage =
    "Usage: twinsift [RESULTS.twr] -command [parameters] ...\n"
    "\n"
    "Finds duplicate files. The switches form a script that runs in the order written;\n"
    "the first command that fails stops it (exit status 1).\n"
    "\n"
    "Example:\n"
    "  twinsift -execmode p -addfolder /data -setcompare s c -run -exportresults t /tmp/dupes.txt\n"
    "\n"
    "Common commands:\n"
    "  -execmode d|i|p            default, interactive or passive (questions take their defaults)\n"
    "  -addfolder [f|l] [s|r|x|i] \"PATH\"   add a folder (fresh or library list)\n"
    "  -addmask [l|x] [y|n] \"MASK\"         limit to or exclude file names\n"
    "  -setcompare [n] [s] [d] [c]           compare names, sizes, dates, contents\n"
    "  -run                       scan; the script goes on when the scan has finished\n"
    "  -sortby KEY [a|b]  -groupby KEY [a|b]  keys n p s d c i l t\n"
    "  -checkall|checkfirst|checklast|checkselected [y|n]\n"
    "  -exportresults [a|t|b] \"FILE\"        text (.txt) or result list (.twr)\n"
    "  -importresults \"FILE\"   -showlog   -savelog [a|o] \"FILE\"   -logfile [a|o] \"FILE\"\n"
    "  -onerror COMMAND          run COMMAND when a later command fails\n"
    "\n"
    "Ctrl-C during a scan or a file action is its Cancel button: it asks whether to cancel\n"
    "(without a terminal it cancels); a second Ctrl-C meanwhile ends the program at once.\n";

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
    std::cerr << "twinsift: the script stopped.\n";
    return;
  }
  std::cerr << "twinsift: the script stopped; scan log:\n";
  for (const std::string& line : lines) std::cerr << line << "\n";
}

// Settings that could not be written are said where the caller looks; the script's own
// result stands.
void SaveSettings(tw::TForm1& form) {
  const uint32_t error = form.FormClose();
  if (error == 0) return;
  const std::string text = tw::Format(tw::TTwCatalogue::Instance().Msg(tw::msgCreateFileFailed).Text,
                                      {tw::DefaultHiveFiles().CurrentUser, error});
  tw::LogMsgFmt(tw::msgCreateFileFailed, {tw::DefaultHiveFiles().CurrentUser, error}, error);
  std::cerr << "twinsift: " << text << "\n";
}

int Run(int argc, char** argv) {
  tw::InitLocale();
  tw::TConsoleMainLoop loop;
  std::unique_ptr<tw::TConsoleUserInterface> ui = tw::TConsoleUserInterface::ForStandardStreams();
  ui->SetMainLoop(&loop);
  tw::TForm1 form(loop, *ui);
  // The window reads its settings while it is made and writes them when it closes; the
  // console's start and end are those moments.
  form.LoadSettings();
  // The console has no box to turn saving on: a first start writes the store (the defaults
  // and what the script changed), so that there is one to edit. nosavereg still prevents it.
  if (!form.SettingsExist) form.CheckBoxSaveReg.Checked = true;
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
      tw::StartScript(root, host, tw::CommandLineFromArgs(argc, argv), arguments);
  scriptResult = start.ScriptResult;
  RunWhileScriptWaits(form, root);
  if (::isatty(STDERR_FILENO) != 0) std::cerr << "\r\x1b[K" << std::flush;

  const bool failed = start.ImportFailed || start.ParseFailed || scriptResult == tw::srFailed;
  if (failed) ReportFailure();
  SaveSettings(form);
  return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc <= 1) {
    std::cout << kUsage;
    return 0;
  }
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "twinsift: " << e.what() << "\n";
    return 1;
  }
}
