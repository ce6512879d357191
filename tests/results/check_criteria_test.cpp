/*
 * Tests how check criteria pick rows of a result list: inclusive size and date ranges, name and
 * folder masks, the selected-only limit, and the command words that name each criterion. Each
 * fixture test clears every check and applies one criterion through CheckByCriteria. It then
 * confirms that the list's totals still agree with its flags and compares a string with one mark
 * per row. The fixture's five entries sit on both sides of each boundary, and its last entry lies
 * in a catalogue, so that entry can match without ever being checked.
 */
#include "results/check_criteria.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "results/result_list_helpers.h"

namespace tw {
namespace {

using testing::Chain;
using testing::Checks;
using testing::ExpectTotalsMatchFlags;

// ---------------------------------------------------------------------------------------
// Matching and checking

// One set: sizes around the 4 KB .. 10 KB range, three folders, one catalogue entry.
class CheckCriteriaFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Sizes 4095/4096 and 10240/10241 sit one byte on either side of the range tried below, and
    // dates 100 to 400 put only rows 1 and 2 inside 200..300. The fifth entry's folder begins with
    // a catalogue name and carries fiVirtual.
    list.AddSet(Chain({{"a.bak", "/foo/", 4095, 0, 0, 100},
                       {"B.BAK", "/foo/", 4096, 0, 0, 200},
                       {"c.txt", "/foo/sub/", 10240, 0, 0, 300},
                       {"d.bak", "/bar/", 10241, 0, 0, 400},
                       {"v.bak", "cat.twc>/foo/", 5000, fiVirtual, 0, 250}}));
  }
  std::string CheckWith(const TCheckCriteria& criteria) {
    // Unchecking first makes every call start from a clean list, so the returned string shows only
    // what this one criterion checked; the true passed to CheckByCriteria checks the matches.
    list.CheckAll(TCheckMode::Uncheck);
    CheckByCriteria(list, true, criteria);
    ExpectTotalsMatchFlags(list);
    return Checks(list);
  }
  TResultList list;
};

TEST_F(CheckCriteriaFixture, SizeRangeIsInclusive) {
  TCheckCriteria criteria;
  // 4096 and 10240 both match while 4095 and 10241 fall out, so both ends count as inside.
  criteria.SetSizeRange(4096, 10240);
  EXPECT_EQ(CheckWith(criteria), ".xx..");  // the catalogue entry matches but cannot be checked
}

TEST_F(CheckCriteriaFixture, DateRangeIsInclusive) {
  TCheckCriteria criteria;
  criteria.SetDateRange(200, 300);
  EXPECT_EQ(CheckWith(criteria), ".xx..");
}

TEST_F(CheckCriteriaFixture, MasksIgnoreLetterCaseAndMatchTheWholeFolder) {
  struct TCase {
    const char* nameMask;
    const char* pathMask;
    const char* checks;
  };
  // Each row gives an optional name mask, an optional folder mask and the expected marks. The
  // folder mask is matched against the whole folder with its trailing slash, which is why "/foo"
  // matches nothing and "/FOO/" only the files directly in it.
  const TCase cases[] = {
      {"*.BAK", nullptr, "xx.x."},
      {nullptr, "/foo", "....."},      // no folder ends without its "/"
      {nullptr, "/FOO/", "xx..."},     // files directly in the folder
      {nullptr, "/foo/*", "xxx.."},    // and in its subfolders
      {nullptr, "*/foo/*", "xxx.."},   // a catalogue's folders match too, but stay unchecked
      {"*.bak", "/foo/*", "xx..."},    // every given criterion must hold
  };
  for (const TCase& c : cases) {
    TCheckCriteria criteria;
    if (c.nameMask != nullptr) {
      ASSERT_TRUE(criteria.SetNameMask(c.nameMask));
    }
    if (c.pathMask != nullptr) {
      ASSERT_TRUE(criteria.SetPathMask(c.pathMask));
    }
    // The streamed masks name the failing case, since one loop runs them all.
    EXPECT_EQ(CheckWith(criteria), c.checks) << (c.nameMask ? c.nameMask : "") << " " << (c.pathMask ? c.pathMask : "");
  }
}

