/*
 * Checks how the filter builders turn the user's selections into working filters and how each
 * filter's Passes judges a file. Attribute selections become an exclude mask and a require mask.
 * Size selections, together with an optional content criterion, become a mode and a pair of
 * inclusive byte bounds, and a partial content range raises the floor. Mask lists and a name
 * criterion become compiled lists and a minimum length counted in characters. Each test builds a
 * filter and then probes Passes on both sides of every edge.
 */
#include "engine/filters.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/size_units.h"

namespace tw {
namespace {

// ---- attribute filter ----

TEST(AttribFilterTest, BuiltFromTheSelection) {
  // Pairs a selection with the exclude and require masks that BuildAttribFilter must produce from
  // it.
  struct TCase {
    TAttribSelection Selection;
    uint32_t Exclude;
    uint32_t Require;
  };
  // All four selectable bits at once, so the Ignore case shows that the ticked boxes are dropped.
  const uint32_t all = faReadOnly | faHidden | faSystem | faArchive;
  // Exclude copies the ticked bits into ExcludeMask and limit-to copies them into RequireMask.
  // With nothing ticked, either mode falls back to faNormal in its own mask. faDirectory is
  // stripped before this happens, so limiting to faDirectory alone ends up the same as ticking no
  // box.
  const TCase cases[] = {
      {TAttribSelection{}, faSystem, 0},  // the defaults exclude system files
      {TAttribSelection{fmIgnore, all}, 0, 0},
      {TAttribSelection{fmExclude, faReadOnly | faHidden}, faReadOnly | faHidden, 0},
      {TAttribSelection{fmLimitTo, faArchive}, 0, faArchive},
      {TAttribSelection{fmExclude, 0}, faNormal, 0},
      {TAttribSelection{fmLimitTo, 0}, 0, faNormal},
      // Only the four selectable attributes count: the walk owns the directory bit.
      {TAttribSelection{fmExclude, faDirectory | faHidden}, faHidden, 0},
      {TAttribSelection{fmLimitTo, faDirectory}, 0, faNormal},
  };
  for (const TCase& c : cases) {
    const TAttribFilter f = BuildAttribFilter(c.Selection);
    // The mode and attribute bits are streamed so a failing row can be told apart from the others
    // in the loop.
    EXPECT_EQ(f.ExcludeMask, c.Exclude) << int(c.Selection.Mode) << " " << c.Selection.Attributes;
    EXPECT_EQ(f.RequireMask, c.Require) << int(c.Selection.Mode) << " " << c.Selection.Attributes;
  }
}

// Passes rejects a file that carries any excluded bit and requires all of the required bits, not
// just one of them. That is why faArchive alone fails the read-only-and-archive filter. A default
// filter has both masks zero and accepts even a value with every bit set.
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
  // RequireMask here is faNormal, so a file with no bits, or with only faArchive, is rejected.
  const TAttribFilter f = BuildAttribFilter(TAttribSelection{fmLimitTo, 0});
  EXPECT_FALSE(f.Passes(faArchive));
  EXPECT_FALSE(f.Passes(0));
  EXPECT_TRUE(f.Passes(faNormal));
  EXPECT_TRUE(f.Passes(faNormal | faArchive));
}

// ---- size filter ----

constexpr uint64_t KB = 1024;

TEST(SizeFilterTest, BoundsInBytesAreInclusive) {
  // Min and Max are taken as bytes with no scaling. Limit-to keeps [Min, Max] with both ends
  // included, so 1023 and 10485761 fail and 1024 and 10485760 pass.
  TSizeFilter f = BuildSizeFilter(TSizeSelection{fmLimitTo, KB, 10u << 20}, nullptr);
  EXPECT_EQ(f.Mode, fmLimitTo);
  EXPECT_EQ(f.Min, 1024u);
  EXPECT_EQ(f.Max, 10u << 20);
  EXPECT_FALSE(f.Passes(1023));
  EXPECT_TRUE(f.Passes(1024));
  EXPECT_TRUE(f.Passes(10u << 20));
  EXPECT_FALSE(f.Passes((10u << 20) + 1));

  // Exclude keeps the complement of the same closed range, so every boundary result flips.
  f = BuildSizeFilter(TSizeSelection{fmExclude, KB, 10u << 20}, nullptr);
  EXPECT_TRUE(f.Passes(1023));
  EXPECT_FALSE(f.Passes(1024));
  EXPECT_FALSE(f.Passes(10u << 20));
  EXPECT_TRUE(f.Passes((10u << 20) + 1));
}

TEST(SizeFilterTest, IgnoreModeNeverReadsTheBounds) {
  // Ignore zeroes both bounds instead of copying 5 and 6, and every size passes, from 0 up to
  // UINT64_MAX.
  const TSizeFilter f = BuildSizeFilter(TSizeSelection{fmIgnore, 5, 6}, nullptr);
  EXPECT_EQ(f.Min, 0u);
  EXPECT_EQ(f.Max, 0u);
  EXPECT_TRUE(f.Passes(0));
  EXPECT_TRUE(f.Passes(5));
  EXPECT_TRUE(f.Passes(UINT64_MAX));
}

// A partial content range makes the size filter keep out every file too small to hold it.
struct TPartialCase {
  const char* Name;
  TSizeSelection Selection;
  TContentCriterion Content;
  TFilterMode Mode;
  uint64_t Min;
  uint64_t Max;
  std::vector<uint64_t> Pass;
  std::vector<uint64_t> Fail;
};

// Makes gtest print the case name instead of the raw bytes of the struct.
void PrintTo(const TPartialCase& c, std::ostream* os) { *os << c.Name; }

class PartialContentTest : public ::testing::TestWithParam<TPartialCase> {};

TEST_P(PartialContentTest, AdjustsTheFilter) {
  const TPartialCase& c = GetParam();
  // The content criterion is passed by address. The plain size tests pass nullptr, which leaves
  // the size selection alone.
  const TSizeFilter f = BuildSizeFilter(c.Selection, &c.Content);
  EXPECT_EQ(f.Mode, c.Mode);
  EXPECT_EQ(f.Min, c.Min);
  EXPECT_EQ(f.Max, c.Max);
  for (const uint64_t size : c.Pass) EXPECT_TRUE(f.Passes(size)) << size;
  for (const uint64_t size : c.Fail) EXPECT_FALSE(f.Passes(size)) << size;
}

// Reading bytes 0 to 3072 needs 3073 bytes, so Ignore turns into limit-to [3073, kMaxByteCount].
// Counting from the end, bytes up to 199 need 200. Needing the last 4 KB lifts a 1–10 KB limit to
// 4–10 KB, and lifts a 1–2 KB limit to Min 4 KB above Max 2 KB, so nothing passes. An exclude
// range that reaches below the required size is stretched down to 0 and up to at least required−1.
// A complete file or a zero-byte range leaves the selection unchanged.
INSTANTIATE_TEST_SUITE_P(
    Ranges, PartialContentTest,
    ::testing::Values(
        TPartialCase{"Bytes0To3KBIgnoreBecomesLimit", TSizeSelection{fmIgnore, 0, 0},
                     TContentCriterion{crNToN, 1, 0, 3 * KB, 1}, fmLimitTo, 3073, kMaxByteCount,
                     {3073, 1u << 30}, {0, 3072}},
        TPartialCase{"FromEndNeedsN2PlusOne", TSizeSelection{fmIgnore, 0, 0},
                     TContentCriterion{crNToNFromEnd, 1, 100, 199, 0}, fmLimitTo, 200, kMaxByteCount, {200}, {199}},
        TPartialCase{"Last4KBRaisesLowerLimit", TSizeSelection{fmLimitTo, 1 * KB, 10 * KB},
                     TContentCriterion{crLastBytes, 1, 4 * KB, 0, 1}, fmLimitTo, 4 * KB, 10 * KB,
                     {4 * KB, 10 * KB}, {4 * KB - 1, 10 * KB + 1}},
        TPartialCase{"Last4KBWithLimit1To2KBPassesNothing", TSizeSelection{fmLimitTo, 1 * KB, 2 * KB},
                     TContentCriterion{crLastBytes, 1, 4 * KB, 0, 1}, fmLimitTo, 4 * KB, 2 * KB, {},
                     {0, 1 * KB, 2 * KB, 4 * KB, 1u << 20}},
        TPartialCase{"LimitAboveRequiredUnchanged", TSizeSelection{fmLimitTo, 8 * KB, 10 * KB},
                     TContentCriterion{crFirstBytes, 1, 4 * KB, 0, 1}, fmLimitTo, 8 * KB, 10 * KB, {9 * KB}, {5 * KB}},
        TPartialCase{"First4KBExclude1To10KBCoversFromZero", TSizeSelection{fmExclude, 1 * KB, 10 * KB},
                     TContentCriterion{crFirstBytes, 1, 4 * KB, 0, 1}, fmExclude, 0, 10 * KB, {10 * KB + 1},
                     {0, 4 * KB, 10 * KB}},
        TPartialCase{"First4KBExclude2To3KBCoversBelowRequired", TSizeSelection{fmExclude, 2 * KB, 3 * KB},
                     TContentCriterion{crFirstBytes, 1, 4 * KB, 0, 1}, fmExclude, 0, 4 * KB - 1, {4 * KB, 1u << 20},
                     {0, 3 * KB, 4 * KB - 1}},
        // The excluded range lies wholly above the required size: it stays as the user set it,
        // and files below the required size are still kept out.
        TPartialCase{"ExcludeAboveRequiredStillKeepsSmallFilesOut", TSizeSelection{fmExclude, 8 * KB, 10 * KB},
                     TContentCriterion{crFirstBytes, 1, 4 * KB, 0, 1}, fmExclude, 8 * KB, 10 * KB,
                     {4 * KB, 8 * KB - 1, 10 * KB + 1}, {0, 100, 4 * KB - 1, 8 * KB, 10 * KB}},
        TPartialCase{"CompleteFileLeavesTheFilter", TSizeSelection{fmIgnore, 0, 0}, TContentCriterion{},
                     fmIgnore, 0, 0, {0, 1}, {}},
        TPartialCase{"FirstZeroBytesLeavesTheFilter", TSizeSelection{fmExclude, 2, 3},
                     TContentCriterion{crFirstBytes, 1, 0, 0, 0}, fmExclude, 2, 3, {0, 1, 4}, {2, 3}}),
    [](const ::testing::TestParamInfo<TPartialCase>& info) { return std::string(info.param.Name); });

// ---- name filter ----

TEST(NameFilterTest, LimitAndExcludeMasks) {
  // With no criterion, MinLength is 0. The cases show that matching ignores case (B.GIF passes,
  // TMP.gif is kept out), that an exclude mask wins over a limit mask (tmp1.jpg), and that a name
  // matching no limit mask fails.
  const TNameFilter f = BuildNameFilter(TMaskList{"*.jpg", "*.gif"}, TMaskList{"tmp*"}, nullptr);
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

TEST(NameFilterTest, AnEmptyListIsNoList) {
  // Empty lists leave both pointers null, so no mask is tested and even an empty name passes.
  const TNameFilter f = BuildNameFilter({}, {}, nullptr);
  EXPECT_FALSE(f.LimitMasks);
  EXPECT_FALSE(f.ExcludeMasks);
  EXPECT_TRUE(f.Passes("anything.txt"));
  EXPECT_TRUE(f.Passes(""));
}

// Masks are compiled when the list is built, so a malformed mask throws EMaskError from the
// constructor itself.
TEST(NameFilterTest, AMalformedMaskDoesNotCompile) { EXPECT_THROW((TMaskList{"*.ok", "["}), EMaskError); }

// The name criterion "characters N1 to N2" needs names of at least N1 characters.
TEST(NameFilterTest, MinimumLengthFromTheNameCriterion) {
  struct TCase {
    TNameCriterion Criterion;
    int32_t MinLength;
  };
  // Only a characters-N1-to-N2 criterion sets MinLength, and it sets it to N1. First-chars and
  // complete modes leave it at 0, and a negative N1 is clamped to 0 instead of being stored.
  for (const TCase& c : {TCase{TNameCriterion{nmCharsNToN, 5, 8, 0, 1}, 5}, TCase{TNameCriterion{2, 4, 8, 0, 1}, 4},
                         TCase{TNameCriterion{nmFirstChars, 5, 0, 0, 1}, 0},
                         TCase{TNameCriterion{nmComplete, 5, 8, 0, 1}, 0},
                         TCase{TNameCriterion{nmCharsNToN, -7, 8, 0, 1}, 0}}) {
    const TNameFilter f = BuildNameFilter({}, {}, &c.Criterion);
    EXPECT_EQ(f.MinLength, c.MinLength) << int(c.Criterion.Mode);
  }
  // Characters 5 to 8 need at least five characters: "abcd" fails and "abcde" passes.
  const TNameCriterion chars5To8{nmCharsNToN, 5, 8, 0, 1};
  const TNameFilter f = BuildNameFilter({}, {}, &chars5To8);
  EXPECT_FALSE(f.Passes("abc"));
  EXPECT_FALSE(f.Passes("abcd"));
  EXPECT_TRUE(f.Passes("abcde"));
  // Characters, not bytes: three Chinese characters are nine bytes but too short.
  EXPECT_FALSE(f.Passes("文件名"));
  EXPECT_TRUE(f.Passes("文件名称们"));
}

}  // namespace
}  // namespace tw
