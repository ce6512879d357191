/*
 * Tests the recent-mask list and the check-by-criteria dialog model. TRecentMasks keeps at most
 * ten masks, newest first, and matches them without regard to case. TCheckByCriteriaModel starts
 * from fixed defaults derived from the clock value passed in. It validates its fields in a fixed
 * order through a TCriteriaInputChecks object and swaps reversed ranges after asking. Accept turns
 * the fields into a TCheckCriteria, and TFakeChecks logs each call so a test can count how far
 * validation went.
 */
#include "ui/check_by_criteria_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/size_units.h"
#include "platform/mask.h"

namespace tw {
namespace {

// One day in the model's time units; the default lower date bound lies one kDay before the clock
// value.
constexpr uint64_t kDay = 864000000000ull;

// ---------------------------------------------------------------------------------------
// Recent masks

TEST(RecentMasks, EleventhMaskPushesTheOldestOut) {
  TRecentMasks masks;
  // After *.0 to *.10 are pushed, *.10 is on top and *.0 has been pushed out, leaving *.1 last.
  for (int i = 0; i < 11; ++i) masks.MoveToTop("*." + std::to_string(i));
  ASSERT_EQ(masks.Items().size(), 10u);
  EXPECT_EQ(masks.Items().front(), "*.10");
  EXPECT_EQ(masks.Items().back(), "*.1");
}

TEST(RecentMasks, KnownMaskMovesToTopWhateverItsCase) {
  TRecentMasks masks;
  // Lines split on both CRLF and LF, and empty lines are dropped.
  masks.SetText("*.tmp\r\n*.Bak\n\n*.old\n");
  EXPECT_EQ(masks.Items(), (std::vector<std::string>{"*.tmp", "*.Bak", "*.old"}));
  // A case-insensitive match moves the stored entry, so "*.Bak" keeps its spelling; Text() joins
  // the entries with LF and ends with one.
  masks.MoveToTop("*.BAK");
  EXPECT_EQ(masks.Items(), (std::vector<std::string>{"*.Bak", "*.tmp", "*.old"}));
  EXPECT_EQ(masks.Text(), "*.Bak\n*.tmp\n*.old\n");
  masks.MoveToTop("*.old");
  EXPECT_EQ(masks.IndexOf("*.OLD"), 0);
  EXPECT_EQ(masks.IndexOf("*.new"), -1);
}

TEST(RecentMasks, StoredListsAreCutToTen) {
  std::string text;
  for (int i = 0; i < 15; ++i) text += std::to_string(i) + "\n";
  TRecentMasks masks;
  masks.SetText(text);
  EXPECT_EQ(masks.Items().size(), 10u);
  // The first ten lines, 0 to 9, are kept and 10 to 14 are dropped.
  EXPECT_EQ(masks.Items().back(), "9");
}

// ---------------------------------------------------------------------------------------
// The dialog's model

// The input checks as the window layer runs them, reduced to what the model relies on:
// sizes read as numbers in their unit, dates as plain numbers, and a scripted answer to
// the swap question.
class TFakeChecks : public TCriteriaInputChecks {
 public:
  bool CheckMask(TCriteriaField field, std::string_view text, bool silent) override {
    // Log entries read "kind field [silent]" with the field as its number, so Size1 shows as 2 and
    // Date1 as 4.
    log.push_back("mask " + std::to_string(int(field)) + (silent ? " silent" : ""));
    return !text.empty() && IsValidMask(text);
  }
  bool CheckSize(TCriteriaField field, TSizeField& value, bool silent) override {
    log.push_back("size " + std::to_string(int(field)) + (silent ? " silent" : ""));
    const TUnitValue read = ConvertNumberWithUnit(value.Text, value.Unit, 0);
    // Unreadable text or an unknown unit fails without touching Bytes; any other status besides Ok
    // still stores the converted bytes but reports failure.
    if (read.Status == TUnitConversion::NotANumber || read.Status == TUnitConversion::BadUnit) return false;
    value.Bytes = read.Bytes;
    return read.Status == TUnitConversion::Ok;
  }
  bool CheckDate(TCriteriaField field, TDateField& value, bool silent) override {
    log.push_back("date " + std::to_string(int(field)) + (silent ? " silent" : ""));
    int64_t n = 0;
    bool overflow = false;
    // Dates are plain non-negative 64-bit numbers; an overflowing or negative value is rejected.
    if (!ParseInt64(value.Text, n, overflow) || overflow || n < 0) return false;
    value.Time = static_cast<uint64_t>(n);
    return true;
  }
  bool AskSwapRange(TCriteriaField lowerField, std::string_view lowerText, std::string_view upperText) override {
    log.push_back("swap " + std::to_string(int(lowerField)) + " " + std::string(lowerText) + " | " +
                  std::string(upperText));
    return answer;
  }
  std::vector<std::string> log;
  bool answer = true;
};

// A fixed clock value, so the default dates can be compared exactly.
constexpr uint64_t kNow = 0x01D5000000000000ull;

TEST(CheckByCriteriaModel, StartsWithTheBuiltInDefaults) {
  TCheckByCriteriaModel model(kNow);
  EXPECT_TRUE(model.Check);
  EXPECT_EQ(model.Criteria, 0);
  EXPECT_FALSE(model.OkEnabled());
  EXPECT_EQ(model.NameMaskText, "*.bak");
  EXPECT_EQ(model.Size1.Text, "4");
  EXPECT_EQ(model.Size1.Unit, 1);
  // 4 in unit 1 is 4 × 1024 = 4096 bytes; the upper bound 10240 is 10 × 1024.
  EXPECT_EQ(model.Size1.Bytes, 4096u);
  EXPECT_EQ(model.Size2.Bytes, 10240u);
  EXPECT_EQ(model.Date2.Time, kNow);
  EXPECT_EQ(model.Date1.Time, kNow - kDay);
  EXPECT_FALSE(model.Date1.Text.empty());
}

TEST(CheckByCriteriaModel, StoredListsFillTheBoxes) {
  TCheckByCriteriaModel model(kNow);
  model.LoadRecent("*.old\n*.tmp\n", "");
  EXPECT_EQ(model.NameMaskText, "*.old");
  // An empty path list leaves the default path mask text and an empty recent list.
  EXPECT_EQ(model.PathMaskText, "/mnt/*");
  EXPECT_EQ(model.PathMasks.Items().size(), 0u);
}

TEST(CheckByCriteriaModel, SelectedOnlyFollowsTheNumberOfSelectedRows) {
  struct TCase {
    int rows;
    bool enabled;
    bool ticked;
  };
  for (const TCase c : {TCase{0, false, false}, TCase{1, true, false}, TCase{2, true, true}}) {
    TCheckByCriteriaModel model(kNow);
    model.SelectedOnly = true;
    // Prepare clears Check here. With 0 rows the box is disabled and cleared, with 1 it is enabled
    // but cleared, and with 2 it keeps its tick.
    model.Prepare(false, c.rows);
    EXPECT_FALSE(model.Check);
    EXPECT_EQ(model.SelectedOnlyEnabled, c.enabled) << c.rows;
    EXPECT_EQ(model.SelectedOnly, c.ticked) << c.rows;

    // A ticked but disabled box is ignored.
    model.SelectedOnly = true;
    model.SetCriterion(ccSizeRange, true);
    TCheckCriteria criteria;
    ASSERT_TRUE(model.Accept(criteria));
    // Accept copies SelectedOnly only when the box is enabled.
    EXPECT_EQ(criteria.SelectedOnly, c.enabled) << c.rows;
  }
}

TEST(CheckByCriteriaModel, OkNeedsOneCriterion) {
  TCheckByCriteriaModel model(kNow);
  for (const uint8_t bit : {ccNameMask, ccPathMask, ccDateRange, ccSizeRange}) {
    model.SetCriterion(bit, true);
    EXPECT_TRUE(model.OkEnabled()) << int(bit);
    model.SetCriterion(bit, false);
    EXPECT_FALSE(model.OkEnabled()) << int(bit);
  }
  // A word mapped to the size-range bit sets that bit just as the bit itself does.
  model.SetCriterion(CriterionFromWord("大小"), true);
  EXPECT_TRUE(model.HasCriterion(ccSizeRange));
}

TEST(CheckByCriteriaModel, ChecksRunInOrderAndStopAtTheFirstFailure) {
  struct TCase {
    const char* title;
    const char* nameMask;
    const char* size1;
    const char* date2;
    std::optional<TCriteriaField> failed;
    size_t checksRun;
  };
  const TCase cases[] = {
      {"empty mask", "", "4", "9", TCriteriaField::NameMask, 1},
      {"bad mask", "[x", "4", "9", TCriteriaField::NameMask, 1},
      {"bad size", "*", "1.5", "9", TCriteriaField::Size1, 3},
      {"bad date", "*", "4", "soon", TCriteriaField::Date2, 6},
      {"all good", "*", "4", "9", std::nullopt, 6},
  };
  for (const TCase& c : cases) {
    TCheckByCriteriaModel model(kNow);
    model.Criteria = ccNameMask | ccPathMask | ccSizeRange | ccDateRange;
    model.NameMaskText = c.nameMask;
    model.Size1.Text = c.size1;
    model.Date1.Text = "1";
    model.Date2.Text = c.date2;
    TFakeChecks checks;
    EXPECT_EQ(model.Validate(checks), c.failed) << c.title;
    EXPECT_EQ(checks.log.size(), c.checksRun) << c.title;
  }
}

TEST(CheckByCriteriaModel, SizeBoundsInTheWrongOrderAreSwappedWithTheirUnits) {
  TCheckByCriteriaModel model(kNow);
  model.SetCriterion(ccSizeRange, true);
  // Both bounds are in unit 1, so this is 10 KB against 4 KB; with the answer No, validation fails
  // at Size1 and nothing is swapped.
  model.Size1 = {"10", 1, 0};
  model.Size2 = {"4", 1, 0};
  TFakeChecks checks;
  checks.answer = false;
  EXPECT_EQ(model.Validate(checks), TCriteriaField::Size1);
  EXPECT_EQ(checks.log.back(), "swap 2 10 KB | 4 KB");
  EXPECT_EQ(model.Size1.Text, "10");

  // Sizes compare by bytes, not by text: 2 MB = 2,097,152 exceeds 100 KB = 102,400, so the bounds
  // swap together with their units.
  model.Size1 = {"2", 2, 0};    // 2 MB
  model.Size2 = {"100", 1, 0};  // 100 KB
  checks.answer = true;
  EXPECT_EQ(model.Validate(checks), std::nullopt);
  EXPECT_EQ(checks.log.back(), "swap 2 2 MB | 100 KB");
  EXPECT_EQ(model.Size1.Text, "100");
  EXPECT_EQ(model.Size1.Unit, 1);
  EXPECT_EQ(model.Size2.Text, "2");
  EXPECT_EQ(model.Size2.Unit, 2);

  TCheckCriteria criteria;
  ASSERT_TRUE(model.Accept(criteria));
  EXPECT_EQ(criteria.Criteria, ccSizeRange);
  // After the swap, MinSize is 100 × 1024 and MaxSize is 2 × 1048576.
  EXPECT_EQ(criteria.MinSize, 102400u);
  EXPECT_EQ(criteria.MaxSize, 2097152u);
}

TEST(CheckByCriteriaModel, DateBoundsInTheWrongOrderAreSwapped) {
  TCheckByCriteriaModel model(kNow);
  model.SetCriterion(ccDateRange, true);
  model.Date1.Text = "500";
  model.Date2.Text = "300";
  TFakeChecks checks;
  // The default answer is Yes, so 500 and 300 swap and the texts follow their values.
  EXPECT_EQ(model.Validate(checks), std::nullopt);
  EXPECT_EQ(checks.log.back(), "swap 4 500 | 300");
  TCheckCriteria criteria;
  ASSERT_TRUE(model.Accept(criteria));
  EXPECT_EQ(criteria.DateFrom, 300u);
  EXPECT_EQ(criteria.DateTo, 500u);
  EXPECT_EQ(model.Date1.Text, "300");
}

TEST(CheckByCriteriaModel, AcceptCompilesMasksAndRemembersThem) {
  TCheckByCriteriaModel model(kNow);
  model.LoadRecent("*.old\n*.BAK\n", "");
  model.SetCriterion(ccNameMask, true);
  model.SetCriterion(ccPathMask, true);
  // "*.bak" matches the stored "*.BAK" regardless of case, so that entry moves to the top and the
  // box takes its stored spelling.
  model.NameMaskText = "*.bak";
  model.PathMaskText = "/data/*";
  TCheckCriteria criteria;
  ASSERT_TRUE(model.Accept(criteria));
  EXPECT_EQ(criteria.Criteria, ccNameMask | ccPathMask);
  ASSERT_TRUE(criteria.NameMask && criteria.PathMask);
  EXPECT_TRUE(criteria.NameMask->Matches("X.Bak"));
  EXPECT_TRUE(criteria.PathMask->Matches("/data/x/"));
  EXPECT_EQ(model.NameMasks.Items(), (std::vector<std::string>{"*.BAK", "*.old"}));
  EXPECT_EQ(model.NameMaskText, "*.BAK");
  EXPECT_EQ(model.PathMasks.Items(), (std::vector<std::string>{"/data/*"}));

  model.NameMaskText = "[bad";
  // An invalid mask makes Accept fail.
  EXPECT_FALSE(model.Accept(criteria));
}

TEST(CheckByCriteriaModel, SpinButtonsAndKeysStepTheSizeBounds) {
  struct TCase {
    const char* text;
    int unit;
    bool up;
    uint64_t units;
    const char* shown;
    uint64_t bytes;
  };
  const TCase cases[] = {
      {"4", 1, true, 10, "14", 14336},
      {"4", 1, false, 10, "0", 0},
      {"14", 1, false, 10, "4", 4096},
      {"7", 1, true, 1, "8", 8192},   // the typed text is read first
      {"7", 6, true, 10, "7", kMaxByteCount},
      {"9223372036854775807", 0, true, 10, "9223372036854775807", kMaxByteCount},
      {"3", 2, false, 3, "0", 0},
  };
  for (const TCase& c : cases) {
    TCheckByCriteriaModel model(kNow);
    model.Size1 = {"4", 1, 4096};
    model.Size1.Text = c.text;
    model.Size1.Unit = c.unit;
    TFakeChecks checks;
    model.StepSize(TCriteriaField::Size1, c.up, c.units, checks);
    EXPECT_EQ(model.Size1.Text, c.shown) << c.text << " " << c.unit;
    EXPECT_EQ(model.Size1.Bytes, c.bytes) << c.text << " " << c.unit;
    // Each step begins with a silent check of Size1's text.
    EXPECT_EQ(checks.log.front(), "size 2 silent");
  }
}

TEST(CheckByCriteriaModel, ChangingTheUnitKeepsTheNumber) {
  TCheckByCriteriaModel model(kNow);
  TFakeChecks checks;
  model.SetSizeUnit(TCriteriaField::Size2, 2, checks);
  // Size2 defaults to "10" in unit 1; switching to unit 2 keeps the number, giving 10 << 20 bytes.
  EXPECT_EQ(model.Size2.Text, "10");
  EXPECT_EQ(model.Size2.Bytes, 10u << 20);
  model.SetSizeUnit(TCriteriaField::Size2, 7, checks);
  // Unit 7 is refused, and the unit stays 2.
  EXPECT_EQ(model.Size2.Unit, 2);
}

TEST(CheckByCriteriaModel, LeavingADateFieldKeepsTheLastGoodValue) {
  TCheckByCriteriaModel model(kNow);
  TFakeChecks checks;
  model.Date1.Text = "77";
  model.ReReadDate(TCriteriaField::Date1, checks);
  EXPECT_EQ(model.Date1.Time, 77u);
  model.Date1.Text = "tomorrow";
  // Unreadable text leaves Time at the last good value, 77, and the re-read is silent.
  model.ReReadDate(TCriteriaField::Date1, checks);
  EXPECT_EQ(model.Date1.Time, 77u);
  EXPECT_EQ(checks.log.back(), "date 4 silent");
}

}  // namespace
}  // namespace tw
