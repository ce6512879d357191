/*
 * Tests the record building blocks. These are folder names shared across threads and nested a
 * million deep, and packed dates with their round trip through file times. They also cover the
 * byte layouts of the four criterion records, the working criteria and scan bits derived from
 * them, conversion of a number typed with a size unit, and TDirectories folder lists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <tuple>
#include <limits>
#include <thread>
#include <vector>

#include "common/case_names.h"
#include "engine/criteria.h"
#include "engine/directories.h"
#include "engine/folder_name.h"
#include "engine/packed_date.h"
#include "engine/size_units.h"

namespace tw {
namespace {

// ---- shared folder names ----

// Records of one folder share its name across the walk, grouping and reading threads, and
// each may be the last to let go of it.
TEST(FolderNameTest, CopiesShareTheTextAndTheLastOneOnAnyThreadFreesIt) {
  TFolderName original(std::string("/media/disk/photos/"));
  // All eight copies share the original's text, as SameText shows; the original can then be
  // dropped without taking the text with it.
  std::vector<TFolderName> copies(8, original);
  EXPECT_TRUE(copies.back().SameText(original));
  EXPECT_EQ(copies.back() + "a.jpg", "/media/disk/photos/a.jpg");
  original = TFolderName();  // the creator lets go first
  EXPECT_TRUE(original.empty());
  std::vector<std::thread> threads;
  for (TFolderName& copy : copies) {
    // Each thread owns one copy and copies and reassigns it 1000 times, so the shared text's count
    // is changed from eight threads at once; the final compare shows the text survived.
    threads.emplace_back([name = std::move(copy)]() mutable {
      for (int i = 0; i < 1000; ++i) {
        TFolderName again = name;
        name = again;
      }
      EXPECT_EQ(name, "/media/disk/photos/");
    });
  }
  for (std::thread& thread : threads) thread.join();
  TFolderName self("/x/");
  // Self-assignment must not release the text before taking it back.
  self = self;  // NOLINT: assigning a name to itself keeps it
  EXPECT_EQ(self, "/x/");
  TFolderName moved = std::move(self);
  EXPECT_EQ(moved, std::string("/x/"));
  EXPECT_FALSE(moved == TFolderName("/y/"));
}

// A catalogue's folders are made on their parents' names; a name must outlive the names it
// was made from, and the whole text must be the same whoever asks first.
TEST(FolderNameTest, NameBelowAParentKeepsItAndPutsTheTextTogetherOnce) {
  TFolderName root("box.twc>/");
  // A name made from a parent and a part keeps the parent, so march stays whole after root and
  // photos are reset below.
  TFolderName photos(root, "photos/");
  TFolderName march(photos, "2004/march/");
  EXPECT_EQ(march.size(), std::string("box.twc>/photos/2004/march/").size()) << "known before the text is made";
  EXPECT_TRUE(TFolderName(march, "").SameText(march)) << "no part: the parent itself";
  EXPECT_TRUE(TFolderName(TFolderName(), "top/") == "top/");
  root = TFolderName();
  photos = TFolderName();  // only the deepest name is held now

  std::vector<TFolderName> copies(8, march);
  std::vector<const std::string*> texts(copies.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < copies.size(); ++i) {
    // All eight threads ask for str() at once; every one must get a pointer to the same
    // std::string, so the text is built only once.
    threads.emplace_back([&, i] { texts[i] = &copies[i].str(); });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(*texts[0], "box.twc>/photos/2004/march/");
  for (const std::string* text : texts) EXPECT_EQ(text, texts[0]) << "one text, shared by every copy";
  EXPECT_EQ(march + "a.jpg", "box.twc>/photos/2004/march/a.jpg");
  EXPECT_EQ(march.back(), '/');

  // A name below one whose text was made builds on that text.
  TFolderName april(TFolderName(march, "../"), "april/");
  // "../" is kept as written, not resolved.
  EXPECT_EQ(april, "box.twc>/photos/2004/march/../april/");
}

// A million folders nested in one another: making, reading and letting go of the deepest
// name must not take one stack frame per level.
TEST(FolderNameTest, DeepChainIsBuiltAndFreedWithoutRecursion) {
  constexpr size_t kDepth = 1000000;
  TFolderName name("c>/");
  for (size_t i = 0; i < kDepth; ++i) name = TFolderName(name, "d/");
  // "c>/" is 3 characters and each level adds "d/", so 3 + 2 × 1000000 = 2000003.
  ASSERT_EQ(name.size(), 3 + 2 * kDepth);
  const std::string& text = name.str();
  EXPECT_EQ(text.size(), name.size());
  EXPECT_EQ(text.substr(0, 7), "c>/d/d/");
  name = TFolderName();  // would overflow the stack if each level freed the next
  EXPECT_TRUE(name.empty());
}

// ---- packed dates ----

const TSystemTime kExample{2004, 3, 0, 18, 21, 39, 42, 500};

TEST(PackedDateTest, ExampleLayout) {
  const uint64_t packed = PackSystemTime(kExample);
  // The low word packs milliseconds from bit 0, seconds from bit 10, minutes from bit 16 and hours
  // from bit 24.
  EXPECT_EQ(static_cast<uint32_t>(packed), 500u | 42u << 10 | 39u << 16 | 21u << 24);
  // The high word stores the day and month one lower (18 → 17, 3 → 2) and the year from bit 16,
  // which is bit 48 of the whole value.
  EXPECT_EQ(static_cast<uint32_t>(packed >> 32), 17u | 2u << 8 | 2004u << 16);
}

TEST(PackedDateTest, FileTimeRoundTrip) {
  uint64_t fileTime = 0;
  ASSERT_TRUE(SystemTimeToFileTime(kExample, fileTime));
  uint64_t packed = 0;
  ASSERT_TRUE(PackFileTime(fileTime, packed));
  // Packing the file time must give the same value as packing the calendar fields directly, and
  // unpacking must give back the exact file time.
  EXPECT_EQ(packed, PackSystemTime(kExample));
  uint64_t back = 0;
  ASSERT_TRUE(PackedDateToFileTime(packed, back));
  EXPECT_EQ(back, fileTime);
}

TEST(PackedDateTest, CalendarEdgesSurviveTheRoundTrip) {
  // The earliest and latest dates tried here, a leap day and a year's last millisecond, must each
  // come back field for field.
  for (const TSystemTime& st : {TSystemTime{1601, 1, 0, 1, 0, 0, 0, 0}, TSystemTime{2000, 2, 0, 29, 23, 59, 59, 999},
                                TSystemTime{2023, 12, 0, 31, 0, 0, 0, 1}, TSystemTime{30827, 12, 0, 31, 23, 59, 59, 999}}) {
    uint64_t fileTime = 0;
    ASSERT_TRUE(SystemTimeToFileTime(st, fileTime)) << st.Year;
    uint64_t packed = 0;
    ASSERT_TRUE(PackFileTime(fileTime, packed));
    const TSystemTime back = UnpackSystemTime(packed);
    EXPECT_EQ(back.Year, st.Year);
    EXPECT_EQ(back.Month, st.Month);
    EXPECT_EQ(back.Day, st.Day);
    EXPECT_EQ(back.Hour, st.Hour);
    EXPECT_EQ(back.Minute, st.Minute);
    EXPECT_EQ(back.Second, st.Second);
    EXPECT_EQ(back.Milliseconds, st.Milliseconds);
  }
}

TEST(PackedDateTest, RecordIsPackedOnceAndReadsBack) {
  TFileInfos record;
  ASSERT_TRUE(SystemTimeToFileTime(kExample, record.Date));
  const uint64_t fileTime = record.Date;
  EnsureDatePacked(record);
  // EnsureDatePacked replaces the file time in Date with the packed value and marks the record
  // with fiDatePacked.
  EXPECT_TRUE(record.Flags & fiDatePacked);
  EXPECT_EQ(record.Date, PackSystemTime(kExample));
  EnsureDatePacked(record);  // a second call must not pack the packed value again
  EXPECT_EQ(record.Date, PackSystemTime(kExample));
  uint64_t back = 0;
  ASSERT_TRUE(RecordFileTime(record, back));
  EXPECT_EQ(back, fileTime);
}

TEST(PackedDateTest, TimePastTheCalendarPacksAsItsLastMoment) {
  TFileInfos record;
  // A file time past the calendar's end is clamped to its last millisecond instead of failing, and
  // that value still converts back.
  record.Date = std::numeric_limits<uint64_t>::max();
  EnsureDatePacked(record);
  EXPECT_EQ(record.Date, PackSystemTime(TSystemTime{30827, 12, 0, 31, 23, 59, 59, 999}));
  uint64_t back = 0;
  EXPECT_TRUE(RecordFileTime(record, back));
}

// ---- criteria records ----

// A criterion record as written, and, where the case says so, the record read back from
// those bytes.
struct TRecordBytesCase {
  const char* Label;
  std::vector<uint8_t> Written;
  std::vector<uint8_t> Expected;
  std::function<void(const std::vector<uint8_t>&)> ExpectParsedBack;  // none: not checked
};

template <typename Criterion>
TRecordBytesCase Record(const char* label, const Criterion& c, std::vector<uint8_t> expected, bool parseBack = true) {
  // Serialise returns a fixed std::array, copied here into a vector so that rows of every
  // criterion fit one table.
  const auto written = c.Serialise();
  TRecordBytesCase row{label, {written.begin(), written.end()}, std::move(expected), nullptr};
  if (parseBack) {
    // Parse-back checks the length against the array size, copies the bytes into a fixed array and
    // compares the parsed criterion with the one written.
    row.ExpectParsedBack = [c](const std::vector<uint8_t>& bytes) {
      ASSERT_EQ(bytes.size(), std::tuple_size_v<decltype(c.Serialise())>);
      std::array<uint8_t, std::tuple_size_v<decltype(c.Serialise())>> fixed{};
      std::copy(bytes.begin(), bytes.end(), fixed.begin());
      EXPECT_EQ(Criterion::Parse(fixed), c);
    };
  }
  return row;
}

std::vector<TRecordBytesCase> RecordBytesCases() {
  // Fields are written in declaration order with little-endian integers: 260 becomes 04 01 00 00
  // and -2 becomes FE FF FF FF. Each record has a fixed length: name 11, size 10, date 7, content
  // 19.
  return {
      Record("name n to n", TNameCriterion{nmCharsNToN, 5, 260, '_', 0},
             {0x01, 0x05, 0, 0, 0, 0x04, 0x01, 0, 0, 0x5F, 0x00}),
      Record("name negative count", TNameCriterion{nmFirstChars, -2, 0, 0, 1},
             {0x03, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0x01}, false),
      Record("size", TSizeCriterion{1, 0x0102030405060708ull, 2},
             {0x01, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x02}),
      Record("date", TDateCriterion{0, dpTime | dpDay | dpYear, 1, 0x01020304}, {0x00, 0x0B, 0x01, 0x04, 0x03, 0x02, 0x01}),
      Record("content", TContentCriterion{crNToN, cmFingerprint | cmByteByByte, 0x10, 0xC00, 1},
             {0x01, 0x03, 0x10, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x0C, 0, 0, 0, 0, 0, 0, 0x01}),
      // The defaults are the start values.
      Record("name default", TNameCriterion{}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, false),
      Record("size default", TSizeCriterion{}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false),
      Record("date default", TDateCriterion{}, {1, 0, 0, 0, 0, 0, 0}, false),
      Record("content default", TContentCriterion{}, {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false),
  };
}

class CriteriaRecordBytes : public ::testing::TestWithParam<TRecordBytesCase> {};

TEST_P(CriteriaRecordBytes, AreWrittenFieldByFieldAndReadBack) {
  const TRecordBytesCase& c = GetParam();
  EXPECT_EQ(c.Written, c.Expected);
  // Parsing the expected bytes is the same as parsing the written ones once the check above
  // passes.
  if (c.ExpectParsedBack) c.ExpectParsedBack(c.Expected);
}

INSTANTIATE_TEST_SUITE_P(CriteriaRecordTest, CriteriaRecordBytes, ::testing::ValuesIn(RecordBytesCases()),
                         testing::NamedBy(&TRecordBytesCase::Label));

// Fields the current mode does not use keep whatever they held, so any bytes survive.
TEST(CriteriaRecordTest, ArbitraryBytesSurviveParseAndSerialise) {
  std::array<uint8_t, 19> bytes{};
  // 0xF1 minus 13 per byte runs from 0xF1 down to 0x07 without repeating, and includes values that
  // no mode names. Each criterion parses the prefix of its own length.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(0xF1 - 13 * i);
  const std::span<const uint8_t> all(bytes);
  TNameCriterion name;
  ASSERT_TRUE(TNameCriterion::TryParse(all.first(11), name));
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 11, name.Serialise().begin()));
  TSizeCriterion size;
  ASSERT_TRUE(TSizeCriterion::TryParse(all.first(10), size));
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 10, size.Serialise().begin()));
  TDateCriterion date;
  ASSERT_TRUE(TDateCriterion::TryParse(all.first(7), date));
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 7, date.Serialise().begin()));
  TContentCriterion content;
  ASSERT_TRUE(TContentCriterion::TryParse(all, content));
  EXPECT_EQ(content.Serialise(), bytes);
}

TEST(CriteriaRecordTest, WrongLengthIsRefusedAndLeavesTheRecord) {
  const std::vector<uint8_t> tooShort(10, 0xAA);
  const std::vector<uint8_t> tooLong(12, 0xAA);
  TNameCriterion name{nmLastChars, 7, 9, 'x', 0};
  const TNameCriterion before = name;
  // Only exactly 11 bytes are accepted; 10, 12 and no bytes at all are refused.
  EXPECT_FALSE(TNameCriterion::TryParse(tooShort, name));
  EXPECT_FALSE(TNameCriterion::TryParse(tooLong, name));
  EXPECT_FALSE(TNameCriterion::TryParse({}, name));
  EXPECT_EQ(name, before);
  TContentCriterion content;
  EXPECT_FALSE(TContentCriterion::TryParse(tooLong, content));
  EXPECT_EQ(content, TContentCriterion{});
}

// ---- working criteria ----

TEST(WorkingCriteriaTest, DatePartMasks) {
  struct TCase {
    uint8_t Parts;
    uint64_t Mask;
  };
  // The masks match the packed layout: time is the low 32 bits, the day has 5 bits at bit 32, the
  // month 4 bits at bit 40 and the year 15 bits at bit 48.
  for (const TCase& c : {TCase{0, 0}, TCase{dpTime, 0x00000000FFFFFFFFull}, TCase{dpDay, 0x0000001F00000000ull},
                         TCase{dpMonth, 0x00000F0000000000ull}, TCase{dpYear, 0x7FFF000000000000ull},
                         TCase{dpDay | dpMonth | dpYear, 0x7FFF0F1F00000000ull},
                         TCase{dpTime | dpDay | dpMonth | dpYear, 0x7FFF0F1FFFFFFFFFull}}) {
    EXPECT_EQ(DatePartMask(c.Parts), c.Mask) << int(c.Parts);
  }
  // Every part mask selects exactly the fields of the packed date it names.
  const uint64_t packed = PackSystemTime(kExample);
  EXPECT_EQ((packed & kPartMaskDay) >> 32, 17u);
  EXPECT_EQ((packed & kPartMaskMonth) >> 40, 2u);
  EXPECT_EQ((packed & kPartMaskYear) >> 48, 2004u);
}

TEST(WorkingCriteriaTest, ToleranceTicks) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  EXPECT_EQ(ToleranceDaysToTicks(0), 0);
  // A day is 86400 s × 10⁷ ticks of 100 ns, which is 864000000000 ticks.
  EXPECT_EQ(ToleranceDaysToTicks(1), 864000000000);
  EXPECT_EQ(ToleranceDaysToTicks(365), 365 * 864000000000);
  // 10675199 days is 9223371936000000000 ticks, just under INT64_MAX; one more day saturates to
  // INT64_MAX, and negative days give 0.
  EXPECT_EQ(ToleranceDaysToTicks(10675199), 10675199 * 864000000000);  // the largest that fits
  EXPECT_EQ(ToleranceDaysToTicks(10675200), kMax);
  EXPECT_EQ(ToleranceDaysToTicks(std::numeric_limits<int32_t>::max()), kMax);
  EXPECT_EQ(ToleranceDaysToTicks(-3), 0);
}

TEST(WorkingCriteriaTest, CopiesTheCriteriaThatAreOn) {
  const TNameCriterion name{nmAfterLast, 2, 3, '.', 0};
  const TDateCriterion date{1, dpYear, 1, 2};
  const TContentCriterion content{crLastBytes, cmByteByByte, 4096, 0, 1};
  // A null pointer means that criterion is off; here size is off and the other three are copied
  // into their working forms.
  const TWorkingCriteria work = MakeWorkingCriteria(&name, nullptr, &date, &content);
  ASSERT_TRUE(work.Name);
  EXPECT_EQ(work.Name->Mode, nmAfterLast);
  EXPECT_EQ(work.Name->C, '.');
  EXPECT_FALSE(work.Name->IgnoreCase);
  EXPECT_FALSE(work.Size);  // partial content does not need equal sizes
  ASSERT_TRUE(work.Date);
  EXPECT_TRUE(work.Date->Complete);
  EXPECT_TRUE(work.Date->MayDiffer);
  EXPECT_EQ(work.Date->PartMask, kPartMaskYear);
  // The date tolerance of 2 days is turned into ticks.
  EXPECT_EQ(work.Date->ToleranceTicks, 2 * kTicksPerDay);
  ASSERT_TRUE(work.Content);
  EXPECT_EQ(work.Content->Range, crLastBytes);
  EXPECT_EQ(work.Content->N1, 4096u);
  EXPECT_FALSE(MakeWorkingCriteria(nullptr, nullptr, nullptr, nullptr).Name);
}

TEST(WorkingCriteriaTest, CompleteContentForcesExactSize) {
  const TContentCriterion complete{};
  const TSizeCriterion tolerant{1, 5000, 1};
  for (const TSizeCriterion* size : {&tolerant, static_cast<const TSizeCriterion*>(nullptr)}) {
    // The default content criterion is complete content; with it, size must match exactly whether
    // the size criterion is tolerant or absent.
    const TWorkingCriteria work = MakeWorkingCriteria(nullptr, size, nullptr, &complete);
    ASSERT_TRUE(work.Size);
    EXPECT_FALSE(work.Size->Tolerant);
    EXPECT_EQ(work.Size->Tolerance, 0u);
  }
  const TWorkingCriteria noContent = MakeWorkingCriteria(nullptr, &tolerant, nullptr, nullptr);
  ASSERT_TRUE(noContent.Size);
  // Without content the size criterion keeps its tolerance of 5000.
  EXPECT_TRUE(noContent.Size->Tolerant);
  EXPECT_EQ(noContent.Size->Tolerance, 5000u);
}

TEST(WorkingCriteriaTest, ScanCriteriaBits) {
  const TContentCriterion crcComplete{};
  const TContentCriterion bytePartial{crFirstBytes, cmByteByByte, 10, 0, 0};
  // The last argument adds content bits only when content is switched on.
  EXPECT_EQ(MakeScanCriteria(false, false, false, false, crcComplete), 0);
  EXPECT_EQ(MakeScanCriteria(true, true, true, false, crcComplete), scName | scSize | scDate);
  // The default criterion, named crcComplete here, adds scContentCrc beside scContent.
  EXPECT_EQ(MakeScanCriteria(false, true, false, true, crcComplete), scSize | scContent | scContentCrc);
  // A partial byte-by-byte criterion adds scContentPartial instead.
  EXPECT_EQ(MakeScanCriteria(false, false, false, true, bytePartial), scContent | scContentPartial);
}

TEST(ContentCriterionTest, RequiredSize) {
  EXPECT_EQ((TContentCriterion{crComplete, 1, 5, 9, 0}.RequiredSize()), 0u);
  // Complete content needs no minimum size; a range from 0 to 3072 needs 3073 bytes because its
  // end is included, and 10 to 19 from the end needs 20. First or last bytes need N1.
  EXPECT_EQ((TContentCriterion{crNToN, 1, 0, 3072, 1}.RequiredSize()), 3073u);
  EXPECT_EQ((TContentCriterion{crNToNFromEnd, 1, 10, 19, 0}.RequiredSize()), 20u);
  EXPECT_EQ((TContentCriterion{crFirstBytes, 1, 4096, 0, 1}.RequiredSize()), 4096u);
  EXPECT_EQ((TContentCriterion{crLastBytes, 1, 4096, 0, 1}.RequiredSize()), 4096u);
  // An end of UINT64_MAX saturates instead of wrapping to 0 when 1 is added.
  EXPECT_EQ((TContentCriterion{crNToN, 1, 0, UINT64_MAX, 0}.RequiredSize()), UINT64_MAX);  // no wrap to 0
}

// ---- size units ----

TEST(SizeUnitTest, LargestNumberPerUnit) {
  // Each unit up is a factor of 1024, so the largest number loses 10 bits per unit: 2⁶³−1 bytes,
  // 2⁵³−1 of unit 1, and so on down to 7 of unit 6, since 7 << 60 is still below 2⁶³.
  const uint64_t expected[kSizeUnitCount] = {0x7FFFFFFFFFFFFFFFull, 0x1FFFFFFFFFFFFFull, 0x7FFFFFFFFFFull,
                                             0x1FFFFFFFFull,        0x7FFFFFull,          0x1FFFull, 7};
  for (int unit = 0; unit < kSizeUnitCount; ++unit) {
    EXPECT_EQ(MaxNumberForUnit(unit), expected[unit]) << unit;
    EXPECT_LE(UnitToBytes(MaxNumberForUnit(unit), unit), kMaxByteCount) << unit;
  }
}

TEST(SizeUnitTest, ConvertNumberWithUnit) {
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  struct TCase {
    const char* Text;
    int Unit;
    int64_t Lower;
    TUnitConversion Status;
    int64_t Typed;
    uint64_t Bytes;
  };
  // Cases that are out of range still report clamped values. "8" of unit 6 gives bytes of 7 << 60.
  // Too many digits give Typed INT64_MAX. "1" of unit 1 with lower bound 2 gives 2048, the bound
  // in bytes. "-1" is below the minimum even with lower bound -10, because bytes cannot be
  // negative.
  const TCase cases[] = {
      {"3", 1, 0, TUnitConversion::Ok, 3, 3072},
      {" 12 ", 0, 0, TUnitConversion::Ok, 12, 12},
      {"+4", 2, 0, TUnitConversion::Ok, 4, 4ull << 20},
      {"0", 6, 0, TUnitConversion::Ok, 0, 0},
      {"7", 6, 0, TUnitConversion::Ok, 7, 7ull << 60},
      {"8", 6, 0, TUnitConversion::AboveMax, 8, 7ull << 60},
      {"9223372036854775807", 0, 0, TUnitConversion::Ok, kMax, kMaxByteCount},
      {"9223372036854775808", 0, 0, TUnitConversion::AboveMax, kMax, kMaxByteCount},
      {"99999999999999999999999", 1, 0, TUnitConversion::AboveMax, kMax, 0x1FFFFFFFFFFFFFull << 10},
      {"-5", 0, 0, TUnitConversion::BelowMin, -5, 0},
      {"-9223372036854775808", 0, 0, TUnitConversion::BelowMin, kMin, 0},
      {"1", 1, 2, TUnitConversion::BelowMin, 1, 2048},
      {"1", 0, -10, TUnitConversion::Ok, 1, 1},
      {"-1", 0, -10, TUnitConversion::BelowMin, -1, 0},  // a byte count is never negative
      {"1.5", 0, 0, TUnitConversion::NotANumber, 0, 0},
      {"", 0, 0, TUnitConversion::NotANumber, 0, 0},
      {"-", 0, 0, TUnitConversion::NotANumber, 0, 0},
      {"1 2", 0, 0, TUnitConversion::NotANumber, 0, 0},
      {"10k", 0, 0, TUnitConversion::NotANumber, 0, 0},
      {"5", 7, 0, TUnitConversion::BadUnit, 0, 0},
      {"5", -1, 0, TUnitConversion::BadUnit, 0, 0},
  };
  for (const TCase& c : cases) {
    const TUnitValue v = ConvertNumberWithUnit(c.Text, c.Unit, c.Lower);
    EXPECT_EQ(v.Status, c.Status) << c.Text << " unit " << c.Unit;
    // Neither status carries a usable number, so Typed and Bytes are not checked for them.
    if (c.Status == TUnitConversion::NotANumber || c.Status == TUnitConversion::BadUnit) continue;
    EXPECT_EQ(v.Typed, c.Typed) << c.Text;
    EXPECT_EQ(v.Bytes, c.Bytes) << c.Text << " unit " << c.Unit;
  }
}

// ---- folder lists ----

TEST(DirectoriesTest, EntriesAreSortedByState) {
  TDirectories list;
  EXPECT_TRUE(list.Add(dsRecursive, "/data"));
  EXPECT_TRUE(list.Add(dsIgnore, "/skipped"));
  EXPECT_TRUE(list.Add(dsExclude, "/data/Tmp"));
  EXPECT_TRUE(list.Add(dsArchive, "/media/old/photos.twc"));
  EXPECT_TRUE(list.Add(dsArchiveIgnore, "/media/old/mail.zip"));
  EXPECT_TRUE(list.Add(dsSimple, "/"));
  EXPECT_TRUE(list.Add(dsExclude, "/data/cache/"));
  // Add gives folders a trailing slash but leaves the archive path alone. The ignore states go
  // into neither list, and EntryCount counts only these three scan entries.
  const std::vector<TDir> scan{{dsRecursive, "/data/"}, {dsArchive, "/media/old/photos.twc"}, {dsSimple, "/"}};
  EXPECT_EQ(list.ScanEntries(), scan);
  // The exclusions come out cache before Tmp, not in the order they were added.
  const std::vector<TDir> excluded{{dsExclude, "/data/cache/"}, {dsExclude, "/data/Tmp/"}};
  EXPECT_EQ(list.Exclusions(), excluded);
  EXPECT_EQ(list.EntryCount(), 3);
}

TEST(DirectoriesTest, ExclusionIsAWholeExactPath) {
  TDirectories list;
  ASSERT_TRUE(list.Add(dsExclude, "/data/tmp"));
  // Matching is of the whole slash-ended path and is case-sensitive.
  EXPECT_TRUE(list.IsExcluded("/data/tmp/"));
  EXPECT_FALSE(list.IsExcluded("/data/tmp2/"));
  EXPECT_FALSE(list.IsExcluded("/data/"));
  EXPECT_FALSE(list.IsExcluded("/data/TMP/"));  // Linux names differ by case
  EXPECT_FALSE(TDirectories{}.IsExcluded("/data/tmp/"));
}

TEST(DirectoriesTest, BadEntriesAreRefused) {
  TDirectories list;
  EXPECT_FALSE(list.Add(dsRecursive, ""));
  // States outside 0 to 5 and empty paths are refused, and nothing is stored.
  EXPECT_FALSE(list.Add(6, "/data"));
  EXPECT_FALSE(list.Add(-1, "/data"));
  EXPECT_EQ(list.EntryCount(), 0);
  EXPECT_TRUE(list.Exclusions().empty());
}

TEST(DirectoriesTest, FolderWithSlash) {
  EXPECT_EQ(FolderWithSlash("/"), "/");
  EXPECT_EQ(FolderWithSlash("/data"), "/data/");
  EXPECT_EQ(FolderWithSlash("/data/"), "/data/");
  // Any run of trailing slashes becomes one, and the root stays "/".
  EXPECT_EQ(FolderWithSlash("/data///"), "/data/");
  EXPECT_EQ(FolderWithSlash("//"), "/");
}

TEST(DirectoriesTest, CountsFilesFound) {
  TDirectories list;
  EXPECT_EQ(list.FilesFound(), 0);
  list.CountFileFound();
  list.CountFileFound();
  EXPECT_EQ(list.FilesFound(), 2);
}

}  // namespace
}  // namespace tw
