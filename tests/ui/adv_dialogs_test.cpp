// The four advanced comparison dialogs as models: what they show for a stored record, what
// OK writes back, what they refuse and with which message, and the summaries of the page.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "messages/messages_fixture.h"
#include "ui/form_fixture.h"
#include "platform/delphi_format.h"
#include "ui/criteria_summaries.h"
#include "ui/frm_adv_content.h"
#include "ui/frm_adv_date.h"
#include "ui/frm_adv_filename.h"
#include "ui/frm_adv_size.h"

namespace tw {
namespace {

// Builders fill a criterion field by field, so each case reads as a single call. c goes through a
// byte cast so that a char above 0x7F keeps its byte value.
TNameCriterion Name(uint8_t mode, int32_t n1, int32_t n2, char c, uint8_t ignoreCase) {
  TNameCriterion r;
  r.Mode = mode;
  r.N1 = n1;
  r.N2 = n2;
  r.C = static_cast<uint8_t>(c);
  r.IgnoreCase = ignoreCase;
  return r;
}

TSizeCriterion Size(uint8_t tolerant, uint64_t tolerance, uint8_t unit) {
  TSizeCriterion r;
  r.Tolerant = tolerant;
  r.Tolerance = tolerance;
  r.Unit = unit;
  return r;
}

// ToleranceDays counts only when MayDiffer is set, as the date summaries below show.
TDateCriterion Date(uint8_t complete, uint8_t parts, uint8_t mayDiffer, int32_t days) {
  TDateCriterion r;
  r.Complete = complete;
  r.Parts = parts;
  r.MayDiffer = mayDiffer;
  r.ToleranceDays = days;
  return r;
}

// N1 and N2 are byte counts. Unit only chooses how they are shown, as in the content summaries.
TContentCriterion Content(uint8_t range, uint8_t methods, uint64_t n1, uint64_t n2, uint8_t unit) {
  TContentCriterion r;
  r.Range = range;
  r.Methods = methods;
  r.N1 = n1;
  r.N2 = n2;
  r.Unit = unit;
  return r;
}

class AdvDialogsTest : public MessagesTest {
 protected:
  // Formats a message from the table with its arguments, so expected box texts come from the same
  // source the dialogs use.
  static std::string Fmt(int key, std::initializer_list<TFormatArg> args) { return Format(MsgText(key), args); }

  // The texts of all recorded boxes, in the order they were shown.
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : ui_.Boxes()) texts.push_back(box.Text);
    return texts;
  }
};

// ---------------------------------------------------------------- summaries

TEST_F(AdvDialogsTest, SummariesSayWhatTheRecordsHold) {
  // A size tolerance is divided by its unit: 4096 at unit 1 reads "4 kB", and an exact size
  // ignores the tolerance. Content positions are divided by the unit with the remainder dropped,
  // so 1048575 at unit 1 becomes 1023. A date tolerance appears only when MayDiffer is set.
  struct TCase {
    std::string Got;
    std::string Want;
  };
  const TCase cases[] = {
      {NameCriterionSummary(Name(nmComplete, 0, 0, 0, 1)), "完整名字, 忽略大小写"},
      {NameCriterionSummary(Name(nmCharsNToN, 2, 4, 0, 0)), "字符 2 到 4, 大小写敏感"},
      {NameCriterionSummary(Name(nmFirstChars, 5, 0, 0, 1)), "最前 5 字符, 忽略大小写"},
      {NameCriterionSummary(Name(nmLastChars, 7, 0, 0, 1)), "最后 7 字符, 忽略大小写"},
      {NameCriterionSummary(Name(nmBeforeFirst, 0, 0, '.', 1)), "首次出现 \".\" 之前的所有字符, 忽略大小写"},
      {NameCriterionSummary(Name(nmAfterFirst, 0, 0, '-', 0)), "首次出现 \"-\" 之后的所有字符, 大小写敏感"},
      {NameCriterionSummary(Name(nmBeforeLast, 0, 0, '_', 1)), "最后出现 \"_\" 之前的所有字符, 忽略大小写"},
      {NameCriterionSummary(Name(nmAfterLast, 0, 0, '.', 1)), "最后出现 \".\" 之后的所有字符, 忽略大小写"},
      // A stray byte stays readable text; an unused mode compares the whole name, as grouping does.
      {NameCriterionSummary(Name(nmAfterLast, 0, 0, '\xB7', 1)), "最后出现 \"\xEF\xBF\xBD\" 之后的所有字符, 忽略大小写"},
      {NameCriterionSummary(Name(2, 1, 3, 0, 1)), "完整名字, 忽略大小写"},
      {SizeCriterionSummary(Size(0, 4096, 1)), "完全匹配"},
      {SizeCriterionSummary(Size(1, 5ull << 20, 2)), "± 5 MB"},
      {SizeCriterionSummary(Size(1, 4096, 1)), "± 4 kB"},
      {SizeCriterionSummary(Size(1, 100, 9)), "± 100 B"},
      {DateCriterionSummary(Date(1, 0, 0, 9)), "完整日期, 完全匹配"},
      {DateCriterionSummary(Date(1, 0, 1, 3)), "完整日期, ± 3 天"},
      {DateCriterionSummary(Date(0, dpDay | dpYear, 0, 0)), "天 和年 仅"},
      {DateCriterionSummary(Date(0, dpMonth, 0, 0)), "月 仅"},
      {DateCriterionSummary(Date(0, dpTime | dpDay | dpMonth, 0, 0)), "时间, 天 和月 仅"},
      {ContentCriterionSummary(Content(crComplete, cmFingerprint, 0, 0, 0)), "完整文件, 指纹 (crc)"},
      {ContentCriterionSummary(Content(crNToN, cmFingerprint, 0, 1048575, 1)), "kbytes 0 到 1023, 指纹 (crc)"},
      {ContentCriterionSummary(Content(crNToNFromEnd, cmByteByByte, 0, 3072, 1)), "kbytes 0 到 3 从结尾开始, 字节比较"},
      {ContentCriterionSummary(Content(crFirstBytes, 3, 4096, 0, 1)), "最前 4 kbytes, 指纹 (crc), 字节比较"},
      {ContentCriterionSummary(Content(crLastBytes, 0, 2ull << 20, 0, 2)), "最后 2 Mbytes, 检查文件内部"},
  };
  // Strings are compared whole, so spacing and punctuation count.
  for (const TCase& c : cases) EXPECT_EQ(c.Got, c.Want);
}

