// Whole scans through the main window on small trees: criteria, their variants and the log.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "platform/file_time.h"
#include "ui/form_fixture.h"

namespace tw {
namespace {

using TSets = std::vector<std::vector<std::string>>;

// Every test here starts from the same two folders, a and b, both added to the fresh list
// recursively, and from no compare criterion at all, so each test turns on only the criteria it
// checks.
class ScanCriteriaTest : public FormTest {
 protected:
  void SetUp() override {
    MakeFile("a/one.txt", "hello world");
    MakeFile("a/two.txt", "hello world");
    MakeFile("b/three.txt", "hello world");
    // Same eleven bytes as the three copies above but with a capital W, so size alone puts it with
    // them while content keeps it apart.
    MakeFile("b/same_size.txt", "hello World");
    MakeFile("b/lonely.dat", "abc");
    ASSERT_TRUE(form().AddFolder(form().CLBoxFo, Path("a"), kAtEnd, TIfListed::Refuse, dsRecursive));
    ASSERT_TRUE(form().AddFolder(form().CLBoxFo, Path("b"), kAtEnd, TIfListed::Refuse, dsRecursive));
    Only(false, false, false, false);
  }

  // Sets all four compare boxes in one call, so no box left on by set-up or by an earlier step
  // adds a criterion.
  void Only(bool name, bool size, bool date, bool content) {
    form().Comp.SetChecked(TCompBox::CBFilename, name);
    form().Comp.SetChecked(TCompBox::CBSize, size);
    form().Comp.SetChecked(TCompBox::CBDate, date);
    form().Comp.SetChecked(TCompBox::CBContent, content);
  }

  // Sets with their members sorted, for criteria whose order inside a set is not the point.
  static TSets Sorted(TSets sets) {
    // Members are sorted before the sets themselves, because sets compare element by element and
    // two equal sets with different member orders would otherwise sort apart.
    for (auto& set : sets) std::sort(set.begin(), set.end());
    std::sort(sets.begin(), sets.end());
    return sets;
  }

