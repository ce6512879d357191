// Grouping: criterion plans, name keys, bucket functions, comparators and the pools' sets.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/case_names.h"
#include "common/file_times.h"
#include "engine/file_pool.h"
#include "engine/fp_sorted_by_date.h"
#include "engine/fp_sorted_by_filename.h"
#include "engine/fp_sorted_by_size.h"
#include "engine/grouping_helpers.h"
#include "engine/name_key.h"
#include "engine/packed_date.h"
#include "engine/thread_find_dupes.h"
#include "platform/file_time.h"

namespace tw {
namespace {

using testing::FileTimeOf;
using testing::MakeLibrary;
using testing::MakeRecord;
using testing::TSetCollector;
using testing::TSets;

// Wraps MakeWorkingCriteria with content defaulting to null, so most tests pass only the name,
// size and date criteria they need. A null pointer means the criterion is not used.
TWorkingCriteria Criteria(const TNameCriterion* name, const TSizeCriterion* size, const TDateCriterion* date,
                          const TContentCriterion* content = nullptr) {
  return MakeWorkingCriteria(name, size, date, content);
}

// ------------------------------------------------------------------ plan

struct TPlanCase {
  // Labels the case in failure output. Each absent optional below becomes a null pointer when the
  // criteria are built.
  const char* What;
  std::optional<TNameCriterion> Name;
  std::optional<TSizeCriterion> Size;
  std::optional<TDateCriterion> Date;
  std::optional<TContentCriterion> Content;
  TCriterionPlan Plan;
};

// The cases rank the primary: an exact size first, then an exact date, then the name, then date
// parts, then a tolerant size or date. The rest fill at most two secondary slots. When size and
// date are both tolerant, size leads. Complete content forces an exact size primary and clears the
// secondaries, while partial content alone leaves no primary at all.
TEST(GroupingPlan, PrimaryAndSecondariesFollowTheRanks) {
  const TSizeCriterion exact{0, 0, 0};
  const TSizeCriterion tolerant{1, 5, 0};
  const TDateCriterion complete{1, 0, 0, 0};
  const TDateCriterion mayDiffer{1, 0, 1, 2};
  const TDateCriterion parts{0, dpDay | dpMonth, 0, 0};
  const TNameCriterion name{};
  const TContentCriterion whole{crComplete, cmFingerprint, 0, 0, 0};
  const TContentCriterion partial{crFirstBytes, cmFingerprint, 100, 0, 0};
  const TPlanCase cases[] = {
      {"name and size: size first, names decide inside", name, exact, {}, {}, {ccSizeExact, {ccName, ccNone}}},
      {"both tolerant: size primary, date the only secondary", {}, tolerant, mayDiffer, {},
       {ccSizeTolerant, {ccDateTolerant, ccNone}}},
      {"exact date beats name", name, {}, complete, {}, {ccDateExact, {ccName, ccNone}}},
      {"name beats date parts", name, {}, parts, {}, {ccName, {ccDateParts, ccNone}}},
      {"date parts beat a tolerant size", {}, tolerant, parts, {}, {ccDateParts, {ccSizeTolerant, ccNone}}},
      {"all three", name, tolerant, mayDiffer, {}, {ccName, {ccSizeTolerant, ccDateTolerant}}},
      {"complete content forces exact sizes", {}, tolerant, {}, whole, {ccSizeExact, {ccNone, ccNone}}},
      {"complete content alone sorts by size", {}, {}, {}, whole, {ccSizeExact, {ccNone, ccNone}}},
      {"partial content alone: no primary", {}, {}, {}, partial, {ccNone, {ccNone, ccNone}}},
      {"nothing", {}, {}, {}, {}, {ccNone, {ccNone, ccNone}}},
  };
  for (const TPlanCase& c : cases) {
    // Turns each optional into a pointer or null, so each row chooses which criteria exist.
    const TWorkingCriteria work = Criteria(c.Name ? &*c.Name : nullptr, c.Size ? &*c.Size : nullptr,
                                           c.Date ? &*c.Date : nullptr, c.Content ? &*c.Content : nullptr);
    const TCriterionPlan plan = PlanCriteria(work);
    EXPECT_EQ(plan.Primary, c.Plan.Primary) << c.What;
    EXPECT_EQ(plan.Secondary, c.Plan.Secondary) << c.What;
  }
}

// MakeFilePool chooses the pool class from the plan's primary. A size primary gives
// TFPSortedBySize, with Tolerant set when the size is tolerant. Date parts limited to dpTime give
// TFPSortedByDate bucketed by time of day. A name gives a filename pool that is not tolerant.
// Partial content alone gives TFPUnsorted, and no criterion at all gives TFPPassThru.
TEST(GroupingPlan, PoolKindFollowsThePrimary) {
  TSetCollector sink;
  const TSizeCriterion tolerant{1, 5, 0};
  const TDateCriterion parts{0, dpTime, 0, 0};
  const TNameCriterion name{};
  const TContentCriterion partial{crFirstBytes, cmFingerprint, 100, 0, 0};

  auto bySize = MakeFilePool(Criteria(nullptr, &tolerant, nullptr), sink, nullptr, nullptr);
  auto* sized = dynamic_cast<TFPSortedBySize*>(bySize.get());
  ASSERT_NE(sized, nullptr);
  EXPECT_TRUE(sized->Tolerant());
  auto byDate = MakeFilePool(Criteria(nullptr, nullptr, &parts), sink, nullptr, nullptr);
  ASSERT_NE(dynamic_cast<TFPSortedByDate*>(byDate.get()), nullptr);
  EXPECT_EQ(dynamic_cast<TFPSortedByDate*>(byDate.get())->Kind(), TDateBuckets::TimeOfDay);
  auto byName = MakeFilePool(Criteria(&name, nullptr, nullptr), sink, nullptr, nullptr);
  ASSERT_NE(dynamic_cast<TFPSortedByFilename*>(byName.get()), nullptr);
  EXPECT_FALSE(dynamic_cast<TFPSorted*>(byName.get())->Tolerant());
  auto unsorted = MakeFilePool(Criteria(nullptr, nullptr, nullptr, &partial), sink, nullptr, nullptr);
  EXPECT_NE(dynamic_cast<TFPUnsorted*>(unsorted.get()), nullptr);
  auto passThru = MakeFilePool(Criteria(nullptr, nullptr, nullptr), sink, nullptr, nullptr);
  EXPECT_NE(dynamic_cast<TFPPassThru*>(passThru.get()), nullptr);
}

// ------------------------------------------------------------------ name keys

struct TKeyCase {
  uint8_t Mode;
  int32_t N1;
  int32_t N2;
  char C;
  bool IgnoreCase;
  const char* Name;
  const char* Key;
};

// N1 counts from 1, so characters 2 to 4 of "abcdef" give "bcd". N2 past the end stops at the end,
// and N1 past the end gives an empty key. First and last counts larger than the name give the
// whole name. Separator modes split at the first or last occurrence, and give the whole name when
// the separator is absent. Case folding lowers non-ASCII letters too.
TEST(NameKey, TakesWholeCharactersAndFoldsCase) {
  const TKeyCase cases[] = {
      {nmComplete, 0, 0, 0, false, "Report.TXT", "Report.TXT"},
      {nmComplete, 0, 0, 0, true, "Report.TXT", "report.txt"},
      {nmComplete, 0, 0, 0, true, "ÄRGER.Ω", "ärger.ω"},
      {nmCharsNToN, 2, 4, 0, false, "abcdef", "bcd"},
      {nmCharsNToN, 2, 9, 0, false, "abcdef", "bcdef"},
      {nmCharsNToN, 2, 3, 0, false, "äöüß", "öü"},  // characters, not bytes
      {nmCharsNToN, 7, 9, 0, false, "abc", ""},      // shorter than N1: nothing, read past nothing
      {nmFirstChars, 3, 0, 0, false, "日本語テキスト", "日本語"},
      {nmFirstChars, 9, 0, 0, false, "ab", "ab"},
      {nmLastChars, 3, 0, 0, true, "Foto_ÉTÉ", "été"},
      {nmLastChars, 9, 0, 0, false, "ab", "ab"},
      {nmBeforeFirst, 0, 0, '.', false, "a.b.c", "a"},
      {nmAfterFirst, 0, 0, '.', false, "a.b.c", "b.c"},
      {nmBeforeLast, 0, 0, '.', false, "a.b.c", "a.b"},
      {nmAfterLast, 0, 0, '.', false, "a.b.c", "c"},
      {nmAfterLast, 0, 0, '.', false, "abc", "abc"},  // no occurrence: the whole name
      {nmBeforeFirst, 0, 0, '_', true, "IMG_0001", "img"},
      // A byte above 0x7F never splits a UTF-8 character: "é" is C3 A9.
      {nmBeforeFirst, 0, 0, static_cast<char>(0xA9), false, "café", "café"},
  };
  for (const TKeyCase& c : cases) {
    // The separator is cast to uint8_t, so the 0xA9 byte keeps its value instead of going
    // negative.
    const TNameWork work{c.Mode, c.N1, c.N2, static_cast<uint8_t>(c.C), c.IgnoreCase};
    EXPECT_EQ(MakeNameKey(c.Name, work), c.Key) << "mode " << int(c.Mode) << " name " << c.Name;
  }
}

// EnsureNameKey stores the key in NameKey. A second call returns that same buffer even after Name
// has changed, which shows it reads the cache and does not recompute.
TEST(NameKey, IsComputedOnceAndKeptInTheRecord) {
  const TNameWork work{nmFirstChars, 2, 0, 0, true};
  TFileInfosPtr r = MakeRecord("1", 0, 0, "ABCD");
  EXPECT_EQ(EnsureNameKey(*r, work), "ab");
  ASSERT_TRUE(r->NameKey);
  const char* stored = r->NameKey.get();
  r->Name = "XYZ";  // a second call must not recompute
  EXPECT_EQ(EnsureNameKey(*r, work), "ab");
  EXPECT_EQ(r->NameKey.get(), stored);
  // Whole names with case need no copy.
  TFileInfosPtr plain = MakeRecord("2", 0, 0, "Name");
  // When the key would equal the name itself, which happens with a complete name and case kept,
  // the name is returned directly and NameKey stays null.
  EXPECT_EQ(EnsureNameKey(*plain, TNameWork{nmComplete, 0, 0, 0, false}), "Name");
  EXPECT_FALSE(plain->NameKey);
}

// ------------------------------------------------------------------ buckets

TEST(Buckets, SizeBucketsAreHalfOctaves) {
  // Sizes 0 to 3 have buckets of their own. Beyond that each power of two gets two buckets, chosen
  // by the bit just below the leading one. For example 1024 = 2^10 goes to 2·10 = 20, 1536 goes to
  // 21, and 1023 goes to 2·9+1 = 19. The largest value lands in 127.
  const std::pair<uint64_t, size_t> cases[] = {{0, 0},   {1, 1},   {2, 2},   {3, 3},         {4, 4},
                                               {5, 4},   {6, 5},   {7, 5},   {8, 6},         {12, 7},
                                               {1023, 19}, {1024, 20}, {1536, 21}, {~0ull, 127}};
  for (const auto& [size, bucket] : cases) EXPECT_EQ(SizeBucket(size), bucket) << size;
}

TEST(Buckets, LogStepMatchesItsDefinition) {
  // Up to 2^k the value is returned unchanged. Above that it is 2^k times the exponent of the
  // leading bit plus the k bits after it. With k=4, 17 gives 16·4+1 = 65 and 32 gives 16·5 = 80.
  // With k=3, 9 gives 8·3+1 = 25.
  EXPECT_EQ(LogStep(0, 4), 0u);
  EXPECT_EQ(LogStep(16, 4), 16u);
  EXPECT_EQ(LogStep(17, 4), 65u);
  EXPECT_EQ(LogStep(32, 4), 80u);
  EXPECT_EQ(LogStep(0x2000000, 4), 400u);
  EXPECT_EQ(LogStep(8, 3), 8u);
  EXPECT_EQ(LogStep(9, 3), 25u);
  EXPECT_EQ(LogStep(0x1000000, 3), 192u);
}

TEST(Buckets, CompleteDateBucketsGrowWithTheDateAndStayInRange) {
  const uint64_t now = FileTimeOf(2026, 6, 1, 12, 0, 0);
  // The distance from now is counted in units of 2^32 ticks, and the buckets are centred on 400.
  // Older dates subtract LogStep(d, 4), so 17 units back gives 400−65. Newer dates add LogStep(d,
  // 3), so 9 units ahead gives 425.
  const uint64_t tick32 = 1ull << 32;
  EXPECT_EQ(CompleteDateBucket(now, now), 400u);
  EXPECT_EQ(CompleteDateBucket(now - 1, now), 400u);  // H = 0
  EXPECT_EQ(CompleteDateBucket(now - 17 * tick32, now), 400u - 65);
  EXPECT_EQ(CompleteDateBucket(now + 9 * tick32, now), 400u + 25);
  // Distances past the scale are capped: LogStep(2^25, 4) = 400 brings the oldest dates to 0, and
  // LogStep(2^24, 3) = 192 caps the future side at 592.
  EXPECT_EQ(CompleteDateBucket(0, 0x2000001ull * tick32), 0u);  // older than the scale reaches
  EXPECT_EQ(CompleteDateBucket(now + 0x1000001ull * tick32, now), 592u);  // far in the future
  size_t previous = 0;
  // Steps through dates from 0 to twice now and checks that every bucket stays below 593 and never
  // goes down as the date rises.
  for (uint64_t date = 0; date < now * 2; date += now / 997) {
    const size_t bucket = CompleteDateBucket(date, now);
    ASSERT_LT(bucket, 593u);
    ASSERT_GE(bucket, previous);
    previous = bucket;
  }
}

TEST(Buckets, DatePartBuckets) {
  auto packed = [](uint16_t y, uint16_t mo, uint16_t d, uint16_t h, uint16_t mi) {
    // Packs only the fields that the buckets read. Seconds and milliseconds are set to fixed
    // values so they cannot move a bucket.
    return PackSystemTime(TSystemTime{y, mo, 0, d, h, mi, 7, 500});
  };
  // Time of day is hour·60 + minute: 21·60+39.
  EXPECT_EQ(TimeOfDayBucket(packed(2004, 3, 18, 21, 39)), 21u * 60 + 39);
  // The day bucket is (day−1)·6, and with the flag set it adds hour/4: 21/4 = 5.
  EXPECT_EQ(DayBucket(packed(2004, 3, 18, 21, 39), true), 17u * 6 + 5);
  EXPECT_EQ(DayBucket(packed(2004, 3, 18, 21, 39), false), 17u * 6);
  // The month bucket is (month−1)·31, and with the flag set it adds day−1.
  EXPECT_EQ(MonthBucket(packed(2004, 3, 18, 0, 0), true), 2u * 31 + 17);
  EXPECT_EQ(MonthBucket(packed(2004, 12, 31, 0, 0), false), 11u * 31);
  struct TYear {
    uint16_t Year;
    uint16_t Month;
    uint16_t Day;
    size_t Bucket;
  };
  // Each row's comment gives d, the current year minus the file's year. More than 50 years back
  // lands in 0, and more than ten years ahead lands in the last bucket, 453. Years in between mix
  // in month and day terms, as the sums in each row show.
  const TYear years[] = {
      {1950, 5, 1, 0},                      // d > 50
      {1976, 5, 1, 151 - 3 * 50 + 1},       // d = 50
      {2015, 12, 1, 151 - 3 * 11 + 2},      // d = 11
      {2016, 4, 1, 242 - 12 * 10 + 3},      // d = 10
      {2025, 3, 30, 230 + 8 * 2 + 29 / 4},  // d = 1
      {2026, 12, 31, 326 + 8 * 11 + 30 / 4},  // d = 0
      {2027, 9, 1, 419 + 3 + 8 / 4},        // d = -1
      {2036, 1, 1, 419 + 30},               // d = -10
      {2037, 1, 1, 453},                    // below -10
  };
  for (const TYear& y : years) {
    EXPECT_EQ(YearBucket(packed(y.Year, y.Month, y.Day, 0, 0), 2026, true, true), y.Bucket) << y.Year;
    EXPECT_LT(y.Bucket, 454u);
  }
  // With both flags cleared, the month and day terms drop out and only the base of the d = 1 row
  // remains.
  EXPECT_EQ(YearBucket(packed(2025, 3, 30, 0, 0), 2026, false, false), 230u);
}

// ------------------------------------------------------------------ comparators

TEST(Comparators, ToleranceMatchesButNeverOrders) {
  const TSizeCriterion size{1, 5, 0};
  const TWorkingCriteria work = Criteria(nullptr, &size, nullptr);
  // A tolerance of 5 applies only in cmMatch mode. cmOrder still orders strictly by size, so 100
  // and 105 order −1 but match 0. Comparing 0 with the largest size shows the difference is taken
  // without wrapping around.
  const TComparator cmp(ccSizeTolerant, work);
  struct TCase {
    uint64_t A, B;
    int Order, Match;
  };
  const TCase cases[] = {{100, 100, 0, 0}, {100, 105, -1, 0}, {105, 100, 1, 0}, {100, 106, -1, -1},
                         {106, 100, 1, 1}, {0, ~0ull, -1, -1}, {~0ull, 0, 1, 1}};
  for (const TCase& c : cases) {
    TFileInfosPtr a = MakeRecord("a", c.A);
    TFileInfosPtr b = MakeRecord("b", c.B);
    EXPECT_EQ(cmp.Compare(*a, *b, cmOrder), c.Order) << c.A << " " << c.B;
    EXPECT_EQ(cmp.Compare(*a, *b, cmMatch), c.Match) << c.A << " " << c.B;
  }
}

TEST(Comparators, DatePartsCompareOnlyTheChosenParts) {
  const TDateCriterion dayAndTime{0, dpDay | dpTime, 0, 0};
  const TWorkingCriteria work = Criteria(nullptr, nullptr, &dayAndTime);
  // Only the day and the time are compared. b differs in year and month but matches. c is one
  // millisecond later and orders below. d falls on an earlier day with a later hour, and the day
  // decides.
  const TComparator cmp(ccDateParts, work);
  TFileInfosPtr a = MakeRecord("a", 0, FileTimeOf(2004, 3, 18, 21, 39, 42, 500));
  TFileInfosPtr b = MakeRecord("b", 0, FileTimeOf(1999, 7, 18, 21, 39, 42, 500));  // other year and month
  TFileInfosPtr c = MakeRecord("c", 0, FileTimeOf(2004, 3, 18, 21, 39, 42, 501));
  TFileInfosPtr d = MakeRecord("d", 0, FileTimeOf(2004, 3, 17, 23, 0, 0, 0));
  EXPECT_EQ(cmp.Compare(*a, *b, cmMatch), 0);
  EXPECT_LT(cmp.Compare(*a, *c, cmMatch), 0);  // the time counts to the millisecond
  EXPECT_GT(cmp.Compare(*a, *d, cmOrder), 0);  // the day decides before the time
  // Comparing packs Date in place and marks the record with fiDatePacked. The low 32 bits then
  // hold milliseconds, seconds<<10, minutes<<16 and hours<<24.
  EXPECT_TRUE(a->Flags & fiDatePacked);
  EXPECT_EQ(static_cast<uint32_t>(a->Date), 500u | 42u << 10 | 39u << 16 | 21u << 24);
}

TEST(Comparators, ChainStopsAtTheFirstDifference) {
  const TNameCriterion name{nmComplete, 0, 0, 0, 1};
  const TSizeCriterion size{0, 0, 0};
  const TWorkingCriteria work = Criteria(&name, &size, nullptr);
  TComparatorChain chain;
  // Slot 0 compares sizes and slot 1 compares names ignoring case. "B" ignoring case would order
  // after "a", yet a orders below b: the size decides, and the name slot is never consulted.
  chain.Set(0, TComparator(ccSizeExact, work));
  chain.Set(1, TComparator(ccName, work));
  TFileInfosPtr a = MakeRecord("a", 10, 0, "B");
  TFileInfosPtr b = MakeRecord("b", 20, 0, "a");
  TFileInfosPtr c = MakeRecord("c", 10, 0, "b");
  EXPECT_LT(chain.Compare(*a, *b, cmOrder), 0);
  EXPECT_EQ(chain.Compare(*a, *c, cmOrder), 0);  // same size, names equal ignoring case
  // A default chain is empty and treats every pair as equal.
  EXPECT_TRUE(TComparatorChain().Empty());
  EXPECT_EQ(TComparatorChain().Compare(*a, *b, cmOrder), 0);
}

// ------------------------------------------------------------------ pools

struct TPoolRun {
  // Pool is declared last, so it is destroyed before the sink and the criteria it was built from.
  TWorkingCriteria Work;
  TSetCollector Sink;
  std::unique_ptr<TFilePool> Pool;

