#include "results/result_sorter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "results/fake_result_view.h"
#include "results/result_list_helpers.h"

namespace tw {
namespace {

using testing::Chain;
using testing::Names;

// Shading in display order: 'D' dark, 'l' light.
std::string Shades(const TResultList& list) {
  std::string out;
  for (const TResultEntry* e : list.Items()) out += e->Has(reDark) ? 'D' : 'l';
  return out;
}

// The quicksort written the plain recursive way, as a reference for the order of equal keys.
void ReferenceQuickSort(std::vector<TResultEntry*>& items, int lo, int hi, uint8_t key) {
  int i = lo;
  int j = hi;
  const TResultEntry* pivot = items[static_cast<size_t>((lo + hi) / 2)];
  while (j > i) {
    while (CompareEntries(*items[static_cast<size_t>(i)], *pivot, key) < 0) ++i;
    while (CompareEntries(*items[static_cast<size_t>(j)], *pivot, key) > 0) --j;
    if (i <= j) {
      std::swap(items[static_cast<size_t>(i)], items[static_cast<size_t>(j)]);
      ++i;
      --j;
    }
  }
  if (j > lo) ReferenceQuickSort(items, lo, j, key);
  if (i < hi) ReferenceQuickSort(items, i, hi, key);
}

// One set per entry keeps every entry in a group of its own; the tests below sort the whole list.
class SortOrderFixture : public ::testing::Test {
 protected:
  void Add(std::initializer_list<testing::TRec> recs) {
    for (const auto& r : recs) list.AddSet(Chain({r}));
  }
  TResultList list;
};

struct TOrderCase {
  const char* title;
  uint8_t key;
  const char* expected;
};

class SortOrderOfEqualKeys : public SortOrderFixture, public ::testing::WithParamInterface<TOrderCase> {};

// Five entries A..E; the name's letter identifies the entry, the rest of the fields carry
// the keys. Equal keys come out in the order this particular quicksort leaves them.
TEST_P(SortOrderOfEqualKeys, WholeListRegrouped) {
  Add({{"A", "/p/q/", 2, 0, 7, 30},
       {"b", "/P/", 1, 0, 7, 10},
       {"C", "/p/q/", 2, 0, 5, 30},
       {"d", "/x/", 1, 0, 9, 20},
       {"E", "/P/", 2, 0, 5, 10}});
  Sort(list, GetParam().key, true);
  EXPECT_EQ(Names(list), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SortOrderOfEqualKeys,
    ::testing::Values(TOrderCase{"NameAscending", rkName, "AbCdE"},
                      TOrderCase{"NameDescending", rkName | rkDescending, "EdCbA"},
                      // "/P/" and "/p/q/"... compare without case: /p/ < /p/q/ < /x/
                      TOrderCase{"PathAscending", rkPath, "bECAd"},
                      TOrderCase{"PathDescending", rkPath | rkDescending, "dCAEb"},
                      TOrderCase{"SizeAscending", rkSize, "bdEAC"},
                      TOrderCase{"SizeDescending", rkSize | rkDescending, "CEAbd"},
                      TOrderCase{"DateAscending", rkDate, "bEdAC"},
                      TOrderCase{"DateDescending", rkDate | rkDescending, "CAdEb"},
                      TOrderCase{"CrcAscending", rkCrc, "CEAbd"},
                      TOrderCase{"CrcDescending", rkCrc | rkDescending, "dbACE"},
                      TOrderCase{"SetAscending", rkDupeSet | 0, "AbCdE"},
                      TOrderCase{"SetDescending", rkDupeSet | rkDescending, "EdCbA"},
                      TOrderCase{"PathLength", rkPathLength, "bEdAC"},
                      TOrderCase{"PathLengthDescending", rkPathLength | rkDescending, "CAdbE"}),
    [](const auto& info) { return std::string(info.param.title); });

// Worked by hand from the algorithm: sizes A2 B1 C2 D1 E2. The ascending run shares a
// boundary entry between its two halves (i == j after partitioning 0..2).
TEST(QuickSortEntries, EqualKeysLandWhereTheAlgorithmPutsThem) {
  for (const auto& [key, expected] : {std::pair<uint8_t, const char*>{rkSize, "BDEAC"},
                                      std::pair<uint8_t, const char*>{rkSize | rkDescending, "CEABD"}}) {
    TResultList list;
    list.AddSet(Chain({{"A", "/", 2}, {"B", "/", 1}, {"C", "/", 2}, {"D", "/", 1}, {"E", "/", 2}}));
    QuickSortEntries(list.MutableItems(), 0, 4, key);
    EXPECT_EQ(Names(list), expected) << int(key);
  }
}

// Short texts from a small alphabet, so that many differ only in letter case or are
// prefixes of each other; with non-ASCII letters and bytes that are no UTF-8.
std::string RandomText(std::mt19937& random) {
  static const char* const kPieces[] = {"a", "A", "b", "B", "\xC3\x84", "\xC3\xA4", "\xCE\xA3",
                                        "\xCF\x83", "\xE7\x85\xA7", "\xFF", "\x80", "/", "."};
  std::string text;
  const size_t length = random() % 5;
  for (size_t k = 0; k < length; ++k) text += kPieces[random() % std::size(kPieces)];
  return text;
}

TEST(QuickSortEntries, MatchesTheRecursiveFormOnManyEqualKeys) {
  std::mt19937 random(12345);
  TResultList list;
  for (int i = 0; i < 3000; ++i) {
    const uint64_t size = random() % 7;  // many ties
    const uint64_t date = random() % 5 == 0 ? ~uint64_t{0} - random() % 3 : random() % 4;
    const std::string name = RandomText(random);
    const std::string path = "/" + RandomText(random) + "/";
    list.AddSet(Chain({{name, path, size, 0, 0xFFFFFFFEu + static_cast<uint32_t>(random() % 3), date}}));
  }
  const uint8_t keys[] = {rkSize,         rkSize | rkDescending, rkDate,       rkCrc,
                          rkDupeSet | rkDescending, 0x43,  rkName,       rkName | rkDescending,
                          rkPath,         rkPath | rkDescending, rkNameLength, rkPathLength | rkDescending};
  for (const uint8_t key : keys) {
    // The whole list, and small ranges that take the other way through the sort.
    for (const auto& [lo, hi] : {std::pair{0, list.Count() - 1}, std::pair{100, 140}, std::pair{7, 9}}) {
      std::vector<TResultEntry*> expected(list.Items().begin(), list.Items().end());
      ReferenceQuickSort(expected, lo, hi, key);
      QuickSortEntries(list.MutableItems(), lo, hi, key);
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), list.Items().begin())) << int(key) << " " << lo;
    }
  }
}