class CompSummariesTest : public FormTest {};

// FormTest opens the form with its starting records. SetCriterion rewrites the summary of the
// criterion it is given.
TEST_F(CompSummariesTest, FormShowsTheStartRecordsAndRewritesTheLabelsWhenAsked) {
  EXPECT_EQ(form().Comp.Summary(TCompBox::CBFilename).Caption, "完整名字, 忽略大小写");
  EXPECT_EQ(form().Comp.Summary(TCompBox::CBSize).Caption, "完全匹配");
  EXPECT_EQ(form().Comp.Summary(TCompBox::CBDate).Caption, "完整日期, 完全匹配");
  EXPECT_EQ(form().Comp.Summary(TCompBox::CBContent).Caption, "完整文件, 指纹 (crc)");
  form().Comp.SetCriterion(Name(nmLastChars, 7, 0, 0, 1));
  form().Comp.SetCriterion(Size(1, 5ull << 20, 2));
  EXPECT_EQ(form().Comp.Summary(TCompBox::CBFilename).Caption, "最后 7 字符, 忽略大小写");
  EXPECT_EQ(form().Comp.Summary(TCompBox::CBSize).Caption, "± 5 MB");
}

// ---------------------------------------------------------------- loading

TEST_F(AdvDialogsTest, NameDialogShowsTheRecordAndKeepsDefaultsForUnusedChoices) {
  // A default record opens on the complete name. The fields of the other choices show their own
  // defaults, not numbers from the record.
  const TFrmAdvFilename fresh(TNameCriterion{});
  EXPECT_TRUE(fresh.RBComplete.Checked);
  EXPECT_EQ(fresh.ECharsN1.Text, "2");
  EXPECT_EQ(fresh.ECharsN2.Text, "4");
  EXPECT_EQ(fresh.EFirstLast.Text, "4");
  EXPECT_EQ(fresh.CBFirstLast.ItemIndex, 0);
  EXPECT_EQ(fresh.EOcc.Text, ".");
  EXPECT_TRUE(fresh.CBIgnoreCase.Checked);

  // A last-chars record puts its 7 in EFirstLast, while ECharsN1, which belongs to another choice,
  // keeps its default 2.
  const TFrmAdvFilename last7(Name(nmLastChars, 7, 0, 0, 1));
  EXPECT_TRUE(last7.RBFirstLast.Checked);
  EXPECT_EQ(last7.CBFirstLast.ItemIndex, 1);
  EXPECT_EQ(last7.EFirstLast.Text, "7");
  EXPECT_EQ(last7.ECharsN1.Text, "2");

  struct TOcc {
    uint8_t Mode;
    int BeforeAfter;
    int FirstLast;
  };
  // Modes 5 to 8 set the before/after and first/last lists. Mode 2, which the summary treats as
  // the complete name, still opens on the occurrence choice with both lists at 0.
  for (const TOcc& c : {TOcc{5, 0, 0}, TOcc{6, 1, 0}, TOcc{7, 0, 1}, TOcc{8, 1, 1}, TOcc{2, 0, 0}}) {
    const TFrmAdvFilename dialog(Name(c.Mode, 0, 0, 'x', 0));
    EXPECT_TRUE(dialog.RBOcc.Checked) << int(c.Mode);
    EXPECT_EQ(dialog.CBOccBeforeAfter.ItemIndex, c.BeforeAfter) << int(c.Mode);
    EXPECT_EQ(dialog.CBOccFirstLast.ItemIndex, c.FirstLast) << int(c.Mode);
    EXPECT_EQ(dialog.EOcc.Text, "x");
    EXPECT_FALSE(dialog.CBIgnoreCase.Checked);
  }
}