  explicit TPoolRun(TWorkingCriteria work) : Work(std::move(work)) {
    Pool = MakeFilePool(Work, Sink, nullptr, nullptr);
  }
  void Fresh(TFileInfosPtr r) { Pool->AddFresh(std::move(r)); }
  // Records the fresh count, adds the library records, then marks library files present only if
  // the count grew. That growth shows AddLibrary dropped none of them. Finish then hands the sets
  // to Sink.
  TSets Finish(std::vector<TFileInfosPtr> library = {}) {
    const int32_t fresh = Pool->FileCount();
    for (auto& r : library) Pool->AddLibrary(std::move(r));
    Pool->SetHasLibraryFiles(Pool->FileCount() > fresh);
    Pool->Finish(Sink);
    return Sink.Sets();
  }
};

// One file of a pool case: fresh unless Library; the id reads back in the sets.
struct TPoolFile {
  const char* Id;
  uint64_t Size;
  uint64_t Date = 0;
  const char* Name = "f";
  bool Library = false;
};

// Files go in as listed, the fresh ones first, then the library ones; the sets come out in
// the order the pool hands them on.
struct TPoolCase {
  const char* Label;
  std::optional<TNameCriterion> Name;
  std::optional<TSizeCriterion> Size;
  std::optional<TDateCriterion> Date;
  std::vector<TPoolFile> Files;
  TSets Sets;
  // Counts the case checks, when given: files once the fresh ones are in, and files and
  // groups after the finish.
  std::optional<int32_t> FreshCount = std::nullopt;
  std::optional<int32_t> FileCount = std::nullopt;
  std::optional<int32_t> GroupCount = std::nullopt;
};

// Rows below: equal sizes keep the first record at the head and insert each later one right behind
// it, giving A D C B. Sets leave by bucket, then by key: sizes 4 and 5 share bucket 4, and 1 MiB
// comes after them. The five distinct sizes give GroupCount 5, and the lone 9 and 0 are dropped.
// Within size 10, names ignoring case form the runs A/a and B/b, and the single c is dropped.
std::vector<TPoolCase> PoolCases() {
  const uint64_t day = kTicksPerDay;
  const uint64_t base = FileTimeOf(2020, 1, 10, 12, 0, 0);
  return {
      {"equal keys are chained first, then latest to earliest",
       std::nullopt, TSizeCriterion{0, 0, 0}, std::nullopt,
       {{"A", 7}, {"B", 7}, {"C", 7}, {"D", 7}},
       {{"A", "D", "C", "B"}}},
      {"sets leave by bucket then key and singles are dropped",
       std::nullopt, TSizeCriterion{0, 0, 0}, std::nullopt,
       {{"big1", 1 << 20}, {"s5a", 5}, {"lone", 9}, {"s4", 4}, {"s5b", 5}, {"s4b", 4}, {"big2", 1 << 20}, {"zero", 0}},
       {{"s4", "s4b"}, {"s5a", "s5b"}, {"big1", "big2"}},
       8, std::nullopt, 5},
      // "B" goes in front of "b": by then an "a" stands at the head of the group.
      {"names as secondary cut groups into runs of equal names",
       TNameCriterion{nmComplete, 0, 0, 0, 1}, TSizeCriterion{0, 0, 0}, std::nullopt,
       {{"1", 10, 0, "b"}, {"2", 10, 0, "A"}, {"3", 10, 0, "B"}, {"4", 10, 0, "a"}, {"5", 10, 0, "c"}, {"6", 11, 0, "a"}},
       {{"2", "4"}, {"3", "1"}}},
      {"tolerance is measured from the head of the run",
       std::nullopt, TSizeCriterion{1, 5, 0}, std::nullopt,
       {{"108", 108}, {"100", 100}, {"104", 104}},
       {{"100", "104"}}},
      // 63 and 64 lie in different buckets.
      {"tolerance joins groups across buckets",
       std::nullopt, TSizeCriterion{1, 2, 0}, std::nullopt,
       {{"64", 64}, {"63", 63}, {"65", 65}, {"70", 70}},
       {{"63", "64", "65"}}},
      {"a library file within tolerance of two sizes joins the smaller only",
       std::nullopt, TSizeCriterion{1, 10, 0}, std::nullopt,
       {{"f100", 100}, {"f130", 130}, {"f131", 131},
        {"l120", 120, 0, "f", true},  // within 10 of 130 and of 131... and 20 of 100
        {"l105", 105, 0, "f", true},  // within 10 of 100 only
        {"l500", 500, 0, "f", true},  // matches nothing
        {"l108", 108, 0, "f", true}},
       {{"f100", "l108", "l105"}, {"f130", "l120", "f131"}},
       std::nullopt, 6},
      {"library files only ever join fresh files",
       std::nullopt, TSizeCriterion{0, 0, 0}, std::nullopt,
       {{"f10", 10}, {"f20a", 20}, {"f20b", 20},
        {"l10a", 10, 0, "f", true}, {"l10b", 10, 0, "f", true},
        {"l30a", 30, 0, "f", true},  // two library files of a size no fresh file has
        {"l30b", 30, 0, "f", true},
        {"l9", 9, 0, "f", true}},  // shares the bucket of 10 but orders before it
       {{"f10", "l10b", "l10a"}, {"f20a", "f20b"}},
       std::nullopt, 5},
      // 104 matches 100 within 5, but its library file of 108 does not, so 104 starts a
      // run of its own.
      {"a library record beyond the run takes its fresh record into the next run",
       std::nullopt, TSizeCriterion{1, 5, 0}, std::nullopt,
       {{"f100", 100}, {"f104", 104}, {"l108", 108, 0, "f", true}},
       {{"f104", "l108"}}},
      {"date tolerance as secondary of exact sizes",
       std::nullopt, TSizeCriterion{0, 0, 0}, TDateCriterion{1, 0, 1, 1},
       {{"a", 50, base},
        {"b", 50, base + day},      // within a day of a
        {"c", 50, base + 2 * day},  // a day from b, two from a: a run of its own
        {"d", 50, base + 2 * day + 1},
        {"e", 51, base}},
       {{"a", "b"}, {"c", "d"}}},
  };
}

class PoolGrouping : public ::testing::TestWithParam<TPoolCase> {};

// Fresh records go into the pool as they are listed. Library records are held back and handed to
// Finish together.
TEST_P(PoolGrouping, GivesTheSetsInOrder) {
  const TPoolCase& c = GetParam();
  TPoolRun run(Criteria(c.Name ? &*c.Name : nullptr, c.Size ? &*c.Size : nullptr, c.Date ? &*c.Date : nullptr));
  std::vector<TFileInfosPtr> library;
  for (const TPoolFile& file : c.Files) {
    if (file.Library) {
      library.push_back(MakeLibrary(file.Id, file.Size, file.Date, file.Name));
    } else {
      run.Fresh(MakeRecord(file.Id, file.Size, file.Date, file.Name));
    }
  }
  if (c.FreshCount) {
    EXPECT_EQ(run.Pool->FileCount(), *c.FreshCount);
  }
  EXPECT_EQ(run.Finish(std::move(library)), c.Sets);
  if (c.FileCount) {
    EXPECT_EQ(run.Pool->FileCount(), *c.FileCount);
  }
  if (c.GroupCount) {
    EXPECT_EQ(run.Pool->GroupCount(), *c.GroupCount);
  }
}

// Each case is named from its Label so that failures point to the row.
INSTANTIATE_TEST_SUITE_P(Pools, PoolGrouping, ::testing::ValuesIn(PoolCases()), testing::NamedBy(&TPoolCase::Label));

TEST(Pools, ContentAloneOverAPartialRangeHandsEverythingOnAsOneSet) {
  // Partial content with no other criterion gives an unsorted pool, and matching is decided by the
  // stored middle samples. Equal samples make sets, and the library record with the same sample as
  // y1 joins it.
  const TContentCriterion partial{crFirstBytes, 0, 2, 0, 0};
  TPoolRun run(Criteria(nullptr, nullptr, nullptr, &partial));
  ASSERT_NE(dynamic_cast<TFPUnsorted*>(run.Pool.get()), nullptr);
  // Virtual records with stored samples: compared without any file access.
  auto stored = [](const char* id, uint32_t sample, uint8_t flags) {
    TFileInfosPtr r = MakeRecord(id, 2, 0, "f", flags | fiVirtual | fiSampleKnown);
    r->MiddleSample = sample;
    return r;
  };
  run.Fresh(stored("x1", 0x4141, 0));
  run.Fresh(stored("y1", 0x4242, 0));
  run.Fresh(stored("x2", 0x4141, 0));
  std::vector<TFileInfosPtr> library;
  library.push_back(stored("ylib", 0x4242, fiLibrary));
  EXPECT_EQ(run.Finish(std::move(library)), (TSets{{"x1", "x2"}, {"y1", "ylib"}}));
}

TEST(Pools, PassThroughMakesASetOfEveryFileAtOnce) {
  // Each AddFresh hands on a one-record set at once, before any Finish is called. Finish then adds
  // the library record as a third set.
  TPoolRun run(Criteria(nullptr, nullptr, nullptr));
  run.Fresh(MakeRecord("a", 1));
  run.Fresh(MakeRecord("b", 1));
  EXPECT_EQ(run.Sink.Sets(), (TSets{{"a"}, {"b"}}));
  std::vector<TFileInfosPtr> library;
  library.push_back(MakeLibrary("l", 1));
  EXPECT_EQ(run.Finish(std::move(library)), (TSets{{"a"}, {"b"}, {"l"}}));
  EXPECT_EQ(run.Pool->GroupCount(), 3);
}

TEST(Pools, RecordsLeftInAPoolAreFreedWithIt) {
  // Run under ASan: the leak check fails the test binary when a record is left behind.
  const TSizeCriterion size{1, 3, 0};
  const TNameCriterion name{nmFirstChars, 2, 0, 0, 1};
  TSetCollector sink;
  auto pool = MakeFilePool(Criteria(&name, &size, nullptr), sink, nullptr, nullptr);
  for (int i = 0; i < 50; ++i) pool->AddFresh(MakeRecord(std::to_string(i), static_cast<uint64_t>(i % 7), 0, "nm"));
  for (int i = 0; i < 20; ++i) pool->AddLibrary(MakeLibrary("l" + std::to_string(i), static_cast<uint64_t>(i), 0, "NM"));
  // The pool is dropped without Finish, so the sink receives nothing and every record must be
  // freed by the pool itself.
  pool.reset();
  EXPECT_TRUE(sink.Sets().empty());
}

// ------------------------------------------------ the pools against a literal walk

// The grouping as first written: linked groups in buckets, each record placed by walking
// them one by one. Slow, but plainly the rules; the pools must produce the same sets.
class TReferencePool {
 public:
  // Takes the primary comparator, the secondaries, the tolerance and the bucket shape from the
  // real pool, so both sides judge with the same comparators.
  explicit TReferencePool(TFPSorted& shape)
      : shape_(shape),
        primary_(shape.Primary()),
        secondary_(shape.Secondary()),
        tolerant_(shape.Tolerant()),
        buckets_(shape.BucketCount()) {}

