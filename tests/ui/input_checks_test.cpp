/*
 * Tests the checks applied to typed option values: size text with unit letters, size and integer
 * fields against their limits, size and integer ranges entered in the wrong order, date texts and
 * file masks. A check either shows a message box, recorded by the fixture's ui_, or in silent mode
 * shows none; expected box texts are formatted from the same message keys. Common rules: a value
 * past its limit is clamped and stored, text that is not a number keeps the stored value, and a
 * reversed range is swapped only when the question is answered OK.
 */
#include "ui/input_checks.h"

#include <gtest/gtest.h>

#include "messages/messages_fixture.h"
#include "platform/delphi_format.h"

namespace tw {
namespace {

class InputChecksTest : public MessagesTest {
 protected:
  // Builds the expected box text the same way the check does: the message template for the key,
  // formatted with the arguments.
  static std::string Fmt(int key, std::initializer_list<TFormatArg> args) { return Format(MsgText(key), args); }

  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : ui_.Boxes()) texts.push_back(box.Text);
    return texts;
  }

  // A size unit box with the given index selected; as the cases show, 1 is KB, 2 is MB and 6 is
  // EB.
  TComboBox Unit(int index) {
    TComboBox box = MakeSizeUnitBox();
    box.ItemIndex = index;
    return box;
  }
};

struct TSizeTextCase {
  const char* Text;
  bool Ok;
  uint64_t Bytes;
};

// Units are binary multiples: "10k" is 10 * 1024 = 10240 and "3 MB" is 3 * 2^20 = 3145728. "7e" is
// 7 * 2^60 and fits; "8e" is 2^63 and does not. A number with a unit must stay below 2^53, while a
// plain byte count may reach 2^63 - 1. Text after the unit is ignored.
TEST(ParseSizeWithUnitTest, ReadsNumbersWithUnitLetters) {
  const TSizeTextCase cases[] = {
      {"10k", true, 10240},
      {"3 MB", true, 3145728},
      {"512", true, 512},
      {"7e", true, 7ull << 60},
      {"8e", false, 0},
      {"12x", false, 0},
      {"k", false, 0},
      {"", false, 0},
      {"9007199254740991k", true, 9007199254740991ull << 10},  // the largest number below 2^53
      {"9007199254740992k", false, 0},
      {"9223372036854775807", true, 0x7FFFFFFFFFFFFFFFull},
      {"9223372036854775808", false, 0},
      {"99999999999999999999999", false, 0},
      {"5G trailing", true, 5ull << 30},
  };
  for (const auto& c : cases) {
    uint64_t bytes = 0;
    const bool ok = ParseSizeWithUnit(c.Text, bytes);
    EXPECT_EQ(ok, c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_EQ(bytes, c.Bytes) << c.Text;
    }
  }
}

// In EB the maximum is 7, so "8" asks with (8, 7); OK stores 7 << 60, rewrites the text and puts
// focus back on the field.
TEST_F(InputChecksTest, SizeFieldAboveTheUnitsMaximumAsksAndStoresTheMaximum) {
  TSizeEdit field;
  field.Text = "8";
  ui_.SetBoxAnswer(idOK);
  EXPECT_TRUE(CheckSizeField(field, Unit(6), false, 0));
  ASSERT_EQ(ui_.Boxes().size(), 1u);
  EXPECT_EQ(ui_.Boxes()[0].Text, Fmt(msgNumberOutOfRange, {8, 7}));
  EXPECT_EQ(field.Bytes, 7ull << 60);
  EXPECT_EQ(field.Text, "7");
  EXPECT_TRUE(field.Focused);
}

// On Cancel the clamped byte count is still stored, but the typed text stays and the check fails.
TEST_F(InputChecksTest, DeclinedCorrectionStoresTheLimitButKeepsTheTypedText) {
  TSizeEdit field;
  field.Text = "8";
  ui_.SetBoxAnswer(idCancel);
  EXPECT_FALSE(CheckSizeField(field, Unit(6), false, 0));
  EXPECT_EQ(field.Bytes, 7ull << 60);
  EXPECT_EQ(field.Text, "8");
}

// Silent mode shows no box and takes no focus; "-3" is below the minimum 0, so 0 is stored.
TEST_F(InputChecksTest, SilentCheckShowsNothing) {
  TSizeEdit field;
  field.Bytes = 1234;
  field.Text = "1.5";
  EXPECT_FALSE(CheckSizeField(field, Unit(1), true, 0));
  field.Text = "-3";
  EXPECT_FALSE(CheckSizeField(field, Unit(1), true, 0));
  EXPECT_EQ(field.Bytes, 0u);  // the minimum is stored
  EXPECT_TRUE(ui_.Boxes().empty());
  EXPECT_FALSE(field.Focused);
}