TEST_F(AdvDialogsTest, SizeDateAndContentDialogsShowTheRecord) {
  const TFrmAdvSize exact(TSizeCriterion{});
  EXPECT_TRUE(exact.RBExactly.Checked);
  EXPECT_EQ(exact.ETolerance.Text, "4");
  EXPECT_EQ(exact.CBToleranceUnit.Text(), "KB");
  const TFrmAdvSize tolerant(Size(1, 5ull << 20, 2));
  EXPECT_TRUE(tolerant.RBTolerant.Checked);
  EXPECT_EQ(tolerant.ETolerance.Text, "5");
  EXPECT_EQ(tolerant.CBToleranceUnit.Text(), "M");

  const TFrmAdvDate complete(Date(1, dpDay, 0, 9));
  EXPECT_TRUE(complete.RBComplete.Checked);
  EXPECT_FALSE(complete.CBMayDiffer.Checked);
  EXPECT_EQ(complete.EMayDiffer.Text, "2");  // the tolerance is shown only when it is used
  EXPECT_FALSE(complete.CBDay.Checked);
  const TFrmAdvDate differ(Date(1, 0, 1, 30));
  EXPECT_TRUE(differ.CBMayDiffer.Checked);
  EXPECT_EQ(differ.EMayDiffer.Text, "30");
  const TFrmAdvDate partly(Date(0, dpTime | dpMonth, 1, 30));
  EXPECT_TRUE(partly.RBPartly.Checked);
  EXPECT_TRUE(partly.CBTime.Checked && partly.CBMonth.Checked);
  EXPECT_FALSE(partly.CBDay.Checked || partly.CBYear.Checked);
  EXPECT_FALSE(partly.CBMayDiffer.Checked);

  const TFrmAdvContent fresh(TContentCriterion{});
  EXPECT_TRUE(fresh.RBComplete.Checked);
  EXPECT_EQ(fresh.EBytesN1.Text, "0");
  EXPECT_EQ(fresh.EBytesN2.Text, "3");
  EXPECT_EQ(fresh.EFirstLast.Text, "4");
  EXPECT_EQ(fresh.CBNToNUnit.Text(), "KB");
  EXPECT_TRUE(fresh.CBFingerprint.Checked);
  EXPECT_FALSE(fresh.CBBpB.Checked);
  const TFrmAdvContent fromEnd(Content(crNToNFromEnd, cmByteByByte, 1ull << 20, 3ull << 20, 2));
  EXPECT_TRUE(fromEnd.RBNToN.Checked);
  EXPECT_TRUE(fromEnd.CBNToNFromEnd.Checked);
  EXPECT_EQ(fromEnd.EBytesN1.Text, "1");
  EXPECT_EQ(fromEnd.EBytesN2.Text, "3");
  EXPECT_EQ(fromEnd.CBNToNUnit.Text(), "M");
  EXPECT_FALSE(fromEnd.CBFingerprint.Checked);
  EXPECT_TRUE(fromEnd.CBBpB.Checked);
  const TFrmAdvContent last(Content(crLastBytes, 0, 8192, 77, 1));
  EXPECT_TRUE(last.RBFirstLast.Checked);
  EXPECT_EQ(last.CBFirstLast.ItemIndex, 1);
  EXPECT_EQ(last.EFirstLast.Text, "8");
  EXPECT_EQ(last.EBytesN2.Text, "3");
}

