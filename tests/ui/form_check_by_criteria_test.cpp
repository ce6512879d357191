/*
 * Drives the check-by-criteria session against a window whose result list holds four rows in two
 * sets, and reads the outcome back as check marks and stored mask lists. Each test builds a
 * session on the form, edits its model, then calls Validate with the fixture's checks; Apply is
 * called only after Validate reports no failed field, and Finish brings the status line up to
 * date. Prepare picks the check or uncheck side and recomputes the selected-only option from the
 * list's selection. Every box goes to the fixture's fake interface, whose preset answer decides
 * each question.
 */
#include "ui/form_check_by_criteria.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "results/result_list_helpers.h"
#include "ui/form1.h"
#include "ui/form_fixture.h"

namespace tw {
namespace {

using ::testing::ElementsAre;
using testing::Chain;
using testing::Checks;

class FormCheckByCriteriaTest : public FormTest {
 protected:
  FormCheckByCriteriaTest() {
    TResultList& list = form().ResultList();
    // Rows in list order are a.bak 4096 B, b.txt 10240 B, c.BAK 10241 B and d.txt 100 B; Checks
    // renders each row as one character, x for checked.
    list.AddSet(Chain({{"a.bak", "/data/", 4096}, {"b.txt", "/data/sub/", 10240}}));
    list.AddSet(Chain({{"c.BAK", "/other/", 10241}, {"d.txt", "/data/", 100}}));
    list.PublishAddedRows();
    // Validate reports a field to show through this hook, so collecting them lets a test prove
    // that a refused field was shown, or that none was.
    checks_.ShowField = [this](TCriteriaField field) { shown_.push_back(field); };
  }

