#include "engine/filters.h"

#include <gtest/gtest.h>

#include <vector>

namespace tw {
namespace {

// ---- attribute filter ----

TEST(AttribFilterTest, BuiltFromTheControls) {
  struct TCase {
    TAttribControls Controls;
    uint32_t Exclude;
    uint32_t Require;
  };
  const TCase cases[] = {
      {TAttribControls{}, faSystem, 0},  // the defaults exclude system files
      {TAttribControls{fmIgnore, true, true, true, true}, 0, 0},
      {TAttribControls{fmExclude, true, true, false, false}, faReadOnly | faHidden, 0},
      {TAttribControls{fmLimitTo, false, false, false, true}, 0, faArchive},
      {TAttribControls{fmExclude, false, false, false, false}, faNormal, 0},
      {TAttribControls{fmLimitTo, false, false, false, false}, 0, faNormal},
  };
  for (const TCase& c : cases) {
    const TAttribFilter f = BuildAttribFilter(c.Controls);
    EXPECT_EQ(f.ExcludeMask, c.Exclude) << int(c.Controls.Mode);
    EXPECT_EQ(f.RequireMask, c.Require) << int(c.Controls.Mode);
  }
}

TEST(AttribFilterTest, Passes) {
  const TAttribFilter excludeHiddenSystem{faHidden | faSystem, 0};
  EXPECT_TRUE(excludeHiddenSystem.Passes(faArchive));
  EXPECT_TRUE(excludeHiddenSystem.Passes(faArchive | faReadOnly));
  EXPECT_FALSE(excludeHiddenSystem.Passes(faArchive | faHidden));
  EXPECT_FALSE(excludeHiddenSystem.Passes(faSystem));
  const TAttribFilter requireReadOnlyArchive{0, faReadOnly | faArchive};
  EXPECT_TRUE(requireReadOnlyArchive.Passes(faReadOnly | faArchive | faHidden));
  EXPECT_FALSE(requireReadOnlyArchive.Passes(faArchive));
  EXPECT_TRUE(TAttribFilter{}.Passes(0xFFFFFFFF));
}

// Limit-to with no box ticked wants the "normal" bit, which a file on Linux never carries.
TEST(AttribFilterTest, LimitToWithoutBoxesOnlyTakesNormal) {
  const TAttribFilter f = BuildAttribFilter(TAttribControls{fmLimitTo, false, false, false, false});
  EXPECT_FALSE(f.Passes(faArchive));
  EXPECT_FALSE(f.Passes(0));
  EXPECT_TRUE(f.Passes(faNormal));
  EXPECT_TRUE(f.Passes(faNormal | faArchive));
}

// ---- size filter ----

constexpr uint64_t KB = 1024;

TSizeControls SizeControls(uint8_t mode, const char* low, int lowUnit, const char* high, int highUnit) {
  return TSizeControls{mode, low, lowUnit, high, highUnit};
}

TEST(SizeFilterTest, BoundsFromTextsAndUnits) {
  TSizeFilter f;
  ASSERT_EQ(BuildSizeFilter(SizeControls(fmLimitTo, "1", 1, "10", 2), nullptr, f), TSizeFilterBuild::Ok);
  EXPECT_EQ(f.Mode, fmLimitTo);
  EXPECT_EQ(f.Min, 1024u);
  EXPECT_EQ(f.Max, 10u << 20);
  EXPECT_FALSE(f.Passes(1023));
  EXPECT_TRUE(f.Passes(1024));
  EXPECT_TRUE(f.Passes(10u << 20));
  EXPECT_FALSE(f.Passes((10u << 20) + 1));

  ASSERT_EQ(BuildSizeFilter(SizeControls(fmExclude, "1", 1, "10", 2), nullptr, f), TSizeFilterBuild::Ok);
  EXPECT_TRUE(f.Passes(1023));
  EXPECT_FALSE(f.Passes(1024));
  EXPECT_FALSE(f.Passes(10u << 20));
  EXPECT_TRUE(f.Passes((10u << 20) + 1));

  // Out-of-range bounds are clamped as the input checks do.
  ASSERT_EQ(BuildSizeFilter(SizeControls(fmLimitTo, "-3", 0, "9", 6), nullptr, f), TSizeFilterBuild::Ok);
  EXPECT_EQ(f.Min, 0u);
  EXPECT_EQ(f.Max, 7ull << 60);
}

TEST(SizeFilterTest, BadInputIsReportedAndLeavesTheFilter) {
  const TSizeFilter before{fmLimitTo, 5, 6, 0};
  TSizeFilter f = before;
  EXPECT_EQ(BuildSizeFilter(SizeControls(fmLimitTo, "1.5", 0, "10", 0), nullptr, f), TSizeFilterBuild::BadLowerBound);
  EXPECT_EQ(BuildSizeFilter(SizeControls(fmExclude, "1", 0, "ten", 0), nullptr, f), TSizeFilterBuild::BadUpperBound);
  EXPECT_EQ(BuildSizeFilter(SizeControls(fmLimitTo, "1", 9, "10", 0), nullptr, f), TSizeFilterBuild::BadLowerBound);
  EXPECT_EQ(BuildSizeFilter(SizeControls(3, "1", 0, "10", 0), nullptr, f), TSizeFilterBuild::BadMode);
  EXPECT_EQ(f.Mode, before.Mode);
  EXPECT_EQ(f.Min, before.Min);
  EXPECT_EQ(f.Max, before.Max);
  // Ignore mode never reads the bounds.
  EXPECT_EQ(BuildSizeFilter(SizeControls(fmIgnore, "junk", 0, "", 9), nullptr, f), TSizeFilterBuild::Ok);
  EXPECT_TRUE(f.Passes(0));
  EXPECT_TRUE(f.Passes(UINT64_MAX));
}

// A partial content range makes the size filter keep out every file too small to hold it.
struct TPartialCase {
  const char* Name;
  TSizeControls Controls;
  TContentCriterion Content;
  uint8_t Mode;
  uint64_t Min;
  uint64_t Max;
  std::vector<uint64_t> Pass;
  std::vector<uint64_t> Fail;
};

void PrintTo(const TPartialCase& c, std::ostream* os) { *os << c.Name; }

class PartialContentTest : public ::testing::TestWithParam<TPartialCase> {};

TEST_P(PartialContentTest, AdjustsTheFilter) {
  const TPartialCase& c = GetParam();
  TSizeFilter f;
  ASSERT_EQ(BuildSizeFilter(c.Controls, &c.Content, f), TSizeFilterBuild::Ok);
  EXPECT_EQ(f.Mode, c.Mode);
  EXPECT_EQ(f.Min, c.Min);
  EXPECT_EQ(f.Max, c.Max);
  for (const uint64_t size : c.Pass) EXPECT_TRUE(f.Passes(size)) << size;
  for (const uint64_t size : c.Fail) EXPECT_FALSE(f.Passes(size)) << size;
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, PartialContentTest,
    ::testing::Values(
        TPartialCase{"Bytes0To3KBIgnoreBecomesLimit", SizeControls(fmIgnore, "", 0, "", 0),
                     TContentCriterion{crNToN, 1, 0, 3 * KB, 1}, fmLimitTo, 3073, kMaxByteCount,
                     {3073, 1u << 30}, {0, 3072}},
        TPartialCase{"FromEndNeedsN2PlusOne", SizeControls(fmIgnore, "", 0, "", 0),
                     TContentCriterion{crNToNFromEnd, 1, 100, 199, 0}, fmLimitTo, 200, kMaxByteCount, {200}, {199}},
        TPartialCase{"Last4KBRaisesLowerLimit", SizeControls(fmLimitTo, "1", 1, "10", 1),
                     TContentCriterion{crLastBytes, 1, 4 * KB, 0, 1}, fmLimitTo, 4 * KB, 10 * KB,
                     {4 * KB, 10 * KB}, {4 * KB - 1, 10 * KB + 1}},
        TPartialCase{"Last4KBWithLimit1To2KBPassesNothing", SizeControls(fmLimitTo, "1", 1, "2", 1),
                     TContentCriterion{crLastBytes, 1, 4 * KB, 0, 1}, fmLimitTo, 4 * KB, 2 * KB, {},
                     {0, 1 * KB, 2 * KB, 4 * KB, 1u << 20}},
        TPartialCase{"LimitAboveRequiredUnchanged", SizeControls(fmLimitTo, "8", 1, "10", 1),
                     TContentCriterion{crFirstBytes, 1, 4 * KB, 0, 1}, fmLimitTo, 8 * KB, 10 * KB, {9 * KB}, {5 * KB}},
        TPartialCase{"First4KBExclude1To10KBCoversFromZero", SizeControls(fmExclude, "1", 1, "10", 1),
                     TContentCriterion{crFirstBytes, 1, 4 * KB, 0, 1}, fmExclude, 0, 10 * KB, {10 * KB + 1},
                     {0, 4 * KB, 10 * KB}},
        TPartialCase{"First4KBExclude2To3KBCoversBelowRequired", SizeControls(fmExclude, "2", 1, "3", 1),
                     TContentCriterion{crFirstBytes, 1, 4 * KB, 0, 1}, fmExclude, 0, 4 * KB - 1, {4 * KB, 1u << 20},
                     {0, 3 * KB, 4 * KB - 1}},
        // The excluded range lies wholly above the required size: it stays as the user set it,
        // and files below the required size are still kept out.
        TPartialCase{"ExcludeAboveRequiredStillKeepsSmallFilesOut", SizeControls(fmExclude, "8", 1, "10", 1),
                     TContentCriterion{crFirstBytes, 1, 4 * KB, 0, 1}, fmExclude, 8 * KB, 10 * KB,
                     {4 * KB, 8 * KB - 1, 10 * KB + 1}, {0, 100, 4 * KB - 1, 8 * KB, 10 * KB}},
        TPartialCase{"CompleteFileLeavesTheFilter", SizeControls(fmIgnore, "", 0, "", 0), TContentCriterion{},
                     fmIgnore, 0, 0, {0, 1}, {}},
        TPartialCase{"FirstZeroBytesLeavesTheFilter", SizeControls(fmExclude, "2", 0, "3", 0),
                     TContentCriterion{crFirstBytes, 1, 0, 0, 0}, fmExclude, 2, 3, {0, 1, 4}, {2, 3}}),
    [](const ::testing::TestParamInfo<TPartialCase>& info) { return std::string(info.param.Name); });

// ---- name filter ----

std::vector<TCheckListLine> Lines(std::initializer_list<TCheckListLine> lines) { return lines; }

TEST(NameFilterTest, CheckedMasksOnly) {
  TNameFilter f;
  std::string bad;
  ASSERT_TRUE(BuildNameFilter(Lines({{"*.jpg", true}, {"*.png", false}, {"*.gif", true}}),
                              Lines({{"tmp*", true}, {"*.gif", false}}), nullptr, f, bad));
  ASSERT_TRUE(f.LimitMasks);
  EXPECT_EQ(f.LimitMasks->Count(), 2u);
  ASSERT_TRUE(f.ExcludeMasks);
  EXPECT_EQ(f.ExcludeMasks->Count(), 1u);
  EXPECT_EQ(f.MinLength, 0);
  struct TCase {
    const char* Name;
    bool Passes;
  };
  for (const TCase& c : {TCase{"a.jpg", true}, TCase{"B.GIF", true}, TCase{"a.png", false}, TCase{"tmp1.jpg", false},
                         TCase{"TMP.gif", false}, TCase{"noext", false}}) {
    EXPECT_EQ(f.Passes(c.Name), c.Passes) << c.Name;
  }
}

TEST(NameFilterTest, NoCheckedLineMeansNoList) {
  TNameFilter f;
  std::string bad;
  ASSERT_TRUE(BuildNameFilter(Lines({{"*.jpg", false}}), {}, nullptr, f, bad));
  EXPECT_FALSE(f.LimitMasks);
  EXPECT_FALSE(f.ExcludeMasks);
  EXPECT_TRUE(f.Passes("anything.txt"));
  EXPECT_TRUE(f.Passes(""));
}

TEST(NameFilterTest, MalformedCheckedMaskIsReported) {
  TNameFilter f;
  f.MinLength = 3;
  std::string bad;
  EXPECT_FALSE(BuildNameFilter(Lines({{"*.jpg", true}}), Lines({{"[a", true}}), nullptr, f, bad));
  EXPECT_EQ(bad, "[a");
  EXPECT_EQ(f.MinLength, 3);
  EXPECT_FALSE(f.LimitMasks);
  // An unchecked malformed line does not take part, so it does no harm.
  EXPECT_TRUE(BuildNameFilter(Lines({{"[a", false}}), {}, nullptr, f, bad));
  EXPECT_THROW(MaskListFromCheckList(Lines({{"[", true}})), EMaskError);
}

// The name criterion "characters N1 to N2" needs names of at least N1 characters.
TEST(NameFilterTest, MinimumLengthFromTheNameCriterion) {
  struct TCase {
    TNameCriterion Criterion;
    int32_t MinLength;
  };
  for (const TCase& c : {TCase{TNameCriterion{nmCharsNToN, 5, 8, 0, 1}, 5}, TCase{TNameCriterion{2, 4, 8, 0, 1}, 4},
                         TCase{TNameCriterion{nmFirstChars, 5, 0, 0, 1}, 0},
                         TCase{TNameCriterion{nmComplete, 5, 8, 0, 1}, 0},
                         TCase{TNameCriterion{nmCharsNToN, -7, 8, 0, 1}, 0}}) {
    TNameFilter f;
    std::string bad;
    ASSERT_TRUE(BuildNameFilter({}, {}, &c.Criterion, f, bad));
    EXPECT_EQ(f.MinLength, c.MinLength) << int(c.Criterion.Mode);
  }
  TNameFilter f;
  std::string bad;
  const TNameCriterion chars5To8{nmCharsNToN, 5, 8, 0, 1};
  ASSERT_TRUE(BuildNameFilter({}, {}, &chars5To8, f, bad));
  EXPECT_FALSE(f.Passes("abc"));
  EXPECT_FALSE(f.Passes("abcd"));
  EXPECT_TRUE(f.Passes("abcde"));
  // Characters, not bytes: three Chinese characters are nine bytes but too short.
  EXPECT_FALSE(f.Passes("文件名"));
  EXPECT_TRUE(f.Passes("文件名称们"));
}

}  // namespace
}  // namespace tw