  void AddFresh(TFileInfos* r) {
    // Groups in a bucket stay sorted by the primary order of their head records. A record that
    // orders before the first head becomes a new first group.
    auto& bucket = buckets_[Bucket(*r)];
    if (bucket.empty()) return bucket.push_back({r});
    if (primary_.Compare(*r, *bucket[0][0], cmOrder) < 0) return (void)bucket.insert(bucket.begin(), TGroup{r});
    size_t g = 0;
    while (g + 1 < bucket.size() && primary_.Compare(*r, *bucket[g + 1][0], cmOrder) >= 0) ++g;
    // g is now the last group whose head does not order above r. If r is strictly greater, it
    // opens a new group just after g. Otherwise it joins g.
    if (primary_.Compare(*r, *bucket[g][0], cmOrder) > 0) {
      return (void)bucket.insert(bucket.begin() + static_cast<long>(g) + 1, TGroup{r});
    }
    TGroup& group = bucket[g];
    // Inside a group, r goes in after the members it orders above and ahead of the equal ones.
    // With no secondary the chain returns 0, so r lands right behind the head. That is where A D C
    // B comes from.
    if (secondary_.Compare(*r, *group[0], cmOrder) < 0) return (void)group.insert(group.begin(), r);
    size_t at = 0;
    while (at + 1 < group.size() && secondary_.Compare(*r, *group[at + 1], cmOrder) > 0) ++at;
    group.insert(group.begin() + static_cast<long>(at) + 1, r);
  }