TEST_F(InputChecksTest, NotANumberKeepsTheByteCount) {
  TSizeEdit field;
  field.Bytes = 5120;
  field.Text = "1.5";
  int shown = 0;
  // The callback receives the field while the invalid-number box is shown, and is called once.
  EXPECT_FALSE(CheckSizeField(field, Unit(1), false, 0, [&](TEdit&) { ++shown; }));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{MsgText(msgInvalidNumber)});
  EXPECT_EQ(field.Bytes, 5120u);
  EXPECT_EQ(shown, 1);
}

// Stepping clamps rather than wraps: 5 KB down by 10 stops at 0; the largest count stays put and
// reads in MB rounded down (>> 20); 3 bytes up by 10 EB overflows and gives the largest count; 20
// KB down by 1 gives "19".
TEST_F(InputChecksTest, StepSizeFieldStopsAtZeroAndAtTheLargestCount) {
  TSizeEdit field;
  field.Bytes = 5 * 1024;
  StepSizeField(field, Unit(1), false, 0, 10);
  EXPECT_EQ(field.Bytes, 0u);
  EXPECT_EQ(field.Text, "0");

  field.Bytes = 0x7FFFFFFFFFFFFFFFull;
  StepSizeField(field, Unit(2), true, 0, 10);
  EXPECT_EQ(field.Bytes, 0x7FFFFFFFFFFFFFFFull);
  EXPECT_EQ(field.Text, std::to_string(0x7FFFFFFFFFFFFFFFull >> 20));

  field.Bytes = 3;
  StepSizeField(field, Unit(6), true, 0, 10);  // 10 EB do not fit: the largest count
  EXPECT_EQ(field.Bytes, 0x7FFFFFFFFFFFFFFFull);

  field.Bytes = 20 * 1024;
  StepSizeField(field, Unit(1), false, 0, 1);
  EXPECT_EQ(field.Text, "19");
}

// 2 MB lower exceeds 100 KB upper; OK swaps the texts, the units and the byte counts together.
TEST_F(InputChecksTest, SizeRangeInWrongOrderAsksAndSwapsWithUnits) {
  TSizeEdit lower, upper;
  TComboBox lowerUnit = Unit(2), upperUnit = Unit(1);
  lower.Text = "2";
  lower.Bytes = 2ull << 20;
  upper.Text = "100";
  upper.Bytes = 100ull << 10;
  ui_.SetBoxAnswer(idOK);
  EXPECT_TRUE(CheckSizeRange(lower, lowerUnit, upper, upperUnit));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Fmt(askSwapRangeValues, {"2 MB", "100 KB"})});
  EXPECT_EQ(lower.Text, "100");
  EXPECT_EQ(lowerUnit.Text(), "KB");
  EXPECT_EQ(upper.Text, "2");
  EXPECT_EQ(upperUnit.Text(), "MB");
  EXPECT_EQ(lower.Bytes, 100ull << 10);

  ui_.SetBoxAnswer(idCancel);
  // Swapping the fields back restores the wrong order; Cancel refuses the swap and leaves the text
  // alone.
  std::swap(lower, upper);
  std::swap(lowerUnit, upperUnit);
  EXPECT_FALSE(CheckSizeRange(lower, lowerUnit, upper, upperUnit));
  EXPECT_EQ(lower.Text, "2");  // unchanged
}

TEST_F(InputChecksTest, UnattendedSwapTakesOkAndLogsTheAnswer) {
  // In passive mode no box appears: OK is taken and the question with the answer label goes to the
  // log.
  TTwMessages::Instance().SetExecMode(TTwMessages::ExecModePassive);
  TIntEdit lower, upper;
  lower.Value = 9;
  lower.Text = "9";
  upper.Value = 3;
  upper.Text = "3";
  EXPECT_TRUE(CheckIntRange(lower, upper));
  EXPECT_TRUE(ui_.Boxes().empty());
  EXPECT_EQ(lower.Value, 3);
  EXPECT_EQ(upper.Text, "9");
  ASSERT_FALSE(NewLogLines().empty());
  const std::string text = Fmt(askSwapRangeValues, {"9", "3"});
  const std::string line = NewLogLines().back();
  // Only the text before the first '\r' is searched for, as the question may span lines.
  EXPECT_NE(line.find(text.substr(0, text.find('\r'))), std::string::npos) << line;
  EXPECT_NE(line.find("[" + AnswerLabel(idOK) + "]"), std::string::npos) << line;
}

