// Runs one scan of a folder tree through the main window, as the console program would,
// and prints the duplicate sets: one path a line, an empty line after each set. The scan
// takes size and content; "--bytes" compares content byte by byte instead of by CRC32.
// The wall time of the scan alone goes to standard error.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "messages/messages.h"
#include "platform/locale_info.h"
#include "ui/console/console_main_loop.h"
#include "ui/console/console_user_interface.h"
#include "ui/form1.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: scan_tool FOLDER [--bytes]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const bool bytes = argc > 2 && std::strcmp(argv[2], "--bytes") == 0;

  tw::InitLocale();
  tw::TConsoleMainLoop loop;
  const auto ui = tw::TConsoleUserInterface::ForStandardStreams();
  ui->SetMainLoop(&loop);
  tw::TForm1 form(loop, *ui);
  // Unattended: questions take their defaults and the log is not printed at the end.
  form.SetExecMode(tw::TTwMessages::ExecModePassive);
  form.CBFilename.Checked = false;
  form.CBDate.Checked = false;
  form.CBSize.Checked = true;
  form.CBContent.Checked = true;
  form.ContentCriterion.Methods = bytes ? tw::cmByteByByte : tw::cmFingerprint;
  // Every regular file counts, whatever its attributes.
  form.RBIgnoreAttributes.Checked = true;
  form.RBExcludeAttributes.Checked = false;
  if (!form.AddFolder(form.CLBoxFo, folder, -1, false, tw::dsRecursive)) return 1;

  const auto start = std::chrono::steady_clock::now();
  if (!form.StartScan()) return 1;
  tw::WaitForScanEnd(form);
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;

  int current = -1;
  bool any = false;
  std::string out;
  for (const tw::TResultEntry* entry : form.ResultList().Items()) {
    if (any && entry->SetIndex != current) out += "\n";
    current = entry->SetIndex;
    any = true;
    out += entry->FullName();
    out += "\n";
  }
  if (any) out += "\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fprintf(stderr, "scan: %.3f s, %d files in %d sets\n", seconds.count(), form.ResultList().Count(),
               form.ResultList().SetCount());
  return 0;
}