  // Returns whether the library record was kept. An exact pool gives up on an empty bucket. A
  // tolerant pool tries the nearest filled bucket below, then the one above, since a near size may
  // lie across a bucket edge.
  bool AddLibrary(TFileInfos* r) {
    long b = static_cast<long>(Bucket(*r));
    if (buckets_[static_cast<size_t>(b)].empty()) {
      if (!tolerant_) return false;
      b = Filled(b, -1);
      if (b < 0) b = Filled(static_cast<long>(Bucket(*r)), +1);
      if (b < 0) return false;
    }
    size_t g = 0;
    // In a tolerant pool, a record that orders before this bucket's first head may still match the
    // last group of the filled bucket below, so the walk starts there.
    if (primary_.Compare(*r, *buckets_[static_cast<size_t>(b)][0][0], cmOrder) < 0) {
      if (!tolerant_) return false;
      if (const long below = Filled(b, -1); below >= 0) {
        b = below;
        g = buckets_[static_cast<size_t>(b)].size() - 1;
      }
    }
    for (;;) {
      TGroup& group = buckets_[static_cast<size_t>(b)][g];
      // Heads rise from here on. A match result below 0 means r lies below this group beyond the
      // tolerance, and every later group is even larger, so the walk stops.
      const int c = primary_.Compare(*r, *group[0], cmMatch);
      if (c < 0) return false;
      if (c == 0) {
        // Only fresh members are tried. Library records skip them. The record is placed right
        // behind the first fresh member that its secondaries match. A secondary result below 0
        // ends the search, because the members are sorted by the secondaries.
        for (size_t i = 0; i < group.size(); ++i) {
          if (group[i]->Flags & fiLibrary) continue;
          const int s = secondary_.Compare(*r, *group[i], cmMatch);
          if (s < 0) return false;
          if (s == 0) {
            group.insert(group.begin() + static_cast<long>(i) + 1, r);
            return true;
          }
        }
      }
      // At the end of a bucket a tolerant pool moves on to the next filled bucket. An exact pool
      // stops, since equal keys never span buckets.
      if (++g == buckets_[static_cast<size_t>(b)].size()) {
        if (!tolerant_) return false;
        b = Filled(b, +1);
        if (b < 0) return false;
        g = 0;
      }
    }
  }