TEST_F(AdvDialogsTest, OnlyTheChosenChoicesControlsAreEnabled) {
  TFrmAdvFilename name(TNameCriterion{});
  // RBClick checks one choice, unchecks the others and enables only that choice's controls. A
  // disabled edit takes the button-face colour, and an enabled one the window colour.
  name.RBClick(name.RBOcc);
  EXPECT_FALSE(name.RBComplete.Checked);
  EXPECT_TRUE(name.EOcc.Enabled && name.CBOccBeforeAfter.Enabled && name.CBOccFirstLast.Enabled);
  EXPECT_FALSE(name.ECharsN1.Enabled || name.SBCharsN2.Enabled || name.EFirstLast.Enabled || name.CBFirstLast.Enabled);
  EXPECT_EQ(name.ECharsN1.Color, TColorRole::clBtnFace);
  EXPECT_EQ(name.EOcc.Color, TColorRole::clWindow);
  name.RBClick(name.RBNToN);
  EXPECT_TRUE(name.ECharsN1.Enabled && name.ECharsN2.Enabled && name.SBCharsN1.Enabled);
  EXPECT_FALSE(name.EOcc.Enabled);

  TFrmAdvSize size(TSizeCriterion{});
  // With the exact size chosen, the tolerance controls start disabled.
  EXPECT_FALSE(size.ETolerance.Enabled || size.CBToleranceUnit.Enabled || size.SBTolerance.Enabled);
  size.RBClick(size.RBTolerant);
  EXPECT_TRUE(size.ETolerance.Enabled && size.CBToleranceUnit.Enabled && size.SBTolerance.Enabled);

  TFrmAdvDate date(TDateCriterion{});
  // The date dialog starts on the complete date, with the tolerance controls on and the part boxes
  // off. Choosing partly swaps which group is enabled.
  EXPECT_TRUE(date.CBMayDiffer.Enabled && date.EMayDiffer.Enabled);
  EXPECT_FALSE(date.CBTime.Enabled || date.CBYear.Enabled);
  date.RBClick(date.RBPartly);
  EXPECT_FALSE(date.CBMayDiffer.Enabled || date.EMayDiffer.Enabled);
  EXPECT_TRUE(date.CBTime.Enabled && date.CBYear.Enabled);

  TFrmAdvContent content(TContentCriterion{});
  // On the complete file the position controls are off, while the method boxes are on.
  EXPECT_FALSE(content.EBytesN1.Enabled || content.CBNToNFromEnd.Enabled || content.EFirstLast.Enabled);
  EXPECT_TRUE(content.CBFingerprint.Enabled && content.CBBpB.Enabled);
  content.RBClick(content.RBFirstLast);
  EXPECT_TRUE(content.EFirstLast.Enabled && content.CBFirstLast.Enabled && content.CBFirstLastUnit.Enabled);
  EXPECT_FALSE(content.CBNToNUnit.Enabled);
}

// ---------------------------------------------------------------- OK writes the record

// Confirming without a change gives back the very bytes the dialog was opened with.
TEST_F(AdvDialogsTest, OkWithoutChangesKeepsEveryByte) {
  // Each record holds numbers that the dialog does not show for its choice, such as N2 of a
  // last-chars name or the tolerance of an exact size. Serialise compares every byte, so these
  // must come back untouched too. 10675199 days is the top of the tolerance range.
  for (const TNameCriterion& r : {Name(nmComplete, 9, 11, 'q', 0), Name(nmCharsNToN, 3, 260, 'q', 1),
                                  Name(nmLastChars, 7, 99, 0, 1), Name(nmAfterLast, 5, 6, '#', 0)}) {
    TFrmAdvFilename dialog(r);
    TNameCriterion out = r;
    ASSERT_TRUE(dialog.OkClick(out)) << int(r.Mode);
    EXPECT_EQ(out.Serialise(), r.Serialise()) << int(r.Mode);
  }
  for (const TSizeCriterion& r : {Size(0, 12345, 5), Size(1, 5ull << 20, 2), Size(1, 7ull << 60, 6)}) {
    TFrmAdvSize dialog(r);
    TSizeCriterion out = r;
    ASSERT_TRUE(dialog.OkClick(out));
    EXPECT_EQ(out.Serialise(), r.Serialise()) << r.Tolerance;
  }
  for (const TDateCriterion& r : {Date(1, 0x0F, 0, 77), Date(1, 3, 1, 10675199), Date(0, dpDay | dpYear, 1, 4)}) {
    TFrmAdvDate dialog(r);
    TDateCriterion out = r;
    ASSERT_TRUE(dialog.OkClick(out));
    EXPECT_EQ(out.Serialise(), r.Serialise()) << r.ToleranceDays;
  }
  for (const TContentCriterion& r : {Content(crComplete, 0, 11, 22, 3), Content(crNToN, 1, 0, 1048575 + 1, 1),
                                     Content(crNToNFromEnd, 3, 1024, 2048, 1), Content(crFirstBytes, 2, 4096, 9, 1),
                                     Content(crLastBytes, 1, 3ull << 30, 5, 3)}) {
    TFrmAdvContent dialog(r);
    TContentCriterion out = r;
    ASSERT_TRUE(dialog.OkClick(out)) << int(r.Range);
    EXPECT_EQ(out.Serialise(), r.Serialise()) << int(r.Range);
  }
  // None of these OK presses opens a message box.
  EXPECT_TRUE(ui_.Boxes().empty());
}

