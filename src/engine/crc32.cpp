/*
 * Computes the reflected CRC-32 over a running 32-bit register with three interchangeable engines:
 * a byte-at-a-time table loop, a sixteen-slice table loop, and on x86 a carry-less multiply fold.
 * The tables are built at compile time. Chosen() picks the fastest engine the CPU supports once
 * and caches it. The public entry points take and return the raw register, so callers can feed
 * data in pieces, and Crc32 adds the preset and final complement for a single buffer.
 */
#include "engine/crc32.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Gates both the folding code and the CPU feature check in ChooseUpdate; other targets compile the
// portable paths only.
#define TW_CRC32_X86 1
#endif

namespace tw {
namespace {

constexpr uint32_t kPolynomial = 0xEDB88320u;
// UpdateSliced consumes exactly this many bytes per step and uses tables 0 to 15.
constexpr int kSlices = 16;

using TCrcTables = std::array<std::array<uint32_t, 256>, kSlices>;

// Table k holds the register change of one byte followed by k zero bytes, which lets the
// portable path consume sixteen bytes per step.
constexpr TCrcTables MakeTables() {
  TCrcTables t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    // Eight shift-and-xor steps give the register change of byte i alone, the classic reflected
    // table.
    for (int bit = 0; bit < 8; ++bit) c = (c & 1u) ? (c >> 1) ^ kPolynomial : c >> 1;
    t[0][i] = c;
  }
  for (int k = 1; k < kSlices; ++k) {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t prev = t[k - 1][i];
      // One more zero byte after the table k-1 state is one more bytewise step with input 0: shift
      // right by 8 and apply table 0 to the low byte.
      t[k][i] = (prev >> 8) ^ t[0][prev & 0xFFu];
    }
  }
  return t;
}

// Being constexpr, the tables are built at compile time, so no call ever depends on initialisation
// order.
constexpr TCrcTables kTables = MakeTables();

inline uint32_t LoadLe32(const uint8_t* p) {
  uint32_t v;
  // memcpy allows unaligned input, and the swap below keeps byte 0 in the low bits on any host, as
  // SliceWord expects.
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  return v;
}

uint32_t UpdateBytes(uint32_t reg, const uint8_t* p, size_t size) {
  // The low register byte xored with the input byte selects the table entry, and the rest of the
  // register shifts down 8 bits.
  for (size_t i = 0; i < size; ++i) reg = kTables[0][(reg ^ p[i]) & 0xFFu] ^ (reg >> 8);
  return reg;
}

// The lowest byte of w is furthest from the block end and so uses the highest table. Byte j of a
// 16-byte block ends up in table 15-j: w0 byte 0 uses table 15, and w3 byte 3 uses table 0.
inline uint32_t SliceWord(uint32_t w, int base) {
  return kTables[base + 3][w & 0xFFu] ^ kTables[base + 2][(w >> 8) & 0xFFu] ^
         kTables[base + 1][(w >> 16) & 0xFFu] ^ kTables[base][w >> 24];
}

uint32_t UpdateSliced(uint32_t reg, const uint8_t* p, size_t size) {
  while (size >= 16) {
    // The 32-bit register is absorbed together with the first four data bytes only.
    uint32_t w0 = LoadLe32(p) ^ reg;
    uint32_t w1 = LoadLe32(p + 4);
    uint32_t w2 = LoadLe32(p + 8);
    uint32_t w3 = LoadLe32(p + 12);
    reg = SliceWord(w0, 12) ^ SliceWord(w1, 8) ^ SliceWord(w2, 4) ^ SliceWord(w3, 0);
    p += 16;
    size -= 16;
  }
  // The remaining 0 to 15 bytes go bytewise; for example, 37 bytes take two sliced steps and 5
  // single-byte steps.
  return UpdateBytes(reg, p, size);
}

#ifdef TW_CRC32_X86

// Folding constants for the reflected polynomial: x^(4*128+32), x^(4*128-32) mod P for the
// four-lane fold, x^(128+32), x^(128-32) for the single fold, x^64 for 64 -> 32 bits, and
// P with its Barrett quotient.
alignas(16) constexpr uint64_t kK1K2[2] = {0x0154442bd4ull, 0x01c6e41596ull};
alignas(16) constexpr uint64_t kK3K4[2] = {0x01751997d0ull, 0x00ccaa009eull};
alignas(16) constexpr uint64_t kK5K0[2] = {0x0163cd6124ull, 0x0000000000ull};
alignas(16) constexpr uint64_t kPoly[2] = {0x01db710641ull, 0x01f7011641ull};

