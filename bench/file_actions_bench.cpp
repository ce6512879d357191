// Deleting checked files from a list of a million entries: the cost must grow with the
// number of checked files, not with checked files times list length. The checked entries
// and the copies that stay beside them are real small files (in /dev/shm when there is one,
// else the temporary folder), spread evenly over the list; the rest of the list names files
// that are never touched. A second case deletes a few large duplicates, where the cost of
// making sure the copy that stays still holds the same bytes shows.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/file_infos.h"
#include "messages/messages.h"
#include "platform/file_time.h"
#include "platform/user_interface.h"
#include "results/file_actions.h"
#include "ui/form_reporter.h"

namespace {

namespace fs = std::filesystem;

constexpr int kEntries = 1000000;
constexpr int kFilesPerFolder = 1000;

class TQuietUserInterface : public tw::TUserInterface {
 public:
  int MessageBox(const std::string&, const std::string&, uint32_t, uint16_t) override { return tw::idYes; }
  int CountdownDialog(const std::string&, const std::string&, int, int, const std::vector<std::string>&,
                      int) override {
    return 0;
  }
  std::optional<std::string> ChooseFolder(const std::string&, const std::string&) override { return {}; }
  std::optional<std::string> OpenFileDialog(const tw::TFileDialogOptions&) override { return {}; }
  std::optional<std::string> SaveFileDialog(const tw::TFileDialogOptions&) override { return {}; }
  void ShowScanLog() override {}
  void ShowExceptionReport(const tw::TExceptionReport&) override {}
  void PointAtEntry(int) override {}
  void SetBusyCursor(bool) override {}
  void ProcessMessages() override {}
  void SetClipboardText(const std::string&) override {}
  void ShowStatus(const std::string&) override {}
};

class TBenchHost : public tw::TFileActionHost {
 public:
  tw::TResultList& ResultList() override { return list; }
  tw::TUserInterface& UI() override { return ui; }
  tw::TReporter& Reporter() override { return reporter; }
  uint8_t ScanCriteria() const override { return 0; }
  bool FindEmptyDirs() const override { return false; }
  bool HideExtensions() const override { return false; }
  bool Aborted() const override { return false; }
  void SetAborted(bool) override {}
  void BeginFileOperation() override {}
  void EndFileOperation() override {}
  void ShowStatusLine(const std::string&) override {}
  void StartAnimation(int) override {}
  void StopAnimation() override {}
  void SetCancelEnabled(bool) override {}
  void StartProgress(int32_t) override {}
  void StepProgress() override {}
  void StopProgress() override {}
  void SetListEnabled(bool) override {}

  TQuietUserInterface ui;
  tw::TFormReporter reporter;
  tw::TResultList list;
};

std::string ScratchRoot() {
  const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string pattern = (base / "twbenchXXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern + "/";
}

// A file of the given content below folder, described as a scan would describe it.
tw::TFileInfosPtr RealFile(const std::string& folder, const std::string& name, const std::string& content) {
  tw::TFileInfosPtr record = tw::NewFileInfos();
  record->Name = name;
  record->Path = folder;
  std::ofstream(folder + name, std::ios::binary) << content;
  struct stat st {};
  stat((folder + name).c_str(), &st);
  record->Size = static_cast<uint64_t>(st.st_size);
  record->Date = tw::FileTimeToLocalFileTime(tw::FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec));
  return record;
}

// Sets of two; every stride-th set names two real files of equal content, the first
// checked and the second staying.
void Fill(tw::TResultList& list, const std::string& root, int checked, int entries, const std::string& content) {
  const int sets = entries / 2;
  const int stride = sets / checked;
  int made = 0;
  for (int set = 0; set < sets; ++set) {
    tw::TFileChain chain;
    const bool real = set % stride == 0 && made < checked;
    const std::string folder = root + std::to_string(made / kFilesPerFolder) + "/";
    if (real && made % kFilesPerFolder == 0) fs::create_directory(folder);
    for (int k = 0; k < 2; ++k) {
      const std::string name = "f" + std::to_string(set) + "_" + std::to_string(k);
      if (real) {
        chain.Append(RealFile(folder, name, content));
        continue;
      }
      tw::TFileInfosPtr record = tw::NewFileInfos();
      record->Name = name;
      record->Path = "/nonexistent/untouched/";
      record->Size = content.size();
      chain.Append(std::move(record));
    }
    if (real) ++made;
    list.AddSet(chain.Release());
  }
  // The chain lists a set's files in reverse, so the display shows f_0 first.
  for (int row = 0; row < list.Count(); ++row) {
    const tw::TResultEntry& entry = *list.Item(row);
    if (entry.Path.str() != "/nonexistent/untouched/" && entry.Name.back() == '0') list.Check(row);
  }
}

void RunDeletes(benchmark::State& state, int checked, int entries, const std::string& content) {
  const std::string root = ScratchRoot();
  if (root.empty()) {
    state.SkipWithError("no scratch folder");
    return;
  }
  tw::TTwMessages::Instance().SetExecMode(tw::TTwMessages::ExecModePassive);
  for (auto _ : state) {
    state.PauseTiming();
    auto host = std::make_unique<TBenchHost>();
    Fill(host->list, root, checked, entries, content);
    state.ResumeTiming();
    const bool ok = tw::DeleteCheckedFiles(*host, tw::famPassive);
    state.PauseTiming();
    if (!ok || host->list.Count() != entries - checked) state.SkipWithError("files were left");
    fs::remove_all(root);
    fs::create_directory(root);
    host.reset();
    state.ResumeTiming();
  }
  fs::remove_all(root);
  state.counters["files_per_s"] = benchmark::Counter(checked, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["MB_per_s"] = benchmark::Counter(static_cast<double>(checked) * static_cast<double>(content.size()) / 1e6,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DeleteChecked(benchmark::State& state) {
  RunDeletes(state, static_cast<int>(state.range(0)), kEntries, "x");
}
BENCHMARK(BM_DeleteChecked)->Arg(10000)->Arg(100000)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// Large duplicates: state.range(0) MiB each, 64 of them checked.
void BM_DeleteCheckedLarge(benchmark::State& state) {
  const std::string content(static_cast<size_t>(state.range(0)) << 20, 'L');
  RunDeletes(state, 64, 128, content);
}
BENCHMARK(BM_DeleteCheckedLarge)->Arg(1)->Arg(4)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