TEST_F(AdvDialogsTest, OkWritesTheChosenChoiceAndLeavesTheOtherFieldsAlone) {
  struct TNameEdit {
    const char* What;
    std::function<void(TFrmAdvFilename&)> Edit;
    TNameCriterion Want;
  };
  const TNameCriterion start = Name(nmComplete, 9, 11, 'q', 1);
  // Each edit changes one choice, and the expected record keeps the start's other fields. For
  // example, "first 12" keeps N2 at 11.
  const TNameEdit nameEdits[] = {
      {"chars 3 to 8",
       [](TFrmAdvFilename& d) {
         d.RBClick(d.RBNToN);
         d.ECharsN1.Text = "3";
         d.ECharsN2.Text = "8";
       },
       Name(nmCharsNToN, 3, 8, 'q', 1)},
      {"first 12",
       [](TFrmAdvFilename& d) {
         d.RBClick(d.RBFirstLast);
         d.EFirstLast.Text = "12";
       },
       Name(nmFirstChars, 12, 11, 'q', 1)},
      {"after last '-', case sensitive",
       [](TFrmAdvFilename& d) {
         d.RBClick(d.RBOcc);
         d.CBOccBeforeAfter.ItemIndex = 1;
         d.CBOccFirstLast.ItemIndex = 1;
         // Case and character are changed through their handlers, the same way a click and typing
         // would.
         d.CBIgnoreCaseClick(false);
         d.EOccChange("-");
       },
       Name(nmAfterLast, 9, 11, '-', 0)},
      {"before last", [](TFrmAdvFilename& d) {
         // The occurrence field of a complete-name record shows the default ".", not the stored
         // 'q'. OK therefore writes '.', even though only the list was changed.
         d.RBClick(d.RBOcc);
         d.CBOccFirstLast.ItemIndex = 1;
       },
       Name(nmBeforeLast, 9, 11, '.', 1)},
  };
  for (const TNameEdit& c : nameEdits) {
    TFrmAdvFilename dialog(start);
    c.Edit(dialog);
    TNameCriterion out = start;
    ASSERT_TRUE(dialog.OkClick(out)) << c.What;
    EXPECT_EQ(out.Serialise(), c.Want.Serialise()) << c.What;
  }

  TFrmAdvSize size(Size(0, 777, 4));
  size.RBClick(size.RBTolerant);
  // The unit is changed before the number is typed, so 3 at unit 2 is stored as 3 << 20 bytes.
  size.UnitChange(2);
  size.ETolerance.Text = "3";
  TSizeCriterion sizeOut = Size(0, 777, 4);
  ASSERT_TRUE(size.OkClick(sizeOut));
  EXPECT_EQ(sizeOut.Serialise(), Size(1, 3ull << 20, 2).Serialise());
  // Switching back to exact changes only Tolerant; the stored tolerance and unit stay.
  size.RBClick(size.RBExactly);
  ASSERT_TRUE(size.OkClick(sizeOut));
  EXPECT_EQ(sizeOut.Serialise(), Size(0, 3ull << 20, 2).Serialise());

  TFrmAdvDate date(Date(1, dpMonth, 0, 5));
  // Checking the tolerance box sets MayDiffer and stores 14 days.
  date.CBMayDiffer.Checked = true;
  date.EMayDiffer.Text = "14";
  TDateCriterion dateOut = Date(1, dpMonth, 0, 5);
  ASSERT_TRUE(date.OkClick(dateOut));
  EXPECT_EQ(dateOut.Serialise(), Date(1, dpMonth, 1, 14).Serialise());
  // A complete record does not show its month part. Choosing partly with only the year therefore
  // writes dpYear alone, while MayDiffer and the 14 days stay.
  date.RBClick(date.RBPartly);
  date.CBYear.Checked = true;
  ASSERT_TRUE(date.OkClick(dateOut));
  EXPECT_EQ(dateOut.Serialise(), Date(0, dpYear, 1, 14).Serialise());

  TFrmAdvContent content(Content(crComplete, 1, 5, 6, 0));
  content.RBClick(content.RBNToN);
  // At unit 0, the typed 100 and 199 are stored unchanged. The start's fingerprint method plus the
  // byte-by-byte box give methods 3, and the from-end box makes the range crNToNFromEnd.
  content.UnitChange(content.CBNToNUnit, 0);
  content.EBytesN1.Text = "100";
  content.EBytesN2.Text = "199";
  content.CBNToNFromEnd.Checked = true;
  content.CBBpB.Checked = true;
  TContentCriterion contentOut = Content(crComplete, 1, 5, 6, 0);
  ASSERT_TRUE(content.OkClick(contentOut));
  EXPECT_EQ(contentOut.Serialise(), Content(crNToNFromEnd, 3, 100, 199, 0).Serialise());
  content.RBClick(content.RBFirstLast);
  content.CBFirstLast.ItemIndex = 1;
  content.EFirstLast.Text = "2";
  // Last 2 at unit 3 is 2 << 30 bytes. N2 keeps the 199 from the previous OK, and methods drop to
  // 0 with both boxes off.
  content.UnitChange(content.CBFirstLastUnit, 3);
  content.CBFingerprint.Checked = false;
  content.CBBpB.Checked = false;
  ASSERT_TRUE(content.OkClick(contentOut));
  EXPECT_EQ(contentOut.Serialise(), Content(crLastBytes, 0, 2ull << 30, 199, 3).Serialise());
}

// Checking all four parts equals the complete date. OK writes Complete 1 with Parts 0, clears
// MayDiffer while keeping its 6 days, and moves the dialog to the complete choice.
TEST_F(AdvDialogsTest, AllFourDatePartsBecomeTheCompleteDateWithoutTolerance) {
  TFrmAdvDate date(Date(1, 0, 1, 6));
  date.RBClick(date.RBPartly);
  for (TCheckBox* box : {&date.CBTime, &date.CBDay, &date.CBMonth, &date.CBYear}) box->Checked = true;
  TDateCriterion out = Date(1, 0, 1, 6);
  ASSERT_TRUE(date.OkClick(out));
  EXPECT_EQ(out.Serialise(), Date(1, 0, 0, 6).Serialise());
  EXPECT_TRUE(date.RBComplete.Checked);
  EXPECT_FALSE(date.CBMayDiffer.Checked);
}

