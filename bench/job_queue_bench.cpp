// Records per second through the job queue from one producer thread to one consumer
// thread, the hand-over between enumeration and grouping.
#include <benchmark/benchmark.h>

#include <memory>
#include <thread>

#include "engine/job_queue.h"

namespace {

void BM_JobQueueHandOver(benchmark::State& state) {
  const int64_t records = state.range(0);
  for (auto _ : state) {
    // The queue and the producer thread are made inside the timed loop, so starting and joining
    // the thread count in every iteration's time.
    tw::TJobQueue queue;
    std::thread producer([&] {
      for (int64_t i = 0; i < records; ++i) {
        tw::TFileInfosPtr record = tw::NewFileInfos();
        record->Size = static_cast<uint64_t>(i);
        queue.Push(std::move(record));
      }
      // The consumer loop below runs until Pop gives a null pointer, and PushEnd after the last
      // Push is the producer's signal for that; without it the loop would not end.
      queue.PushEnd();
    });
    uint64_t sum = 0;
    while (tw::TFileInfosPtr record = queue.Pop()) sum += record->Size;
    // The producer holds the queue by reference, so it must be joined before the queue goes out of
    // scope.
    producer.join();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * records);
}
BENCHMARK(BM_JobQueueHandOver)->Arg(1 << 18)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JobQueueHandOverWithStopToken(benchmark::State& state) {
  const int64_t records = state.range(0);
  // Nothing here ever requests a stop, so the token never fires; the difference from the run above
  // is the cost of the token-taking Pop.
  std::stop_source stop;
  for (auto _ : state) {
    tw::TJobQueue queue;
    std::thread producer([&] {
      for (int64_t i = 0; i < records; ++i) queue.Push(tw::NewFileInfos());
      queue.PushEnd();
    });
    int64_t count = 0;
    while (tw::TFileInfosPtr record = queue.Pop(stop.get_token())) ++count;
    producer.join();
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * records);
}
BENCHMARK(BM_JobQueueHandOverWithStopToken)
    ->Arg(1 << 18)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