  static void SetTime(const std::string& path, int64_t unixSeconds) {
    // Access and modification time both get the same whole second; flag 0 follows a symbolic link
    // at path.
    const struct timespec times[2] = {{unixSeconds, 0}, {unixSeconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
};

TEST_F(ScanCriteriaTest, SizeAndContentByFingerprint) {
  Only(false, true, false, true);
  ASSERT_TRUE(RunScan());
  EXPECT_EQ(Sorted(Sets()), (TSets{{"a/one.txt", "a/two.txt", "b/three.txt"}}));
  // Fingerprinting adds scContentCrc to the size and content bits the result reports.
  EXPECT_EQ(form().ResultControls.ScanCriteria(), scSize | scContent | scContentCrc);
  EXPECT_TRUE(Logged(Fmt(logDupesFound, {3.0, 1.0})));
  EXPECT_EQ(ui_.ScanLogShown(), 1);
  EXPECT_EQ(form().State(), TFormState::Idle);
}

struct TContentCase {
  uint8_t Methods;
  uint8_t Criteria;
};

TEST_F(ScanCriteriaTest, EachContentMethodFindsTheSameSets) {
  Only(false, true, false, true);
  // Byte-by-byte alone reports no scContentCrc; as soon as fingerprinting is among the methods,
  // the bit is back.
  for (const TContentCase& c : {TContentCase{cmFingerprint, scSize | scContent | scContentCrc},
                                TContentCase{cmByteByByte, scSize | scContent},
                                TContentCase{cmFingerprint | cmByteByByte, scSize | scContent | scContentCrc}}) {
    // Only Methods changes; the rest of the content criterion is taken over from the form as it
    // stands.
    TContentCriterion contentRecord = form().Comp.ContentCriterion();
    contentRecord.Methods = c.Methods;
    form().Comp.SetCriterion(contentRecord);
    ASSERT_TRUE(RunScan());
    EXPECT_EQ(Sorted(Sets()), (TSets{{"a/one.txt", "a/two.txt", "b/three.txt"}})) << int(c.Methods);
    EXPECT_EQ(form().ResultControls.ScanCriteria(), c.Criteria);
  }
}

TEST_F(ScanCriteriaTest, PartialContentComparesOnlyTheRange) {
  Only(false, true, false, true);
  TContentCriterion contentRecord = form().Comp.ContentCriterion();
  contentRecord.Range = crFirstBytes;
  contentRecord.N1 = 5;
  form().Comp.SetCriterion(contentRecord);
  ASSERT_TRUE(RunScan());
  // With N1 of 5 only "hello" is compared, and the capital W of same_size.txt lies beyond it, so
  // all four eleven-byte files form one set.
  EXPECT_EQ(Sorted(Sets()), (TSets{{"a/one.txt", "a/two.txt", "b/same_size.txt", "b/three.txt"}}));
  EXPECT_NE(form().ResultControls.ScanCriteria() & scContentPartial, 0);
}

struct TNameCase {
  TNameCriterion Criterion;
  TSets Expected;
};

TEST_F(ScanCriteriaTest, NameModes) {
  MakeFile("a/dup.bin", "1");
  MakeFile("b/dup.bin", "22");
  MakeFile("b/DUP.BIN", "333");
  Only(true, false, false, false);
  // Traced on the names: ignoring case puts DUP.BIN with the two dup.bin; case-sensitive leaves it
  // out; the last four characters split the files into .bin and .txt, leaving lonely.dat alone;
  // the first character groups the three d-names and two.txt with three.txt, while one.txt,
  // same_size.txt and lonely.dat each stand alone.
  const TNameCase cases[] = {
      {{nmComplete, 0, 0, 0, 1}, {{"a/dup.bin", "b/DUP.BIN", "b/dup.bin"}}},
      {{nmComplete, 0, 0, 0, 0}, {{"a/dup.bin", "b/dup.bin"}}},
      {{nmLastChars, 4, 0, 0, 1},
       {{"a/dup.bin", "b/DUP.BIN", "b/dup.bin"}, {"a/one.txt", "a/two.txt", "b/same_size.txt", "b/three.txt"}}},
      {{nmFirstChars, 1, 0, 0, 1}, {{"a/dup.bin", "b/DUP.BIN", "b/dup.bin"}, {"a/two.txt", "b/three.txt"}}},
  };
  for (const auto& c : cases) {
    form().Comp.SetCriterion(c.Criterion);
    ASSERT_TRUE(RunScan());
    EXPECT_EQ(Sorted(Sets()), c.Expected) << int(c.Criterion.Mode) << "/" << int(c.Criterion.IgnoreCase);
    EXPECT_EQ(form().ResultControls.ScanCriteria(), scName);
  }
}

TEST_F(ScanCriteriaTest, DatePartsAndTolerance) {
  // 2020-05-01 10:00, 2020-05-01 18:00, 2020-05-02 09:00 (UTC), far apart otherwise.
  SetTime(Path("a/one.txt"), 1588327200);
  SetTime(Path("a/two.txt"), 1588356000);
  SetTime(Path("b/three.txt"), 1588410000);
  SetTime(Path("b/same_size.txt"), 1609502400);
  SetTime(Path("b/lonely.dat"), 1640995200);
  Only(false, false, true, false);
  ASSERT_TRUE(RunScan());
  // With complete, exact dates all five times differ, so no set is found and the no-duplicates
  // line is logged.
  EXPECT_TRUE(Sets().empty());
  EXPECT_TRUE(Logged(MsgText(logNoDupesFound)));

  form().Comp.SetCriterion(TDateCriterion{0, dpYear | dpMonth, 0, 0});
  ASSERT_TRUE(RunScan());
  // Year and month alone group the three May 2020 files.
  EXPECT_EQ(Sorted(Sets()), (TSets{{"a/one.txt", "a/two.txt", "b/three.txt"}}));

  form().Comp.SetCriterion(TDateCriterion{1, 0, 1, 2});  // complete dates, two days apart at most
  ASSERT_TRUE(RunScan());
  // one.txt and three.txt lie 82800 seconds apart, 23 hours, inside the two days, while the other
  // two files are months away.
  EXPECT_EQ(Sorted(Sets()), (TSets{{"a/one.txt", "a/two.txt", "b/three.txt"}}));
}

TEST_F(ScanCriteriaTest, NoCriterionListsEveryFileAsASetOfItsOwn) {
  // The scan first asks whether to go on without a criterion; answered yes, each of the five files
  // is listed as its own set and neither found line is logged.
  ui_.SetBoxAnswer(idYes);
  ASSERT_TRUE(RunScan());
  EXPECT_EQ(BoxTexts().front(), MsgText(askNoCriterionSelected));
  const TSets sets = Sets();
  EXPECT_EQ(sets.size(), 5u);
  for (const auto& set : sets) EXPECT_EQ(set.size(), 1u);
  EXPECT_EQ(form().ResultControls.ScanCriteria(), 0);
  for (const auto& line : NewLogLines()) {
    EXPECT_EQ(line.find(MsgText(logNoDupesFound)), std::string::npos);
    EXPECT_EQ(line.find(Fmt(logDupesFound, {5.0, 5.0})), std::string::npos);
  }
}

TEST_F(ScanCriteriaTest, LogLinesOfAScanInOrder) {
  Only(false, true, false, false);
  ASSERT_TRUE(RunScan());
  const std::vector<std::string> lines = NewLogLines();
  const auto find = [&](const std::string& text) {
    return std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
             return l.find(text) != std::string::npos;
           }) - lines.begin();
  };
  // Only the text before the first % is looked for, so the values filled into the message do not
  // matter.
  const auto start = find(MsgText(logStartScan).substr(0, MsgText(logStartScan).find('%')));
  const auto finished = find(MsgText(logScanFinished).substr(0, MsgText(logScanFinished).find('%')));
  // Size only: the four eleven-byte files make one set.
  const auto found = find(Fmt(logDupesFound, {4.0, 1.0}));
  EXPECT_LT(start, finished);
  EXPECT_LT(finished, found);
  // find gives lines.size() for a missing line, so this holds only if the found line was logged.
  EXPECT_LT(found, static_cast<std::ptrdiff_t>(lines.size()));
}

}  // namespace
}  // namespace tw