// ---------------------------------------------------------------- refused input

struct TRefusal {
  const char* What;
  // Builds a dialog and presses OK. It returns true only if the dialog closed and, where the case
  // checks it, the record and fields hold the corrected values. focused receives the name of the
  // control left with focus.
  std::function<bool(std::string& focused)> Ok;  // presses OK; true when the dialog closed
  // Answers are queued for the boxes in order: idOK accepts a correction or swap, and idCancel
  // declines it.
  std::vector<int> Answers;
  std::vector<std::string> Boxes;
  bool Closes;
  std::string Focused;
};

TEST_F(AdvDialogsTest, BadInputIsRefusedWithItsMessage) {
  // An out-of-range number brings a question: OK writes the limit and closes, while Cancel keeps
  // the dialog open with focus on the field. Text that is not a number only informs, so no answer
  // is queued. Content positions in the swap question carry their unit: 2048 and 1024 at unit 1
  // read "2 KB" and "1 KB". An empty occurrence field is refused without any box.
  const TRefusal cases[] = {
      {"name field above 260, corrected",
       [](std::string& focused) {
         TFrmAdvFilename d(Name(nmCharsNToN, 2, 4, 0, 1));
         d.ECharsN2.Text = "300";
         TNameCriterion r;
         const bool closed = d.OkClick(r);
         focused = d.FocusedControl;
         return closed && r.N2 == 260 && d.ECharsN2.Text == "260";
       },
       {idOK}, {Fmt(msgNumberOutOfRange, {300, 260})}, true, "ECharsN2"},
      {"name field above 260, correction declined",
       [](std::string& focused) {
         TFrmAdvFilename d(Name(nmFirstChars, 4, 0, 0, 1));
         d.EFirstLast.Text = "300";
         TNameCriterion r;
         const bool closed = d.OkClick(r);
         focused = d.FocusedControl;
         return closed;
       },
       {idCancel}, {Fmt(msgNumberOutOfRange, {300, 260})}, false, "EFirstLast"},
      {"name field not a number",
       [](std::string& focused) {
         TFrmAdvFilename d(Name(nmCharsNToN, 2, 4, 0, 1));
         d.ECharsN1.Text = "zwei";
         TNameCriterion r;
         const bool closed = d.OkClick(r);
         focused = d.FocusedControl;
         return closed;
       },
       {}, {Fmt(msgInvalidNumberEnterBetween, {1, 260})}, false, "ECharsN1"},
      {"name range swapped",
       [](std::string& focused) {
         TFrmAdvFilename d(Name(nmCharsNToN, 2, 4, 0, 1));
         d.ECharsN1.Text = "5";
         d.ECharsN2.Text = "3";
         TNameCriterion r;
         const bool closed = d.OkClick(r);
         focused = d.FocusedControl;
         return closed && r.N1 == 3 && r.N2 == 5;
       },
       {idOK}, {Fmt(askSwapRangeValues, {"5", "3"})}, true, "ECharsN1"},
      {"name range swap declined",
       [](std::string& focused) {
         TFrmAdvFilename d(Name(nmCharsNToN, 2, 4, 0, 1));
         d.ECharsN1.Text = "5";
         d.ECharsN2.Text = "3";
         TNameCriterion r;
         const bool closed = d.OkClick(r);
         focused = d.FocusedControl;
         return closed;
       },
       {idCancel}, {Fmt(askSwapRangeValues, {"5", "3"})}, false, "ECharsN1"},
      {"occurrence field empty",
       [](std::string& focused) {
         TFrmAdvFilename d(Name(nmBeforeFirst, 0, 0, '.', 1));
         d.EOccChange("");
         TNameCriterion r;
         const bool closed = d.OkClick(r);
         focused = d.FocusedControl;
         return closed;
       },
       {}, {}, false, "EOcc"},
      {"size tolerance below one unit",
       [](std::string& focused) {
         TFrmAdvSize d(Size(1, 4096, 1));
         d.ETolerance.Text = "0";
         TSizeCriterion r;
         const bool closed = d.OkClick(r);
         focused = d.FocusedControl;
         // A tolerance of 0 is raised to one unit, which at unit 1 is 1024 bytes.
         return closed && r.Tolerance == 1024;
       },
       {idOK}, {Fmt(msgNumberOutOfRange, {0, 1})}, true, "ETolerance"},
      {"size tolerance not a number",
       [](std::string& focused) {
         TFrmAdvSize d(Size(1, 4096, 1));
         d.ETolerance.Text = "1.5";
         TSizeCriterion r;
         const bool closed = d.OkClick(r);
         focused = d.FocusedControl;
         return closed;
       },
       {}, {MsgText(msgInvalidNumber)}, false, "ETolerance"},
      {"no date part",
       [](std::string& focused) {
         TFrmAdvDate d(TDateCriterion{});
         d.RBClick(d.RBPartly);
         TDateCriterion r;
         const bool closed = d.OkClick(r);
         focused = d.FocusedControl;
         return closed;
       },
       {}, {MsgText(msgNoDatePartsChecked)}, false, "CBTime"},
      {"day tolerance checked although its box is off",
       [](std::string& focused) {
         // The default date record enables the tolerance field, so OK reads and refuses its "x"
         // even though its box is unchecked.
         TFrmAdvDate d(TDateCriterion{});
         d.EMayDiffer.Text = "x";
         TDateCriterion r;
         const bool closed = d.OkClick(r);
         focused = d.FocusedControl;
         return closed;
       },
       {}, {Fmt(msgInvalidNumberEnterBetween, {1, 10675199})}, false, "EMayDiffer"},
      {"content positions swapped",
       [](std::string& focused) {
         TFrmAdvContent d(Content(crNToN, 1, 2048, 1024, 1));
         TContentCriterion r;
         const bool closed = d.OkClick(r);
         focused = d.FocusedControl;
         return closed && r.N1 == 1024 && r.N2 == 2048;
       },
       {idOK}, {Fmt(askSwapRangeValues, {"2 KB", "1 KB"})}, true, "EBytesN1"},
      {"content position negative",
       [](std::string& focused) {
         TFrmAdvContent d(Content(crNToN, 1, 0, 1024, 1));
         d.EBytesN1.Text = "-1";
         TContentCriterion r;
         const bool closed = d.OkClick(r);
         focused = d.FocusedControl;
         return closed;
       },
       {idCancel}, {Fmt(msgNumberOutOfRange, {-1, 0})}, false, "EBytesN1"},
      {"content count of zero",
       [](std::string& focused) {
         TFrmAdvContent d(Content(crFirstBytes, 1, 4096, 0, 1));
         d.EFirstLast.Text = "0";
         TContentCriterion r;
         const bool closed = d.OkClick(r);
         focused = d.FocusedControl;
         return closed;
       },
       {idCancel}, {Fmt(msgNumberOutOfRange, {0, 1})}, false, "EFirstLast"},
  };
  for (const TRefusal& c : cases) {
    // Calls from the previous case are cleared, so each case sees only its own boxes and answers.
    ui_.ClearCalls();
    for (int answer : c.Answers) ui_.QueueBoxAnswer(answer);
    std::string focused;
    EXPECT_EQ(c.Ok(focused), c.Closes) << c.What;
    EXPECT_EQ(BoxTexts(), c.Boxes) << c.What;
    EXPECT_EQ(focused, c.Focused) << c.What;
  }
}