  TSets Finish(bool hasLibrary) {
    TSets sets;
    // Tolerance is measured from the head of each run, which may lie in an earlier bucket. So all
    // groups are joined into one chain in bucket order and cut with the primary plus only the
    // first secondary.
    if (tolerant_) {
      TComparatorChain chain;
      chain.Set(0, primary_);
      chain.Set(1, secondary_.Slot(0));
      TGroup joined;
      for (auto& bucket : buckets_) {
        for (auto& group : bucket) joined.insert(joined.end(), group.begin(), group.end());
      }
      Cut(joined, chain, hasLibrary, sets);
      return sets;
    }
    for (auto& bucket : buckets_) {
      for (auto& group : bucket) {
        // In an exact pool each group already shares the primary key. With no secondary the whole
        // group is one set. Otherwise it is cut by the secondaries.
        if (secondary_.Empty()) {
          if (group.size() > 1) sets.push_back(Ids(group, 0, group.size()));
        } else {
          Cut(group, secondary_, hasLibrary, sets);
        }
      }
    }
    return sets;
  }

 private:
  using TGroup = std::vector<TFileInfos*>;

  // Clamps the bucket index to the last bucket, so an index beyond the range shares that last
  // bucket.
  size_t Bucket(TFileInfos& r) { return std::min(shape_.BucketOf(r), shape_.BucketCount() - 1); }
  // Returns the nearest non-empty bucket in the given direction, or −1 once the walk runs off
  // either end.
  long Filled(long from, long step) {
    for (long b = from + step; b >= 0 && b < static_cast<long>(buckets_.size()); b += step) {
      if (!buckets_[static_cast<size_t>(b)].empty()) return b;
    }
    return -1;
  }
  static std::vector<std::string> Ids(const TGroup& g, size_t from, size_t to) {
    std::vector<std::string> ids;
    for (size_t i = from; i < to; ++i) ids.push_back(g[i]->Path);
    return ids;
  }
  static bool Lib(const TFileInfos* r) { return (r->Flags & fiLibrary) != 0; }
  // A run takes every record that matches its head, and only runs of two or more become sets. With
  // library records present, those right after the head belong to it. If the run ends at a library
  // record, that record belongs to the latest fresh member, so the run is cut back and that member
  // starts the next run. For 100, 104, lib 108: 108 is beyond 100's tolerance, so the run ends
  // before 104, and 104 with 108 becomes a set.
  static void Cut(const TGroup& chain, const TComparatorChain& cmp, bool hasLibrary, TSets& sets) {
    size_t h = 0;
    while (h < chain.size()) {
      size_t end = h + 1;
      if (!hasLibrary) {
        while (end < chain.size() && cmp.Compare(*chain[h], *chain[end], cmMatch) == 0) ++end;
      } else {
        while (end < chain.size() && Lib(chain[end])) ++end;
        std::optional<size_t> latestFresh;
        while (end < chain.size() && cmp.Compare(*chain[h], *chain[end], cmMatch) == 0) {
          if (!Lib(chain[end])) latestFresh = end;
          ++end;
        }
        if (end < chain.size() && Lib(chain[end]) && latestFresh) end = *latestFresh;
      }
      if (end - h > 1) sets.push_back(Ids(chain, h, end));
      h = end;
    }
  }

