// Sorting a result list of a million entries: regrouping the whole display by file name
// (letter case folded, non-ASCII names included) and by size (many equal sizes, as in sets
// of duplicates), and sorting inside the duplicate sets by name.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "engine/file_infos.h"
#include "results/result_list.h"
#include "results/result_sorter.h"

namespace {

constexpr int kEntries = 1000000;

std::string RandomName(std::mt19937& rng) {
  static const char* const kStems[] = {"IMG_", "Report ", "holiday-", "Übersicht_", "照片", "scan"};
  static const char* const kExtensions[] = {".JPG", ".jpg", ".pdf", ".DOCX", ".mp3"};
  std::uniform_int_distribution<int> stem(0, 5);
  std::uniform_int_distribution<int> extension(0, 4);
  std::uniform_int_distribution<int> number(0, 99999);
  return kStems[stem(rng)] + std::to_string(number(rng)) + kExtensions[extension(rng)];
}

// Sets of 2 to 5 files; the members of one set share their size.
std::unique_ptr<tw::TResultList> MakeList() {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> setSize(2, 5);
  std::uniform_int_distribution<uint64_t> size(1, 20000000);
  std::uniform_int_distribution<int> folder(0, 19999);
  auto list = std::make_unique<tw::TResultList>();
  for (int made = 0; made < kEntries;) {
    tw::TFileChain chain;
    const uint64_t bytes = size(rng) % 50000;  // a small range, so sizes repeat across sets
    const int count = std::min(setSize(rng), kEntries - made);
    for (int k = 0; k < count; ++k, ++made) {
      tw::TFileInfosPtr record = tw::NewFileInfos();
      record->Name = RandomName(rng);
      record->Path = "/home/someone/data/" + std::to_string(folder(rng)) + "/";
      record->Size = bytes;
      chain.Append(std::move(record));
    }
    list->AddSet(chain.Release());
  }
  return list;
}

tw::TResultList& SharedList() {
  static const std::unique_ptr<tw::TResultList> list = MakeList();
  return *list;
}

void SortFromFoundOrder(benchmark::State& state, uint8_t key, bool regroup) {
  tw::TResultList& list = SharedList();
  for (auto _ : state) {
    state.PauseTiming();
    list.SetSortKey(tw::rkUnsorted);
    tw::Sort(list, tw::rkDupeSet, true);  // back to the order of finding
    list.SetSortKey(tw::rkUnsorted);
    state.ResumeTiming();
    tw::Sort(list, key, regroup);
    benchmark::DoNotOptimize(list.Item(0));
  }
  state.SetItemsProcessed(state.iterations() * list.Count());
}

void BM_RegroupByName(benchmark::State& state) { SortFromFoundOrder(state, tw::rkName, true); }
void BM_RegroupBySize(benchmark::State& state) { SortFromFoundOrder(state, tw::rkSize, true); }
void BM_SortWithinSetsByName(benchmark::State& state) { SortFromFoundOrder(state, tw::rkName, false); }

void BM_RegroupBySets(benchmark::State& state) {
  tw::TResultList& list = SharedList();
  for (auto _ : state) {
    state.PauseTiming();
    tw::Sort(list, tw::rkSize, true);
    state.ResumeTiming();
    tw::Sort(list, tw::rkDupeSet, true);
    benchmark::DoNotOptimize(list.Item(0));
  }
  state.SetItemsProcessed(state.iterations() * list.Count());
}

BENCHMARK(BM_RegroupByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegroupBySize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortWithinSetsByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegroupBySets)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