TEST(QuickSortEntries, IgnoresRangesOutsideTheList) {
  TResultList list;
  list.AddSet(Chain({{"b", "/", 2}, {"a", "/", 1}}));
  QuickSortEntries(list.MutableItems(), 0, 2, rkSize);
  QuickSortEntries(list.MutableItems(), -1, 1, rkSize);
  QuickSortEntries(list.MutableItems(), 1, 0, rkSize);
  EXPECT_EQ(Names(list), "ba");
}

// Three sets in display order: {x1 y3 z2} {p5 q4} {r6}.
class SortFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    view.Watch(list);
    list.AddSet(Chain({{"x", "/b/", 1}, {"y", "/a/", 3}, {"z", "/b/", 2}}));
    list.AddSet(Chain({{"p", "/a/", 5}, {"q", "/c/", 4}}));
    list.AddSet(Chain({{"r", "/b/", 6}}));
    list.PublishAddedRows();
    view.calls.clear();
  }
  void TearDown() override {
    EXPECT_EQ(view.faults, std::vector<std::string>{});
    EXPECT_EQ(view.Stale(), "");
  }
  TFakeResultView view;
  TResultList list{&view};
};

TEST_F(SortFixture, RepeatedRequestsForOneKeyAlternateDirection) {
  struct TStep {
    uint8_t key;
    bool regroup;
    const char* names;
    uint8_t sortKeyAfter;
  };
  // Regrouping leaves the ascending group key in SortKey, so every further click on the
  // same radio button sorts descending; header clicks alternate.
  const TStep steps[] = {
      {rkSize, true, "xzyqpr", rkSize},
      {rkSize, true, "rpqyzx", rkSize},
      {rkSize, true, "rpqyzx", rkSize},
      {rkSize | rkDescending, true, "rpqyzx", rkSize},
      {rkSize, false, "rpqyzx", rkSize | rkDescending},  // groups of one: nothing moves
      {rkDupeSet, true, "xyzpqr", rkDupeSet},
      {rkSize, false, "xzyqpr", rkSize},
      {rkSize, false, "yzxpqr", rkSize | rkDescending},
      {rkSize, false, "xzyqpr", rkSize},
  };
  for (const TStep& step : steps) {
    Sort(list, step.key, step.regroup);
    EXPECT_EQ(Names(list), step.names) << int(step.key);
    EXPECT_EQ(list.SortKey(), step.sortKeyAfter) << int(step.key);
  }
}

