/*
 * Packs the four criterion records into fixed-size little-endian byte arrays and back, with the
 * order of the writer calls defining each layout. TryParse only accepts input of exactly the
 * record's size. It also turns the stored records into the working forms that grouping uses, and
 * the on/off switches into ScanCriteria bits.
 */
#include "engine/criteria.h"

#include <algorithm>
#include <limits>

namespace tw {

namespace {

// Little-endian field writer and reader over a fixed record; the offsets are the record layout.
template <size_t N>
class TRecordWriter {
 public:
  // Each write advances pos_. Each Serialise writes exactly kSize bytes: the name record takes
  // 1+4+4+1+1 = 11, the size record 1+8+1 = 10, the date record 1+1+1+4 = 7, and the content
  // record 1+1+8+8+1 = 19.
  void U8(uint8_t v) { bytes_[pos_++] = v; }
  void U32(uint32_t v) {
    // Least significant byte first: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
  }
  void U64(uint64_t v) {
    for (int i = 0; i < 8; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
  }
  // Stored as its two's-complement bit pattern, so -1 becomes FF FF FF FF, and I32() restores it.
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  const std::array<uint8_t, N>& Bytes() const { return bytes_; }

 private:
  std::array<uint8_t, N> bytes_{};
  size_t pos_ = 0;
};

template <size_t N>
class TRecordReader {
 public:
  // Holds a reference, so the array must outlive the reader; each Parse reads only its own
  // argument.
  explicit TRecordReader(const std::array<uint8_t, N>& bytes) : bytes_(bytes) {}
  uint8_t U8() { return bytes_[pos_++]; }
  uint32_t U32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(U8()) << (8 * i);
    return v;
  }
  uint64_t U64() {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(U8()) << (8 * i);
    return v;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }

