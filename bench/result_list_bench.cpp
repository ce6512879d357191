// The result list at the size of a large scan: a million entries arriving in sets of 2 to 5,
// the heap they take per entry, and removing a tenth of them after a file action.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <random>
#include <string>
#include <vector>

#include "engine/file_infos.h"
#include "results/result_list.h"
#include "results/result_view.h"

namespace {

constexpr int kEntries = 1000000;
constexpr int kFolders = 20000;  // about 50 files per folder

// Chains as the grouping hands them over: every record with its own copy of the folder.
// nameLength 12 is a camera's "IMG_1234.JPG" (held inside the string object), 24 a longer
// document name (on the heap).
std::string NameOf(int made, int nameLength) {
  std::string name = "IMG_" + std::to_string(made);
  name.resize(static_cast<size_t>(nameLength) - 4, '_');
  return name + ".JPG";
}

std::vector<tw::TFileInfos*> MakeSets(int entries, int nameLength = 12) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> setSize(2, 5);
  std::uniform_int_distribution<int> folder(0, kFolders - 1);
  std::vector<tw::TFileInfos*> sets;
  for (int made = 0; made < entries;) {
    tw::TFileChain chain;
    const int size = std::min(setSize(rng), entries - made);
    for (int k = 0; k < size; ++k, ++made) {
      tw::TFileInfosPtr record = tw::NewFileInfos();
      record->Name = NameOf(made, nameLength);
      record->Path = "/home/someone/pictures/holiday/" + std::to_string(folder(rng)) + "/";
      record->Size = 100000 + static_cast<uint64_t>(made % 977);
      record->Date = 127000000000000000ULL + static_cast<uint64_t>(made);
      record->Flags = tw::fiCrcKnown;
      chain.Append(std::move(record));
    }
    sets.push_back(chain.Release());
  }
  return sets;
}

// Large arrays come from mmap and show in hblkhd, small blocks in uordblks.
size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

void BM_AddSetMillion(benchmark::State& state) {
  double bytesPerEntry = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<tw::TFileInfos*> sets = MakeSets(kEntries, static_cast<int>(state.range(0)));
    auto list = std::make_unique<tw::TResultList>();
    const size_t heapWithRecords = HeapInUse();
    state.ResumeTiming();

    for (tw::TFileInfos* set : sets) list->AddSet(set);
    list->TrimCapacity();

    state.PauseTiming();
    sets.clear();
    sets.shrink_to_fit();
    const size_t heapWithList = HeapInUse();
    list.reset();
    const size_t heapEmpty = HeapInUse();
    // The records are freed as they are added, so the list's share is what stays after it
    // and goes with it.
    bytesPerEntry = static_cast<double>(heapWithList - heapEmpty) / kEntries;
    benchmark::DoNotOptimize(heapWithRecords);
    state.ResumeTiming();
  }
  state.counters["bytes_per_entry"] = bytesPerEntry;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEntries);
}
BENCHMARK(BM_AddSetMillion)->Arg(12)->Arg(24)->Unit(benchmark::kMillisecond)->Iterations(3);

std::unique_ptr<tw::TResultList> CheckedList(int entries, int everyNth) {
  auto list = std::make_unique<tw::TResultList>();
  for (tw::TFileInfos* set : MakeSets(entries)) list->AddSet(set);
  for (int i = 0; i < list->Count(); i += everyNth) list->Check(i);
  return list;
}

// A file action over a million entries with 100,000 checked.
void BM_RemoveIfTenthOfMillion(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto list = CheckedList(kEntries, 10);
    state.ResumeTiming();
    benchmark::DoNotOptimize(list->RemoveIf([](const tw::TResultEntry& e) { return e.Has(tw::reChecked); }));
    state.PauseTiming();
    list.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RemoveIfTenthOfMillion)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same removal one RemoveAt at a time, on a list a tenth as long.
void BM_RemoveAtWalkTenthOf100k(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto list = CheckedList(kEntries / 10, 10);
    state.ResumeTiming();
    for (int i = 0; i < list->Count(); ++i) {
      if (!list->Item(i)->Has(tw::reChecked)) continue;
      list->RemoveAt(i);
      --i;
    }
    state.PauseTiming();
    list.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RemoveAtWalkTenthOf100k)->Unit(benchmark::kMillisecond)->Iterations(3);

// Takes every notice and does nothing with it: what the list itself spends on telling a
// view, without the view's own work.
class TSilentView final : public tw::TResultView {
 public:
  void RowsAboutToBeInserted(int, int) override {}
  void RowsInserted(int, int) override {}
  void RowsAboutToBeRemoved(int, int) override { ++notices; }
  void RowsRemoved(int, int) override {}
  void RowsAboutToBeReordered() override {}
  void RowsReordered() override {}
  void ModelAboutToBeReset() override {}
  void ModelReset() override {}
  void RowsChanged(int, int) override { ++notices; }
  void SetRowSelected(int, bool) override {}
  int FocusedRow() const override { return -1; }
  void SetFocusedRow(int) override {}
  void MakeRowVisible(int) override {}
  int TopRow() const override { return 0; }
  int RowsPerPage() const override { return 40; }
  void ScrollBy(int) override {}
  void BeginUpdate() override {}
  void EndUpdate() override {}
  int64_t notices = 0;
};

// The file action above with a view attached: 100,000 runs of one row, each told before and
// after it goes.
void BM_RemoveIfTenthOfMillionToldToAView(benchmark::State& state) {
  TSilentView view;
  for (auto _ : state) {
    state.PauseTiming();
    auto list = CheckedList(kEntries, 10);
    list->SetView(&view);
    list->PublishAddedRows();
    state.ResumeTiming();
    benchmark::DoNotOptimize(list->RemoveIf([](const tw::TResultEntry& e) { return e.Has(tw::reChecked); }));
    state.PauseTiming();
    list.reset();
    state.ResumeTiming();
  }
  state.counters["notices"] = static_cast<double>(view.notices) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RemoveIfTenthOfMillionToldToAView)->Unit(benchmark::kMillisecond)->Iterations(3);

// Checking and unchecking every other row of a million: half a million one-row notices.
void BM_CheckEveryOtherOfMillionToldToAView(benchmark::State& state) {
  TSilentView view;
  auto list = CheckedList(kEntries, kEntries);
  list->SetView(&view);
  list->PublishAddedRows();
  bool check = true;
  for (auto _ : state) {
    list->CheckMatching(check, [](const tw::TResultEntry& e) { return (e.Date & 1) == 0; });
    check = !check;
  }
  state.counters["notices"] = static_cast<double>(view.notices) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CheckEveryOtherOfMillionToldToAView)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

BENCHMARK_MAIN();