// "abc" shows the range hint and keeps 4; "150" is clamped to 99 and passes; "99999999999" is too
// large to read, fails silently and keeps 99. Stepping 95 up by 10 stops at 99, and down by 200
// stops at 1.
TEST_F(InputChecksTest, IntegerFieldChecks) {
  TIntEdit field;
  field.Value = 4;
  field.Text = "abc";
  EXPECT_FALSE(CheckIntField(field, false, 1, 99));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Fmt(msgInvalidNumberEnterBetween, {1, 99})});
  EXPECT_EQ(field.Value, 4);

  ui_.ClearCalls();
  field.Text = "150";
  EXPECT_TRUE(CheckIntField(field, false, 1, 99));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Fmt(msgNumberOutOfRange, {150, 99})});
  EXPECT_EQ(field.Value, 99);
  EXPECT_EQ(field.Text, "99");

  field.Text = "99999999999";
  EXPECT_FALSE(CheckIntField(field, true, 1, 99));
  EXPECT_EQ(field.Value, 99);

  field.Value = 95;
  StepIntField(field, true, 10, 99, 1);
  EXPECT_EQ(field.Value, 99);
  StepIntField(field, false, 200, 99, 1);
  EXPECT_EQ(field.Text, "1");
}

struct TDateCase {
  const char* Text;
  bool Parses;
  bool Valid;
};

// Text that parses but is not a real date (month 13, 29 February 2007, year 1600) shows
// msgInvalidFileDate; text that does not parse also shows one box, whose text is not checked.
// Trailing junk after the minutes is accepted.
TEST_F(InputChecksTest, DateTexts) {
  const TDateCase cases[] = {
      {"2007-1-5", true, true},         {"2007-01-05 14:30", true, true}, {"  2004-03-18 21:39:42", true, true},
      {"2007-13-01", true, false},      {"2007-02-29", true, false},      {"1600-12-31", true, false},
      {"word", false, false},           {"2007-01", false, false},        {"2007-01-05 1x:30", false, false},
      {"2007-01-05 14:30:zz", true, true},
  };
  for (const auto& c : cases) {
    ui_.ClearCalls();
    uint64_t ft = 0;
    EXPECT_EQ(CheckDateText(c.Text, false, ft), c.Valid) << c.Text;
    const int key = c.Parses ? msgInvalidFileDate : msgInvalidDate;
    if (!c.Valid) {
      ASSERT_EQ(ui_.Boxes().size(), 1u) << c.Text;
      if (c.Parses) {
        EXPECT_EQ(ui_.Boxes()[0].Text, MsgText(key)) << c.Text;
      }
    }
  }
  // Seconds left out are read as 0.
  TDateParts parts;
  ASSERT_TRUE(ParseDateText("2007-01-05 14:30", parts));
  EXPECT_EQ(parts.Hour, 14);
  EXPECT_EQ(parts.Minute, 30);
  EXPECT_EQ(parts.Second, 0);
}

// The later date gives the larger Time; a failed silent check keeps the earlier Time.
TEST_F(InputChecksTest, DateFieldKeepsItsTimeOnFailure) {
  TDateEdit lower, upper;
  lower.Text = "2007-06-01";
  upper.Text = "2007-01-05";
  ASSERT_TRUE(CheckDateField(lower, false));
  ASSERT_TRUE(CheckDateField(upper, false));
  EXPECT_GT(lower.Time, upper.Time);
  const uint64_t before = lower.Time;
  lower.Text = "nonsense";
  EXPECT_FALSE(CheckDateField(lower, true));
  EXPECT_EQ(lower.Time, before);
}

TEST_F(InputChecksTest, MaskChecks) {
  // An empty mask is refused without a box even when not silent; the field overload names the bad
  // mask and selects its text.
  EXPECT_FALSE(CheckMask("", false));
  EXPECT_TRUE(ui_.Boxes().empty());
  EXPECT_TRUE(CheckMask("*.bak", false));
  EXPECT_FALSE(CheckMask("[a", true));
  EXPECT_TRUE(ui_.Boxes().empty());
  TEdit field;
  field.Text = "[a";
  EXPECT_FALSE(CheckMask(field, false));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Fmt(msgInvalidMask, {"[a"})});
  EXPECT_TRUE(field.Selected);
}

}  // namespace
}  // namespace tw