 private:
  const std::array<uint8_t, N>& bytes_;
  size_t pos_ = 0;
};

template <typename TRecord>
bool TryParseRecord(std::span<const uint8_t> bytes, TRecord& out) {
  if (bytes.size() != TRecord::kSize) return false;
  // Copies into a fixed array so that Parse receives exactly kSize bytes.
  std::array<uint8_t, TRecord::kSize> copy{};
  std::copy(bytes.begin(), bytes.end(), copy.begin());
  out = TRecord::Parse(copy);
  return true;
}

}  // namespace

std::array<uint8_t, TNameCriterion::kSize> TNameCriterion::Serialise() const {
  TRecordWriter<kSize> w;
  w.U8(Mode);
  // The field order must match Parse field for field, or stored settings read back shifted.
  w.I32(N1);
  w.I32(N2);
  w.U8(C);
  w.U8(IgnoreCase);
  return w.Bytes();
}

TNameCriterion TNameCriterion::Parse(const std::array<uint8_t, kSize>& bytes) {
  TRecordReader<kSize> r(bytes);
  TNameCriterion c;
  c.Mode = r.U8();
  c.N1 = r.I32();
  c.N2 = r.I32();
  c.C = r.U8();
  c.IgnoreCase = r.U8();
  return c;
}

bool TNameCriterion::TryParse(std::span<const uint8_t> bytes, TNameCriterion& out) {
  return TryParseRecord(bytes, out);
}

std::array<uint8_t, TSizeCriterion::kSize> TSizeCriterion::Serialise() const {
  TRecordWriter<kSize> w;
  w.U8(Tolerant);
  w.U64(Tolerance);
  w.U8(Unit);
  return w.Bytes();
}

TSizeCriterion TSizeCriterion::Parse(const std::array<uint8_t, kSize>& bytes) {
  TRecordReader<kSize> r(bytes);
  TSizeCriterion c;
  c.Tolerant = r.U8();
  c.Tolerance = r.U64();
  c.Unit = r.U8();
  return c;
}

bool TSizeCriterion::TryParse(std::span<const uint8_t> bytes, TSizeCriterion& out) {
  return TryParseRecord(bytes, out);
}

std::array<uint8_t, TDateCriterion::kSize> TDateCriterion::Serialise() const {
  TRecordWriter<kSize> w;
  w.U8(Complete);
  w.U8(Parts);
  w.U8(MayDiffer);
  w.I32(ToleranceDays);
  return w.Bytes();
}

TDateCriterion TDateCriterion::Parse(const std::array<uint8_t, kSize>& bytes) {
  TRecordReader<kSize> r(bytes);
  TDateCriterion c;
  c.Complete = r.U8();
  c.Parts = r.U8();
  c.MayDiffer = r.U8();
  c.ToleranceDays = r.I32();
  return c;
}

bool TDateCriterion::TryParse(std::span<const uint8_t> bytes, TDateCriterion& out) {
  return TryParseRecord(bytes, out);
}

uint64_t TContentCriterion::RequiredSize() const {
  // N2 is inclusive, so covering it needs N2+1 bytes: for example, N2 = 99 needs 100. The first
  // and last ranges need N1 bytes. The complete range and any unknown code need 0.
  switch (Range) {
    case crNToN:
    case crNToNFromEnd:
      // A last position of the largest value cannot be held by any file; saturate, do not wrap.
      return N2 == std::numeric_limits<uint64_t>::max() ? N2 : N2 + 1;
    case crFirstBytes:
    case crLastBytes:
      return N1;
    default:
      return 0;
  }
}

std::array<uint8_t, TContentCriterion::kSize> TContentCriterion::Serialise() const {
  TRecordWriter<kSize> w;
  w.U8(Range);
  w.U8(Methods);
  w.U64(N1);
  w.U64(N2);
  w.U8(Unit);
  return w.Bytes();
}

TContentCriterion TContentCriterion::Parse(const std::array<uint8_t, kSize>& bytes) {
  TRecordReader<kSize> r(bytes);
  TContentCriterion c;
  c.Range = r.U8();
  c.Methods = r.U8();
  c.N1 = r.U64();
  c.N2 = r.U64();
  c.Unit = r.U8();
  return c;
}

bool TContentCriterion::TryParse(std::span<const uint8_t> bytes, TContentCriterion& out) {
  return TryParseRecord(bytes, out);
}

uint64_t DatePartMask(uint8_t parts) {
  // Each selected part adds its bits and no part gives 0; for example, dpDay|dpYear gives
  // kPartMaskDay|kPartMaskYear.
  uint64_t mask = 0;
  if (parts & dpTime) mask |= kPartMaskTime;
  if (parts & dpDay) mask |= kPartMaskDay;
  if (parts & dpMonth) mask |= kPartMaskMonth;
  if (parts & dpYear) mask |= kPartMaskYear;
  return mask;
}

int64_t ToleranceDaysToTicks(int32_t days) {
  if (days <= 0) return 0;
  // kMaxDays is 10675199, the largest count whose product with kTicksPerDay fits an int64; larger
  // counts saturate instead of overflowing. One day gives 864000000000 ticks.
  constexpr int64_t kMaxDays = std::numeric_limits<int64_t>::max() / kTicksPerDay;
  if (days > kMaxDays) return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(days) * kTicksPerDay;
}

namespace {

TDateWork MakeDateWork(const TDateCriterion& date) {
  TDateWork work;
  // Any nonzero stored byte counts as true.
  work.Complete = date.Complete != 0;
  work.Parts = date.Parts;
  work.PartMask = DatePartMask(date.Parts);
  work.MayDiffer = date.MayDiffer != 0;
  work.ToleranceTicks = ToleranceDaysToTicks(date.ToleranceDays);
  return work;
}

}  // namespace

TWorkingCriteria MakeWorkingCriteria(const TNameCriterion* name, const TSizeCriterion* size,
                                     const TDateCriterion* date, const TContentCriterion* content) {
  TWorkingCriteria work;
  if (name != nullptr) {
    work.Name = TNameWork{name->Mode, name->N1, name->N2, name->C, name->IgnoreCase != 0};
  }
  // Unit is not carried over; only the tolerance in bytes is.
  if (size != nullptr) work.Size = TSizeWork{size->Tolerant != 0, size->Tolerance};
  if (date != nullptr) work.Date = MakeDateWork(*date);
  if (content != nullptr) {
    work.Content = TContentWork{content->Range, content->Methods, content->N1, content->N2, content->Unit};
    // Complete-file content replaces any size criterion, tolerant or off, with the exact one.
    if (content->Range == crComplete) work.Size = TSizeWork{false, 0};
  }
  return work;
}

uint8_t MakeScanCriteria(bool name, bool size, bool date, bool content, const TContentCriterion& contentCriterion) {
  uint8_t bits = 0;
  if (name) bits |= scName;
  if (size) bits |= scSize;
  if (date) bits |= scDate;
  // With content off, none of the three content bits is set, whatever the content record says.
  if (!content) return bits;
  bits |= scContent;
  if (contentCriterion.Methods & cmFingerprint) bits |= scContentCrc;
  // For example, name plus fingerprinted content over crNToN gives 0x01|0x08|0x10|0x20 = 0x39.
  if (contentCriterion.Range != crComplete) bits |= scContentPartial;
  return bits;
}

}  // namespace tw
