// Runs one scan of a folder tree as a library operation, with no window model, and prints
// the duplicate sets: one path a line, an empty line after each set. The scan takes size
// and content; "--bytes" compares content byte by byte instead of by CRC32. The wall time
// of the scan alone goes to standard error.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/scan_request.h"
#include "engine/tw_status_server.h"
#include "messages/messages.h"
#include "platform/locale_info.h"
#include "platform/memory_use.h"
#include "results/result_list.h"
#include "console/console_main_loop.h"
#include "ui/form_reporter.h"

namespace {

// The scan's status texts are of no use here; a worker's crash report is.
class TQuietStatusWindow : public tw::TStatusWindow {
 public:
  tw::TReporter& Reporter() override { return reporter_; }
  void ShowStatusText(int, const std::optional<std::string>&) override {}
  void StartAnimation(int) override {}
  void ResetProgress(int32_t) override {}
  void FillCrashState(tw::TCrashState&) override {}
  void ShowExceptionReport(const tw::TExceptionReport&) override {
    std::fprintf(stderr, "scan_tool: a worker crashed; see the scan log\n");
  }

 private:
  tw::TFormReporter reporter_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: scan_tool FOLDER [--bytes]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const bool bytes = argc > 2 && std::strcmp(argv[2], "--bytes") == 0;
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "scan_tool: %s is not a folder\n", folder.c_str());
    return 1;
  }

  tw::ReturnFreedMemoryPromptly();
  tw::InitLocale();
  // Unattended: questions take their defaults.
  tw::TTwMessages::Instance().SetExecMode(tw::TTwMessages::ExecModePassive);
  tw::TConsoleMainLoop loop;
  TQuietStatusWindow window;
  tw::TTwStatusServer status(loop, window);
  tw::TResultList results;

  tw::TScanRequest request;
  request.FreshList = {{tw::dsRecursive, folder}};
  request.Criteria.Size = tw::TSizeCriterion();
  request.Criteria.Content = tw::TContentCriterion();
  request.Criteria.Content->Methods = bytes ? tw::cmByteByByte : tw::cmFingerprint;
  // Every regular file counts, whatever its attributes.
  request.Attributes.Mode = tw::fmIgnore;
  tw::TScanPlan plan = tw::PlanScan(request);

  const auto start = std::chrono::steady_clock::now();
  {
    tw::TScanRun run(loop, status);
    if (!run.Start(std::move(plan), results)) return 1;
    run.Wait();
  }
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  status.Detach();

  int current = -1;
  bool any = false;
  std::string out;
  for (const tw::TResultEntry* entry : results.Items()) {
    if (any && entry->SetIndex != current) out += "\n";
    current = entry->SetIndex;
    any = true;
    out += entry->FullName();
    out += "\n";
  }
  if (any) out += "\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fprintf(stderr, "scan: %.3f s, %d files in %d sets\n", seconds.count(), results.Count(),
               results.SetCount());
  return 0;
}