  TFPSorted& shape_;
  TComparator primary_;
  TComparatorChain secondary_;
  bool tolerant_;
  std::vector<std::vector<TGroup>> buckets_;
};

// Copies only the fields that MakeRecord sets. The reference works on its own records because
// comparing writes into them: the packed date and the cached name key.
TFileInfosPtr Clone(const TFileInfos& r) {
  TFileInfosPtr c = MakeRecord(r.Path, r.Size, r.Date, r.Name, r.Flags);
  return c;
}

struct TScenario {
  std::optional<TNameCriterion> Name;
  std::optional<TSizeCriterion> Size;
  std::optional<TDateCriterion> Date;
  std::vector<TFileInfosPtr> Fresh;
  std::vector<TFileInfosPtr> Library;
};

TScenario RandomScenario(std::mt19937& rng) {
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  TScenario s;
  // Redraws until at least one of name, size or date is chosen. With none chosen the pool would
  // not be a TFPSorted, and the test needs one.
  while (!s.Name && !s.Size && !s.Date) {
    // The size is exact or tolerant, with a tolerance drawn from 0, 1, 3 and 40.
    if (pick(2)) s.Size = TSizeCriterion{static_cast<uint8_t>(pick(2)), std::array<uint64_t, 4>{0, 1, 3, 40}[pick(4)], 0};
    switch (pick(4)) {
      case 1:
        s.Date = TDateCriterion{1, 0, 0, 0};
        break;
      case 2:
        s.Date = TDateCriterion{1, 0, 1, pick(3)};
        break;
      case 3:
        // Date parts take a non-zero mask from 1 to 15.
        s.Date = TDateCriterion{0, static_cast<uint8_t>(1 + pick(15)), 0, 0};
        break;
      default:
        break;
    }
    if (pick(2)) {
      const uint8_t modes[] = {nmComplete, nmCharsNToN, nmFirstChars, nmLastChars,
                               nmBeforeFirst, nmAfterFirst, nmBeforeLast, nmAfterLast};
      const int n1 = 1 + pick(2);
      // N1 is 1 or 2 and N2 is up to two more. The separator is '.', and case folding is on or
      // off.
      s.Name = TNameCriterion{modes[pick(8)], n1, n1 + pick(3), '.', static_cast<uint8_t>(pick(2))};
    }
  }
  // The names include pairs that differ only by case, with both ASCII and non-ASCII letters, so
  // folded keys collide.
  const char* names[] = {"a.txt", "A.TXT", "b.txt", "ab.c", "Äb.x", "äb.x", "x", "ab.c.d", "ba.txt"};
  const uint64_t base = FileTimeOf(2024, 2, 28, 12, 0, 0);
  auto record = [&](const std::string& id, uint8_t flags) {
    // Seven in eight sizes fall in 0 to 13 so that they often collide. The rest spread over 60 to
    // 159 and cross bucket edges. Dates vary by days and thirds of a day, and one in five jumps up
    // to a year.
    uint64_t size = static_cast<uint64_t>(pick(8) ? pick(14) : 60 + pick(100));
    uint64_t date = base + static_cast<uint64_t>(pick(4)) * kTicksPerDay + static_cast<uint64_t>(pick(3)) * (kTicksPerDay / 3) +
                    (pick(5) == 0 ? static_cast<uint64_t>(pick(366)) * kTicksPerDay : 0);
    return MakeRecord(id, size, date, names[pick(9)], flags);
  };
  const int fresh = pick(45);
  const int library = pick(25);
  for (int i = 0; i < fresh; ++i) s.Fresh.push_back(record("f" + std::to_string(i), 0));
  for (int i = 0; i < library; ++i) s.Library.push_back(record("l" + std::to_string(i), fiLibrary));
  return s;
}

TEST(Pools, GiveTheSameSetsInTheSameOrderAsTheLiteralWalk) {
  // The fixed seed makes each round the same on every run, so a failing round number can be
  // replayed.
  std::mt19937 rng(20261211);
  for (int round = 0; round < 3000; ++round) {
    TScenario s = RandomScenario(rng);
    const TWorkingCriteria work = Criteria(s.Name ? &*s.Name : nullptr, s.Size ? &*s.Size : nullptr,
                                           s.Date ? &*s.Date : nullptr);
    TSetCollector sink;
    auto pool = MakeFilePool(work, sink, nullptr, nullptr);
    auto* sorted = dynamic_cast<TFPSorted*>(pool.get());
    ASSERT_NE(sorted, nullptr);

    std::vector<TFileInfosPtr> mine;  // the reference's records, its own copies
    TReferencePool reference(*sorted);
    // The reference is filled from clones before the pool takes the original records.
    for (const auto& r : s.Fresh) reference.AddFresh(mine.emplace_back(Clone(*r)).get());
    bool referenceHasLibrary = false;
    for (const auto& r : s.Library) {
      referenceHasLibrary = reference.AddLibrary(mine.emplace_back(Clone(*r)).get()) || referenceHasLibrary;
    }
    const TSets expected = reference.Finish(referenceHasLibrary);

    for (auto& r : s.Fresh) pool->AddFresh(std::move(r));
    const int32_t fresh = pool->FileCount();
    for (auto& r : s.Library) pool->AddLibrary(std::move(r));
    pool->SetHasLibraryFiles(pool->FileCount() > fresh);
    // The pool counts library files present only when one was kept. That must agree with whether
    // the reference placed any library record.
    ASSERT_EQ(pool->HasLibraryFiles(), referenceHasLibrary) << "round " << round;
    pool->Finish(sink);
    // Sets are compared in order, not just as contents. On failure the message prints the round
    // and the plan's primary and both secondaries.
    ASSERT_EQ(sink.Sets(), expected) << "round " << round << " plan " << int(PlanCriteria(work).Primary) << "/"
                                     << int(PlanCriteria(work).Secondary[0]) << "/"
                                     << int(PlanCriteria(work).Secondary[1]);
  }
}

}  // namespace
}  // namespace tw
