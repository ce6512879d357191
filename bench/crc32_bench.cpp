/*
 * Measures the throughput of four CRC-32 paths over one shared buffer of pseudo-random bytes: the
 * whole-buffer call (labelled with the path Crc32UsesClmul reports), 2,048-byte updates chained
 * through one register, the portable routine and the bytewise routine. Every benchmark covers the
 * whole buffer per iteration and reports bytes per second through Report, so their rates compare
 * directly.
 */
#include "engine/crc32.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// 64 << 20 = 67,108,864 bytes, the amount each iteration of each benchmark hashes.
constexpr size_t kBufferSize = 64u << 20;

const std::vector<uint8_t>& Buffer() {
  // Built once on the first call, before any timed loop, with a fixed seed so every benchmark and
  // every run hashes the same bytes.
  static const std::vector<uint8_t> buffer = [] {
    std::vector<uint8_t> v(kBufferSize);
    std::mt19937_64 rng(42);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
  }();
  return buffer;
}

void Report(benchmark::State& state) {
  // Iterations times the whole buffer; this also holds for the pieces case because 67,108,864 /
  // 2,048 = 32,768 whole pieces with none left over.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(kBufferSize));
}

void BM_Crc32Whole(benchmark::State& state) {
  const auto& buf = Buffer();
  for (auto _ : state) benchmark::DoNotOptimize(tw::Crc32(buf.data(), buf.size()));
  state.SetLabel(tw::Crc32UsesClmul() ? "clmul" : "slicing-by-16");
  Report(state);
}

// The comparer feeds 2,048-byte pieces; this is the rate a fingerprint pass sees.
void BM_Crc32Pieces2048(benchmark::State& state) {
  const auto& buf = Buffer();
  for (auto _ : state) {
    uint32_t reg = tw::kCrc32Preset;
    // The register carries over from piece to piece, and the buffer size being a multiple of 2,048
    // keeps the last piece inside the buffer.
    for (size_t at = 0; at < buf.size(); at += 2048) reg = tw::Crc32Update(reg, buf.data() + at, 2048);
    benchmark::DoNotOptimize(reg);
  }
  Report(state);
}

void BM_Crc32Portable(benchmark::State& state) {
  const auto& buf = Buffer();
  for (auto _ : state)
    benchmark::DoNotOptimize(tw::Crc32UpdatePortable(tw::kCrc32Preset, buf.data(), buf.size()));
  Report(state);
}

void BM_Crc32Bytewise(benchmark::State& state) {
  const auto& buf = Buffer();
  for (auto _ : state)
    benchmark::DoNotOptimize(tw::Crc32UpdateBytewise(tw::kCrc32Preset, buf.data(), buf.size()));
  Report(state);
}

}  // namespace

BENCHMARK(BM_Crc32Whole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crc32Pieces2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crc32Portable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crc32Bytewise)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
