// Cost of the per-file filter tests the enumeration runs on every directory entry.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/filters.h"

namespace {

// Stems repeat every 5 and extensions every 6, so all 30 pairs occur; for example i = 3 gives
// "Ärger_23757.tar.gz".
std::vector<std::string> SampleNames() {
  std::vector<std::string> names;
  const char* stems[] = {"IMG_", "report-", "文件名称", "Ärger_", "backup"};
  const char* exts[] = {".jpg", ".JPG", ".txt", ".tar.gz", ".bak", ""};
  for (int i = 0; i < 1000; ++i) {
    names.push_back(std::string(stems[i % 5]) + std::to_string(i * 7919) + exts[i % 6]);
  }
  return names;
}

void BM_NameFilter(benchmark::State& state) {
  const tw::TMaskList limit{"*.jpg", "*.png", "img_[0-9]*"};
  const tw::TMaskList exclude{"*.so", "*.so.*", "*.ko", "*.o"};
  // The filter is built once outside the timed loop, so only Passes is timed, over 1000 names per
  // iteration.
  const tw::TNameFilter filter = tw::BuildNameFilter(limit, exclude, nullptr);
  const std::vector<std::string> names = SampleNames();
  for (auto _ : state) {
    int passed = 0;
    for (const std::string& name : names) passed += filter.Passes(name) ? 1 : 0;
    benchmark::DoNotOptimize(passed);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_NameFilter);

void BM_MaskManyStars(benchmark::State& state) {
  const tw::TMask mask("*a*b*c*d*e*f*.txt");
  // The name holds a to f in order but ends in ".tx", one character short of ".txt", so the mask
  // never matches; this times the failing case over 208 characters.
  const std::string name = std::string(200, 'a') + "bcdef.tx";
  for (auto _ : state) benchmark::DoNotOptimize(mask.Matches(name));
}
BENCHMARK(BM_MaskManyStars);

}  // namespace

BENCHMARK_MAIN();