// A field checked on OK only when its choice is chosen: a bad one elsewhere does not matter.
TEST_F(AdvDialogsTest, FieldsOfAnotherChoiceAreNotChecked) {
  TFrmAdvFilename name(TNameCriterion{});
  name.ECharsN1.Text = "junk";
  // The empty occurrence field and the negative EBytesN2 would each be refused only while their
  // own choice is selected.
  name.EOccChange("");
  TNameCriterion r;
  EXPECT_TRUE(name.OkClick(r));
  TFrmAdvContent content(TContentCriterion{});
  content.EFirstLast.Text = "junk";
  content.EBytesN2.Text = "-5";
  TContentCriterion c;
  EXPECT_TRUE(content.OkClick(c));
  EXPECT_TRUE(ui_.Boxes().empty());
}

// ---------------------------------------------------------------- editing the fields

TEST_F(AdvDialogsTest, FieldsStepWithinTheirLimits) {
  // Name fields step within 1 to 260: PageUp from 255 stops at 260, and PageDown from 1 stays at
  // 1. FieldExit clamps a typed 999 to 260 without showing a box.
  TFrmAdvFilename name(TNameCriterion{});
  name.ECharsN1.Text = "255";
  name.FieldKey(name.ECharsN1, TStepKey::PageUp);
  EXPECT_EQ(name.ECharsN1.Text, "260");
  name.FieldKey(name.ECharsN1, TStepKey::Down);
  EXPECT_EQ(name.ECharsN1.Text, "259");
  name.ECharsN2.Text = "1";
  name.FieldSpin(name.ECharsN2, false);
  name.FieldKey(name.ECharsN2, TStepKey::PageDown);
  EXPECT_EQ(name.ECharsN2.Text, "1");
  name.EFirstLast.Text = "999";
  name.FieldExit(name.EFirstLast);  // silently limited
  EXPECT_EQ(name.EFirstLast.Text, "260");

  TFrmAdvDate date(TDateCriterion{});
  // The default tolerance of 2 days spins up to 3. A typed value is where the next step starts,
  // and PageUp near the top stops at 10675199.
  date.FieldSpin(true);
  EXPECT_EQ(date.EMayDiffer.Text, "3");
  date.EMayDiffer.Text = "40";  // typed, not yet left: the spin starts from it
  date.FieldSpin(false);
  EXPECT_EQ(date.EMayDiffer.Text, "39");
  date.EMayDiffer.Text = "10675195";
  date.FieldKey(TStepKey::PageUp);
  EXPECT_EQ(date.EMayDiffer.Text, "10675199");

  TFrmAdvSize size(Size(1, 4096, 1));
  // From the shown 4, a spin up gives 14 and Down then gives 13. PageDown from 5 would go below
  // one unit, so it stops at 1, which at unit 1 is 1024 bytes.
  size.FieldSpin(true);
  EXPECT_EQ(size.ETolerance.Text, "14");
  size.FieldKey(TStepKey::Down);
  EXPECT_EQ(size.ETolerance.Text, "13");
  size.ETolerance.Text = "5";
  size.FieldKey(TStepKey::PageDown);  // would fall below one unit
  EXPECT_EQ(size.ETolerance.Text, "1");
  EXPECT_EQ(size.ETolerance.Bytes, 1024u);
  size.UnitChange(0);  // the shown number stays and means bytes now
  EXPECT_EQ(size.ETolerance.Text, "1");
  EXPECT_EQ(size.ETolerance.Bytes, 1u);

  TFrmAdvContent content(TContentCriterion{});
  // Content positions stop at 0 going down. PageUp from the default 3 gives 13, which is 13 << 10
  // bytes at unit 1. Changing the unit to 2 keeps the 13 and makes it 13 << 20 bytes. A count of 1
  // does not go lower.
  content.FieldSpin(content.EBytesN1, false);
  EXPECT_EQ(content.EBytesN1.Text, "0");
  content.FieldKey(content.EBytesN2, TStepKey::PageUp);
  EXPECT_EQ(content.EBytesN2.Text, "13");
  EXPECT_EQ(content.EBytesN2.Bytes, 13u << 10);
  content.EFirstLast.Text = "1";
  content.FieldKey(content.EFirstLast, TStepKey::Down);
  EXPECT_EQ(content.EFirstLast.Text, "1");
  content.UnitChange(content.CBNToNUnit, 2);
  EXPECT_EQ(content.EBytesN2.Bytes, 13u << 20);
  // Stepping never opens a box.
  EXPECT_TRUE(ui_.Boxes().empty());
}