TEST_F(CheckCriteriaFixture, SelectedOnlyLimitsAndNoCriterionMatchesAll) {
  TCheckCriteria criteria;
  // With no criterion set every row matches, yet the catalogue row still stays unchecked.
  EXPECT_EQ(CheckWith(criteria), "xxxx.");
  list.NoteSelection(1, true);
  list.NoteSelection(3, true);
  criteria.SelectedOnly = true;
  // Rows 1 and 3 were selected, so only they can be checked.
  EXPECT_EQ(CheckWith(criteria), ".x.x.");
  criteria.SetSizeRange(0, 5000);
  // Criteria combine with the selection: row 3 has size 10241, above 5000, so only row 1 is left.
  EXPECT_EQ(CheckWith(criteria), ".x...");
}

TEST_F(CheckCriteriaFixture, UncheckingReachesCatalogueEntries) {
  // The flag is set by hand, so RecountChecked must follow to bring the list's totals back in line
  // before anything is unchecked.
  list.Item(4)->Flags |= reChecked;  // as a loaded list might hold it
  list.RecountChecked();
  TCheckCriteria criteria;
  ASSERT_TRUE(criteria.SetNameMask("v.*"));
  // Passing false unchecks the matches, and unlike checking, unchecking also reaches the catalogue
  // entry.
  CheckByCriteria(list, false, criteria);
  EXPECT_FALSE(list.Item(4)->Has(reChecked));
  ExpectTotalsMatchFlags(list);
}

TEST_F(CheckCriteriaFixture, CriterionWithoutItsMaskMatchesNothing) {
  TCheckCriteria criteria;
  // The criterion bit is set directly, without SetNameMask, so no mask is stored, and such a
  // criterion matches no row at all.
  criteria.Criteria = ccNameMask;
  EXPECT_EQ(CheckWith(criteria), ".....");
}

TEST(CheckCriteria, BadMasksAreRefusedAndRangesPutInOrder) {
  TCheckCriteria criteria;
  // An empty mask and malformed bracket sets are refused, leaving both Criteria and the stored
  // mask as they were.
  EXPECT_FALSE(criteria.SetNameMask(""));
  EXPECT_FALSE(criteria.SetNameMask("[a-"));
  EXPECT_FALSE(criteria.SetPathMask("/x/[z-a]/"));
  EXPECT_EQ(criteria.Criteria, 0);
  EXPECT_FALSE(criteria.NameMask.has_value());

  // Bounds given in reverse order are swapped and accepted.
  EXPECT_TRUE(criteria.SetSizeRange(10240, 4096));
  EXPECT_EQ(criteria.MinSize, 4096u);
  EXPECT_EQ(criteria.MaxSize, 10240u);
  EXPECT_FALSE(criteria.SetDateRange(5, 5));
  EXPECT_EQ(criteria.Criteria, ccSizeRange | ccDateRange);
}

TEST(CheckCriteria, CommandWords) {
  // Only the command words shown map to criteria; any other word, an English one or the empty
  // string, gives 0.
  EXPECT_EQ(CriterionFromWord("文件名"), ccNameMask);
  EXPECT_EQ(CriterionFromWord("路径"), ccPathMask);
  EXPECT_EQ(CriterionFromWord("大小"), ccSizeRange);
  EXPECT_EQ(CriterionFromWord("日期"), ccDateRange);
  EXPECT_EQ(CriterionFromWord("size"), 0);
  EXPECT_EQ(CriterionFromWord(""), 0);
}

TEST(CheckCriteria, FolderCriteriaKeepMaskCharactersAndSurviveBadOnes) {
  TResultList list;
  list.AddSet(Chain({{"a", "/x[1]/"}, {"b", "/x1/"}, {"c", "/x[1/"}, {"d", "/x[1/sub/"}}));
  // FolderCriteria hands the folder on as a mask, so its brackets keep their mask meaning: "[1]"
  // is a set holding the character 1, which selects "/x1/" and not the literal "/x[1]/".
  TCheckCriteria brackets = FolderCriteria("/x[1]/", false);
  CheckByCriteria(list, true, brackets);
  EXPECT_EQ(Checks(list), ".x..");  // "[1]" is a set: it matches "/x1/"

  list.CheckAll(TCheckMode::Uncheck);
  // An unclosed bracket does not stop FolderCriteria from giving a criterion; the checks below
  // show it matching only "/x[1/" itself, not its subfolder. The true argument turns on
  // SelectedOnly.
  TCheckCriteria unclosed = FolderCriteria("/x[1/", true);
  EXPECT_TRUE(unclosed.SelectedOnly);
  list.NoteSelection(-1, true);
  CheckByCriteria(list, true, unclosed);
  EXPECT_EQ(Checks(list), "..x.");
}

}  // namespace
}  // namespace tw