  TFormCriteriaChecks checks_;
  std::vector<TCriteriaField> shown_;
};

TEST_F(FormCheckByCriteriaTest, StoredMasksFillTheBoxesAndTheMasksUsedAreStoredBack) {
  form().WindowSettings.RecentFileMasks = {"*.old", "*.tmp"};
  form().WindowSettings.RecentPathMasks = {"/srv/*"};
  // Building the session loads the first item of each stored recent list into the model's mask
  // texts.
  TFormCheckByCriteria session(form());
  // Once the dialog exists, the window writes its lists when it closes.
  EXPECT_TRUE(form().WindowSettings.CheckByCriteriaDialogExists);
  TCheckByCriteriaModel& model = session.Model();
  EXPECT_EQ(model.NameMaskText, "*.old");
  EXPECT_EQ(model.PathMaskText, "/srv/*");

  model.SetCriterion(ccNameMask, true);
  model.NameMaskText = "*.TMP";
  // Apply is reached only after Validate has refused no field.
  ASSERT_EQ(session.Validate(checks_), std::nullopt);
  ASSERT_TRUE(session.Apply());
  // Known without regard to case: the stored item moves up, nothing is added.
  EXPECT_THAT(form().WindowSettings.RecentFileMasks, ElementsAre("*.tmp", "*.old"));
  EXPECT_THAT(form().WindowSettings.RecentPathMasks, ElementsAre("/srv/*"));
}

TEST_F(FormCheckByCriteriaTest, OkChecksOrUnchecksTheMatchingRowsAndRefreshesTheStatusLine) {
  TFormCheckByCriteria session(form());
  TCheckByCriteriaModel& model = session.Model();
  session.Prepare(true);
  model.SetCriterion(ccNameMask, true);
  model.NameMaskText = "*.bak";
  ASSERT_EQ(session.Validate(checks_), std::nullopt);
  ASSERT_TRUE(session.Apply());
  session.Finish();
  // The mask *.bak also takes c.BAK, so case is ignored and rows one and three become checked.
  EXPECT_EQ(Checks(form().ResultList()), "x.x.");
  EXPECT_EQ(form().ScanControl.LabelStatus(), CheckedCountText(form().ResultList()));

  // The uncheck tab, sizes from 4 KB to 10 KB only: both bounds belong to the range.
  session.Prepare(false);
  model.SetCriterion(ccNameMask, false);
  model.SetCriterion(ccSizeRange, true);
  ASSERT_EQ(session.Validate(checks_), std::nullopt);
  ASSERT_TRUE(session.Apply());
  // 4096 and 10240 sit on the bounds and count as inside, so a.bak loses its mark; c.BAK at 10241
  // is one byte over 10 KB and keeps it.
  EXPECT_EQ(Checks(form().ResultList()), "..x.");
  EXPECT_TRUE(shown_.empty());
}

// With row 1 selected the option is offered but stays off; with rows 1 and 3 selected, Prepare
// turns it on, and each change shows only after a fresh Prepare.
TEST_F(FormCheckByCriteriaTest, SelectedOnlyFollowsTheSelectedRows) {
  TFormCheckByCriteria session(form());
  const TCheckByCriteriaModel& model = session.Model();
  session.Prepare(true);
  EXPECT_FALSE(model.SelectedOnlyEnabled);
  form().ResultList().NoteSelection(1, true);
  session.Prepare(true);
  EXPECT_TRUE(model.SelectedOnlyEnabled);
  EXPECT_FALSE(model.SelectedOnly);
  form().ResultList().NoteSelection(3, true);
  session.Prepare(true);
  EXPECT_TRUE(model.SelectedOnly);
}

// The shared input checks behind the OK button: each bad field is refused with its message,
// after the field was shown; questions answered OK correct the field and pass.
TEST_F(FormCheckByCriteriaTest, BadFieldsAreRefusedWithTheirMessages) {
  // One row per input: the criterion to turn on, the field texts and unit indexes, the fake box's
  // answer, the field Validate should report (none when the answer lets it pass), and the message
  // key with its arguments.
  struct TCase {
    const char* Name;
    uint8_t Criterion;
    std::string NameMask, Size1, Size2;
    int Unit1, Unit2;
    std::string Date1, Date2;
    int Answer;
    std::optional<TCriteriaField> Failed;
    int Message;
    std::vector<TFormatArg> Args;
  };
  // In the swap cases 2 in unit 2 against 100 in unit 1 reads as 2 MB above 100 KB, so the order
  // question comes up; OK swaps and passes, Cancel fails on Size1.
  const TCase cases[] = {
      {"malformed mask", ccNameMask, "[a", "4", "10", 1, 1, "", "", idOK, TCriteriaField::NameMask, msgInvalidMask, {"[a"}},
      {"no number", ccSizeRange, "", "1.5", "10", 1, 1, "", "", idOK, TCriteriaField::Size1, msgInvalidNumber, {}},
      {"too large, declined", ccSizeRange, "", "4", "8", 1, 6, "", "", idCancel, TCriteriaField::Size2, msgNumberOutOfRange,
       {int64_t{8}, int64_t{7}}},
      {"too large, taken", ccSizeRange, "", "4", "8", 1, 6, "", "", idOK, std::nullopt, msgNumberOutOfRange,
       {int64_t{8}, int64_t{7}}},
      {"bounds swapped", ccSizeRange, "", "2", "100", 2, 1, "", "", idOK, std::nullopt, askSwapRangeValues,
       {"2 MB", "100 KB"}},
      {"swap declined", ccSizeRange, "", "2", "100", 2, 1, "", "", idCancel, TCriteriaField::Size1, askSwapRangeValues,
       {"2 MB", "100 KB"}},
      {"month out of range", ccDateRange, "", "4", "10", 1, 1, "2007-13-01", "2008-01-01", idOK, TCriteriaField::Date1,
       msgInvalidFileDate, {}},
      {"not a date", ccDateRange, "", "4", "10", 1, 1, "2007-01-05", "tomorrow", idOK, TCriteriaField::Date2, msgInvalidDate,
       {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ui_.ClearCalls();
    shown_.clear();
    // The answer is set before the session exists, and each case must raise exactly one box.
    ui_.SetBoxAnswer(c.Answer);
    TFormCheckByCriteria session(form());
    TCheckByCriteriaModel& model = session.Model();
    model.SetCriterion(c.Criterion, true);
    model.NameMaskText = c.NameMask;
    model.Size1 = {c.Size1, c.Unit1, 0};
    model.Size2 = {c.Size2, c.Unit2, 0};
    model.Date1.Text = c.Date1;
    model.Date2.Text = c.Date2;
    EXPECT_EQ(session.Validate(checks_), c.Failed);
    ASSERT_EQ(ui_.Boxes().size(), 1u);
    if (c.Message == msgInvalidDate) {
      // Its example is written in the user's regional format.
      EXPECT_THAT(ui_.Boxes()[0].Text, ::testing::HasSubstr("2004-03-18 21:39:42"));
    } else {
      EXPECT_EQ(ui_.Boxes()[0].Text, Format(MsgText(c.Message), std::span<const TFormatArg>(c.Args)));
    }
    // A field is shown in every case, including those an OK answer lets pass.
    ASSERT_FALSE(shown_.empty());
  }
}

TEST_F(FormCheckByCriteriaTest, AgreedCorrectionsReachTheRecord) {
  ui_.SetBoxAnswer(idOK);
  TFormCheckByCriteria session(form());
  TCheckByCriteriaModel& model = session.Model();
  model.SetCriterion(ccSizeRange, true);
  model.Size1 = {"10", 1, 0};
  model.Size2 = {"4", 1, 0};
  ASSERT_EQ(session.Validate(checks_), std::nullopt);
  // OK exchanges the swapped bounds 10 KB and 4 KB, giving 4096 and 10240 bytes; Apply without
  // Prepare then checks a.bak and b.txt, both lying on a bound.
  EXPECT_EQ(model.Size1.Bytes, 4096u);
  EXPECT_EQ(model.Size2.Bytes, 10240u);
  ASSERT_TRUE(session.Apply());
  EXPECT_EQ(Checks(form().ResultList()), "xx..");
}

TEST_F(FormCheckByCriteriaTest, TheDatesItStartsWithReadBack) {
  TFormCheckByCriteria session(form());
  TCheckByCriteriaModel& model = session.Model();
  const uint64_t from = model.Date1.Time;
  const uint64_t to = model.Date2.Time;
  model.SetCriterion(ccDateRange, true);
  EXPECT_EQ(session.Validate(checks_), std::nullopt);
  EXPECT_TRUE(ui_.Boxes().empty());
  // The texts show whole seconds.
  EXPECT_EQ(model.Date1.Time / 10000000, from / 10000000);
  EXPECT_EQ(model.Date2.Time / 10000000, to / 10000000);
}

TEST_F(FormCheckByCriteriaTest, LeavingFieldsRereadsThemWithoutMessages) {
  TFormCheckByCriteria session(form());
  TCheckByCriteriaModel& model = session.Model();
  model.Size1.Text = "5";
  model.SetSizeUnit(TCriteriaField::Size1, 2, checks_);
  // Unit index 2 is megabytes here: 5 becomes 5 << 20 = 5242880 bytes as soon as the unit changes.
  EXPECT_EQ(model.Size1.Bytes, 5u << 20);
  const uint64_t before = model.Date1.Time;
  model.Date1.Text = "never";
  model.ReReadDate(TCriteriaField::Date1, checks_);
  // Text that is not a date leaves the stored time as it was, and rereading raises no box and
  // shows no field.
  EXPECT_EQ(model.Date1.Time, before);
  model.Date1.Text = "2007-01-05 14:30";
  model.ReReadDate(TCriteriaField::Date1, checks_);
  EXPECT_NE(model.Date1.Time, before);
  EXPECT_TRUE(ui_.Boxes().empty());
  EXPECT_TRUE(shown_.empty());
}

}  // namespace
}  // namespace tw
