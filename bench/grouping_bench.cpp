// Grouping a million file records: the pool's work from the first AddFresh to the last set
// handed on. Making the records and freeing the sets afterwards is left out of the time.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "engine/criteria.h"
#include "engine/file_infos.h"
#include "engine/file_pool.h"
#include "engine/result_manager.h"
#include "engine/thread_find_dupes.h"

namespace {

// Keeps the sets so that freeing them is not timed.
class TKeepSets : public tw::TResultManager {
 public:
  // Keeps the chain pointers without freeing them; they stay owned here until Clear.
  void AddSet(tw::TFileInfos* chain) override { sets.push_back(chain); }
  void Clear() {
    // Frees every kept chain and empties the vector, so a later Clear or the destructor frees
    // nothing twice.
    for (tw::TFileInfos* set : sets) tw::FreeFileChain(set);
    sets.clear();
  }
  ~TKeepSets() override { Clear(); }
  std::vector<tw::TFileInfos*> sets;
};

// Sizes of a photo collection: mostly distinct, about one file in five with a twin, a
// few library files. Names repeat, as camera names do.
std::vector<tw::TFileInfosPtr> MakeRecords(int count, int library) {
  // A fixed seed gives each iteration and each run the same records.
  std::mt19937_64 rng(42);
  std::vector<tw::TFileInfosPtr> records;
  records.reserve(static_cast<size_t>(count + library));
  std::vector<uint64_t> sizes;
  for (int i = 0; i < count + library; ++i) {
    tw::TFileInfosPtr r = tw::NewFileInfos();
    // From the second record on, about one in five (rng() % 5 == 0) takes the size of a random
    // earlier record; the rest get 1,000 to 40,000,999 bytes.
    const bool twin = !sizes.empty() && rng() % 5 == 0;
    r->Size = twin ? sizes[rng() % sizes.size()] : 1000 + rng() % 40000000;
    sizes.push_back(r->Size);
    // Only 10,000 names exist, so a million records repeat each name about 100 times.
    r->Name = "IMG_" + std::to_string(rng() % 10000) + ".JPG";
    r->Path = "/home/someone/pictures/";
    r->Date = 132000000000000000ull + rng() % 100000000000ull;
    // The first count records are fresh; the last library records carry fiLibrary.
    r->Flags = i < count ? 0 : tw::fiLibrary;
    records.push_back(std::move(r));
  }
  return records;
}

void RunPool(benchmark::State& state, const tw::TWorkingCriteria& criteria, int library) {
  const int count = static_cast<int>(state.range(0));
  TKeepSets sink;
  for (auto _ : state) {
    state.PauseTiming();
    // Records and the pool are made with timing paused; only the adding and Finish are timed.
    std::vector<tw::TFileInfosPtr> records = MakeRecords(count, library);
    auto pool = tw::MakeFilePool(criteria, sink, nullptr, nullptr);
    state.ResumeTiming();

    int32_t fresh = 0;
    for (auto& r : records) {
      if (r->Flags & tw::fiLibrary) {
        // Takes the pool's file count at the first library record, the fresh files already held;
        // with no library records it stays 0.
        if (fresh == 0) fresh = pool->FileCount();
        pool->AddLibrary(std::move(r));
      } else {
        pool->AddFresh(std::move(r));
      }
    }
    // True only when library records came after fresh ones and raised the count past that mark.
    pool->SetHasLibraryFiles(fresh != 0 && pool->FileCount() > fresh);
    pool->Finish(sink);
    benchmark::DoNotOptimize(sink.sets.data());

    state.PauseTiming();
    // Overwritten each iteration, so it shows the last iteration's set count.
    state.counters["sets"] = static_cast<double>(sink.sets.size());
    sink.Clear();
    pool.reset();
    records.clear();
    state.ResumeTiming();
  }
  // For example 3 iterations × 1,100,000 records in the library case.
  state.SetItemsProcessed(state.iterations() * (count + library));
  // Inverted, the rate becomes time per record instead of records per second.
  state.counters["ns_per_record"] =
      benchmark::Counter(static_cast<double>(count + library), benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
}

void BM_GroupBySize(benchmark::State& state) {
  const tw::TSizeCriterion size{0, 0, 0};
  RunPool(state, tw::MakeWorkingCriteria(nullptr, &size, nullptr, nullptr), 0);
}

void BM_GroupBySizeWithLibrary(benchmark::State& state) {
  const tw::TSizeCriterion size{0, 0, 0};
  // range(0) / 10 adds 100,000 library records beside the million fresh ones.
  RunPool(state, tw::MakeWorkingCriteria(nullptr, &size, nullptr, nullptr), static_cast<int>(state.range(0) / 10));
}

void BM_GroupBySizeAndName(benchmark::State& state) {
  const tw::TSizeCriterion size{0, 0, 0};
  const tw::TNameCriterion name{tw::nmComplete, 0, 0, 0, 1};
  RunPool(state, tw::MakeWorkingCriteria(&name, &size, nullptr, nullptr), 0);
}

void BM_GroupBySizeWithTolerance(benchmark::State& state) {
  const tw::TSizeCriterion size{1, 1024, 0};
  RunPool(state, tw::MakeWorkingCriteria(nullptr, &size, nullptr, nullptr), 0);
}

void BM_GroupByDate(benchmark::State& state) {
  const tw::TDateCriterion date{1, 0, 0, 0};
  RunPool(state, tw::MakeWorkingCriteria(nullptr, nullptr, &date, nullptr), 0);
}

// Each case runs on 1,000,000 records for exactly 3 iterations.
BENCHMARK(BM_GroupBySize)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GroupBySizeWithLibrary)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GroupBySizeAndName)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GroupBySizeWithTolerance)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GroupByDate)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