TEST_F(SortFixture, RegroupingBySetsRestoresTheOrderOfFinding) {
  Sort(list, rkName | rkDescending, true);
  ASSERT_EQ(Names(list), "zyxrqp");
  Sort(list, rkDupeSet, true);
  EXPECT_EQ(Names(list), "xyzpqr");
  EXPECT_EQ(Shades(list), "DDDllD");
  EXPECT_EQ(list.GroupKey(), rkDupeSet);
}

TEST_F(SortFixture, EmptiedSetsLeaveNoTraceInTheShading) {
  list.RemoveAt(3);  // p
  list.RemoveAt(3);  // q: set 1 is empty now
  Sort(list, rkSize | rkDescending, true);
  Sort(list, rkDupeSet, true);
  EXPECT_EQ(Names(list), "xyzr");
  EXPECT_EQ(Shades(list), "DDDl");
}

TEST_F(SortFixture, GroupingByPathShadesRunsOfEqualFolders) {
  Sort(list, rkPath, true);
  EXPECT_EQ(Names(list), "yprxzq");  // /a/ /a/ /b/ /b/ /b/ /c/
  EXPECT_EQ(Shades(list), "DDlllD");
  EXPECT_EQ(list.GroupKey(), rkPath);
  EXPECT_EQ(list.SortKey(), rkPath);
}

TEST(Sort, NamesDifferingOnlyInLetterCaseFormOneGroup) {
  TResultList list;
  list.AddSet(Chain({{"Äpfel.TXT", "/", 1}, {"b", "/", 1}}));
  list.AddSet(Chain({{"äpfel.txt", "/", 2}, {"ÄPFEL.txt", "/", 3}}));
  Sort(list, rkName, true);
  EXPECT_EQ(Names(list).substr(0, 1), "b");
  EXPECT_EQ(Shades(list), "Dlll");
}

TEST_F(SortFixture, SortingWithinGroupsKeepsGroupsAndShades) {
  const std::string shades = Shades(list);
  Sort(list, rkSize | rkDescending, false);
  EXPECT_EQ(Names(list), "yzxpqr");
  EXPECT_EQ(Shades(list), shades);
  EXPECT_EQ(list.GroupKey(), rkDupeSet);
  Sort(list, rkPath, false);
  EXPECT_EQ(Names(list), "yxzpqr");  // y /a/ first; z and x share /b/ and trade places
}

// A view that reports every selection change back, as the real one does.
class TEchoingView : public TFakeResultView {
 public:
  void SetRowSelected(int row, bool selected) override {
    TFakeResultView::SetRowSelected(row, selected);
    if (list != nullptr) list->NoteSelection(row, selected);
  }
  TResultList* list = nullptr;
};

TEST(Sort, SelectionFollowsTheEntriesAndOnlyChangedRowsAreTold) {
  TEchoingView view;
  TResultList list(&view);
  view.list = &list;
  view.Watch(list);
  list.AddSet(Chain({{"c", "/", 3}, {"a", "/", 1}, {"b", "/", 2}, {"d", "/", 4}}));
  list.PublishAddedRows();
  list.NoteSelection(0, true);  // c
  list.NoteSelection(3, true);  // d
  view.calls.clear();
  Sort(list, rkName, false);
  ASSERT_EQ(Names(list), "abcd");
  // The view takes the new order first, then the selection of the rows that changed.
  EXPECT_EQ(view.calls, (std::vector<std::string>{"about to reorder", "reordered", "select 0 off", "select 2 on"}));
  EXPECT_EQ(view.faults, std::vector<std::string>{});
  EXPECT_EQ(view.Stale(), "");
  std::string selected;
  for (const TResultEntry* e : list.Items()) selected += e->Has(reSelected) ? e->Name : "";
  EXPECT_EQ(selected, "cd");
  EXPECT_FALSE(list.Sorting());
}

