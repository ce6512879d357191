/*
 * Tests the progress helpers: ProgressPercent, which rounds position over range to a whole
 * percent, and TProgressDisplay::Poll, which reports only the bar position, percent text and title
 * that changed since the last poll, or all of them after Reset. It also tests ProgressTitle, which
 * joins the percent, a task word and the program name, and StatusTextPrefix, which adds a tab and
 * the path label only to the file-list text.
 */
#include "engine/progress_display.h"

#include <gtest/gtest.h>

#include "common/case_names.h"
#include "engine/tw_status_server.h"
#include "messages/message_catalogue.h"

namespace tw {
namespace {

struct TPercentCase {
  int32_t Position;
  int32_t Range;
  int Expected;
};

class ProgressPercentTable : public ::testing::TestWithParam<TPercentCase> {};

TEST_P(ProgressPercentTable, RoundsToNearestWithoutOverflowOrDivisionByZero) {
  const TPercentCase& c = GetParam();
  EXPECT_EQ(ProgressPercent(c.Position, c.Range), c.Expected);
}

// Rounding is to nearest: 1 of 3 gives 33.3 → 33, 2 of 3 gives 66.7 → 67, and 1 of 200 gives 0.5 →
// 1. A range of zero or below gives 0. 2000000000 × 100 does not fit in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressPercentTable,
    ::testing::Values(TPercentCase{0, 0, 0},  // before the first range is set
                      TPercentCase{5, 0, 0}, TPercentCase{3, -1, 0}, TPercentCase{0, 10, 0},
                      TPercentCase{1, 3, 33}, TPercentCase{2, 3, 67}, TPercentCase{1, 200, 1},
                      TPercentCase{10, 10, 100},
                      TPercentCase{2000000000, 2000000000, 100},  // needs the 64-bit product
                      TPercentCase{1999999999, 2000000000, 100}),
    testing::NamedAs<TPercentCase>([](const TPercentCase& c) {
      // Negatives are spelled "minus", so {3, -1, 0} is named "3 of minus 1 is 0"; widening to
      // int64_t before negating keeps INT32_MIN from overflowing.
      const auto number = [](int32_t n) { return (n < 0 ? "minus " : "") + std::to_string(n < 0 ? -int64_t{n} : n); };
      return number(c.Position) + " of " + number(c.Range) + " is " + std::to_string(c.Expected);
    }));

TEST(ProgressDisplay, ReportsOnlyWhatChangedAndEverythingAfterAReset) {
  TProgressDisplay display;
  TProgressChange first = display.Poll(42, 100, tkCreatingFileList);
  EXPECT_EQ(first.BarPosition, 42);
  EXPECT_EQ(first.PercentText, "42%");
  EXPECT_EQ(first.Title, "42%" + Str(strTaskBrowse) + " - Twinsift Pro");

  TProgressChange same = display.Poll(42, 100, tkCreatingFileList);
  EXPECT_FALSE(same.BarPosition || same.PercentText || same.Title);

  // 4201 of 10000 is 42.01%, which still shows as 42%, so only the bar moves.
  TProgressChange barOnly = display.Poll(4201, 10000, tkCreatingFileList);
  EXPECT_EQ(barOnly.BarPosition, 4201);
  EXPECT_FALSE(barOnly.PercentText);

  display.Reset();
  TProgressChange afterReset = display.Poll(4201, 10000, tkComparing);
  EXPECT_EQ(afterReset.BarPosition, 4201);
  EXPECT_EQ(afterReset.Title, "42%" + Str(strTaskCompare) + " - Twinsift Pro");
}

TEST(ProgressDisplay, WithoutARangeOnlyTheBarMoves) {
  TProgressDisplay display;
  TProgressChange beforeRange = display.Poll(3, 0, tkCreatingFileList);
  EXPECT_EQ(beforeRange.BarPosition, 3);
  EXPECT_FALSE(beforeRange.PercentText || beforeRange.Title);

  // The bar stays at 3, so it is not reported; the newly known range adds "75%".
  TProgressChange withRange = display.Poll(3, 4, tkCreatingFileList);
  EXPECT_FALSE(withRange.BarPosition);
  EXPECT_EQ(withRange.PercentText, "75%");
}

TEST(ProgressDisplay, TitleHasNoTaskWordOutsideTheTwoTasks) {
  EXPECT_EQ(ProgressTitle("7%", tkIdle), "7% - Twinsift Pro");
}

TEST(StatusText, OnlyTheFileListTextWithAPathGetsTheTabAndPathLabel) {
  EXPECT_EQ(StatusTextPrefix(strCreatingFileList, true),
            Str(strCreatingFileList) + "\t" + Str(strPath));
  EXPECT_EQ(StatusTextPrefix(strCreatingFileList, false), Str(strCreatingFileList));
  EXPECT_EQ(StatusTextPrefix(strPiM, true), Str(strPiM));
}

}  // namespace
}  // namespace tw