// The field keeps a single ASCII character. Typed text with an added dot keeps the other
// character. Two letters, or a character of more than one byte, leave the old one in place. Empty
// text empties the field. While case is ignored the character is lowered, and switching
// ignore-case on lowers one already shown.
TEST_F(AdvDialogsTest, OccurrenceFieldTakesOneAsciiCharacterLoweredWhileIgnoringCase) {
  struct TCase {
    bool IgnoreCase;
    const char* Before;
    const char* Typed;
    const char* After;
  };
  const TCase cases[] = {
      {true, ".", "A", "a"},      {false, ".", "A", "A"},  {true, ".", ".B", "b"},  {true, ".", "B.", "b"},
      {true, ".", "", ""},        {true, ".", "\xC3\xA4", "."},  // ä is more than one byte
      {true, ".", "xy", "."},     {false, "", "Q", "Q"},
  };
  for (const TCase& c : cases) {
    TFrmAdvFilename d(Name(nmBeforeFirst, 0, 0, '.', c.IgnoreCase ? 1 : 0));
    d.EOcc.Text = c.Before;
    d.EOccChange(c.Typed);
    EXPECT_EQ(d.EOcc.Text, c.After) << c.Typed;
  }
  TFrmAdvFilename d(Name(nmBeforeFirst, 0, 0, 'K', 0));
  EXPECT_EQ(d.EOcc.Text, "K");
  d.CBIgnoreCaseClick(true);
  EXPECT_EQ(d.EOcc.Text, "k");
}

// The dialog opens at the anchor unless it would cross the work area. At X 1100, a width of 300
// would end at 1400, past 1280, so X becomes 1280 - 300 = 980. At Y 700, a height of 200 would end
// at 900, past 760, so Y becomes 560.
TEST(AdvDialogPlacementTest, OpensAtTheButtonAndStaysOnTheWorkArea) {
  struct TCase {
    TScreenPoint Anchor;
    int Width, Height;
    TScreenPoint Want;
  };
  const TScreenRect area{0, 0, 1280, 760};
  const TCase cases[] = {
      {{600, 100}, 300, 200, {600, 100}},
      {{1100, 100}, 300, 200, {980, 100}},
      {{600, 700}, 300, 200, {600, 560}},
      {{1270, 750}, 300, 200, {980, 560}},
  };
  for (const TCase& c : cases) {
    const TScreenPoint at = PlaceAdvDialog(c.Anchor, c.Width, c.Height, area);
    EXPECT_EQ(at.X, c.Want.X);
    EXPECT_EQ(at.Y, c.Want.Y);
  }
}

}  // namespace
}  // namespace tw