class TBusyRecorder : public TUserInterface {
 public:
  int MessageBox(const std::string&, const std::string&, uint32_t, uint16_t) override { return idOK; }
  int CountdownDialog(const std::string&, const std::string&, int, int, const std::vector<std::string>&,
                      int) override {
    return 0;
  }
  std::optional<std::string> ChooseFolder(const std::string&, const std::string&) override { return {}; }
  std::optional<std::string> OpenFileDialog(const TFileDialogOptions&) override { return {}; }
  std::optional<std::string> SaveFileDialog(const TFileDialogOptions&) override { return {}; }
  void ShowScanLog() override {}
  void ShowExceptionReport(const TExceptionReport&) override {}
  void PointAtEntry(int) override {}
  void SetBusyCursor(bool busy) override { cursor += busy ? "+" : "-"; }
  void ProcessMessages() override {}
  void SetClipboardText(const std::string&) override {}
  void ShowStatus(const std::string&) override {}
  std::string cursor;
};

TEST_F(SortFixture, RequestKeepsTheFocusedEntryAtItsHeight) {
  TBusyRecorder ui;
  view.focused = 1;  // y
  ASSERT_TRUE(RequestSort(list, rkSize | rkDescending, true, 0, &ui));
  EXPECT_EQ(Names(list), "rpqyzx");
  EXPECT_EQ(view.focused, 3);
  EXPECT_EQ(view.calls, (std::vector<std::string>{"about to reorder", "reordered", "scroll 2"}));
  EXPECT_EQ(ui.cursor, "+-");
}

TEST_F(SortFixture, RequestLeavesTheFocusOnTheFirstRow) {
  view.focused = 0;
  ASSERT_TRUE(RequestSort(list, rkSize | rkDescending, true, 0, nullptr));
  EXPECT_EQ(view.focused, 0);
  EXPECT_EQ(view.calls, (std::vector<std::string>{"about to reorder", "reordered"}));
}

TEST_F(SortFixture, RequestForCrcWithoutCrcValuesIsIgnoredInEitherDirection) {
  for (const uint8_t key : {uint8_t{rkCrc}, uint8_t{rkCrc | rkDescending}}) {
    EXPECT_FALSE(RequestSort(list, key, true, 0x0F, nullptr));
    EXPECT_EQ(Names(list), "xyzpqr");
    EXPECT_EQ(list.SortKey(), rkUnsorted);
  }
  EXPECT_TRUE(RequestSort(list, rkCrc, true, 0x10, nullptr));
  EXPECT_EQ(list.GroupKey(), rkCrc);
}

TEST(RequestSort, FewerThanTwoEntriesChangeNothing) {
  TResultList list;
  EXPECT_FALSE(RequestSort(list, rkName, true, 0, nullptr));
  list.AddSet(Chain({{"a"}}));
  EXPECT_FALSE(RequestSort(list, rkName, true, 0, nullptr));
  EXPECT_EQ(list.SortKey(), rkUnsorted);
  EXPECT_EQ(list.GroupKey(), rkDupeSet);
}

TEST(SortKeys, WindowControlsAndRadioFamilies) {
  EXPECT_EQ(RadioSortKey(rkSize, false, false), rkSize);
  EXPECT_EQ(RadioSortKey(rkSize, true, true), rkSize | rkDescending);
  EXPECT_EQ(RadioSortKey(rkName, true, false), rkNameLength);
  EXPECT_EQ(RadioSortKey(rkPath, true, true), rkPathLength | rkDescending);
  EXPECT_EQ(HeaderSortKey(0, true), rkNameLength);
  EXPECT_EQ(HeaderSortKey(1, true), rkPathLength);
  EXPECT_EQ(HeaderSortKey(4, true), rkCrc);
  EXPECT_EQ(GroupRadioKey(rkNameLength | rkDescending), rkName);
  EXPECT_EQ(GroupRadioKey(rkPathLength), rkPath);
  EXPECT_EQ(GroupRadioKey(rkDate | rkDescending), rkDate);
}

}  // namespace
}  // namespace tw