__attribute__((target("pclmul,sse4.1"))) inline __m128i Fold(__m128i acc, __m128i k, __m128i data) {
  // Selector 0x00 multiplies the two low 64-bit halves and 0x11 the two high halves; their xor
  // carries acc forward to the position of data.
  __m128i lo = _mm_clmulepi64_si128(acc, k, 0x00);
  __m128i hi = _mm_clmulepi64_si128(acc, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(hi, lo), data);
}

__attribute__((target("pclmul,sse4.1"))) inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// Needs size >= 64 and a multiple of 16; takes and returns the raw register.
__attribute__((target("pclmul,sse4.1"))) uint32_t FoldBlocks(uint32_t reg, const uint8_t* p,
                                                             size_t size) {
  // The register enters the low 32 bits of the first block, as w0 does on the sliced path.
  __m128i x1 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(reg)));
  __m128i x2 = Load(p + 16);
  __m128i x3 = Load(p + 32);
  __m128i x4 = Load(p + 48);
  p += 64;
  size -= 64;

  const __m128i k12 = _mm_load_si128(reinterpret_cast<const __m128i*>(kK1K2));
  // Four independent accumulators each move 64 bytes per round.
  while (size >= 64) {
    x1 = Fold(x1, k12, Load(p));
    x2 = Fold(x2, k12, Load(p + 16));
    x3 = Fold(x3, k12, Load(p + 32));
    x4 = Fold(x4, k12, Load(p + 48));
    p += 64;
    size -= 64;
  }

  const __m128i k34 = _mm_load_si128(reinterpret_cast<const __m128i*>(kK3K4));
  // The lanes merge in stream order, x2 then x3 then x4, each one block after the previous.
  x1 = Fold(x1, k34, x2);
  x1 = Fold(x1, k34, x3);
  x1 = Fold(x1, k34, x4);
  while (size >= 16) {
    x1 = Fold(x1, k34, Load(p));
    p += 16;
    size -= 16;
  }

  // 128 -> 64 bits.
  const __m128i mask32 = _mm_setr_epi32(~0, 0, ~0, 0);
  __m128i t = _mm_clmulepi64_si128(x1, k34, 0x10);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), t);
  const __m128i k5 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kK5K0));
  t = _mm_srli_si128(x1, 4);
  x1 = _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), k5, 0x00);
  x1 = _mm_xor_si128(x1, t);

  // Barrett reduction to 32 bits.
  const __m128i poly = _mm_load_si128(reinterpret_cast<const __m128i*>(kPoly));
  t = _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), poly, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), poly, 0x00);
  x1 = _mm_xor_si128(x1, t);
  return static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
}

uint32_t UpdateClmul(uint32_t reg, const uint8_t* p, size_t size) {
  if (size >= 64) {
    // Rounding down to a multiple of 16 meets FoldBlocks' precondition. For 100 bytes, 96 are
    // folded (64 plus two blocks) and 4 go to UpdateSliced.
    size_t folded = size & ~static_cast<size_t>(15);
    reg = FoldBlocks(reg, p, folded);
    p += folded;
    size -= folded;
  }
  return UpdateSliced(reg, p, size);
}

#endif

using TUpdateFn = uint32_t (*)(uint32_t, const uint8_t*, size_t);

TUpdateFn ChooseUpdate() {
#ifdef TW_CRC32_X86
  // Runs before the feature checks so that they read initialised CPU data.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1")) return UpdateClmul;
#endif
  return UpdateSliced;
}

TUpdateFn Chosen() {
  // The function-local static is initialised once, under the language's thread-safe rule, and
  // every later call returns the cached pointer.
  static const TUpdateFn chosen = ChooseUpdate();
  return chosen;
}

}  // namespace

uint32_t Crc32Update(uint32_t reg, const void* data, size_t size) {
  // An empty range returns the register unchanged without touching data.
  if (size == 0) return reg;
  return Chosen()(reg, static_cast<const uint8_t*>(data), size);
}

uint32_t Crc32(const void* data, size_t size) { return ~Crc32Update(kCrc32Preset, data, size); }

uint32_t Crc32UpdateBytewise(uint32_t reg, const void* data, size_t size) {
  if (size == 0) return reg;
  return UpdateBytes(reg, static_cast<const uint8_t*>(data), size);
}

uint32_t Crc32UpdatePortable(uint32_t reg, const void* data, size_t size) {
  if (size == 0) return reg;
  return UpdateSliced(reg, static_cast<const uint8_t*>(data), size);
}

// This is true exactly when the x86 check selected UpdateClmul.
bool Crc32UsesClmul() { return Chosen() != UpdateSliced; }

}  // namespace tw
