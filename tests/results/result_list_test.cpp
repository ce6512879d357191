/*
 * Tests the result list through its public calls: sets of file records arrive through AddSet as
 * chains and become display rows with a set index and a shade, which are then checked, removed,
 * grouped, compared, loaded and locked. A fixture builds four sets while a fake view watches the
 * list, so tests can compare the view's recorded notices (about to remove, removed, reset, begin,
 * end) against each change; TearDown asserts the view saw no faults and shows no stale rows. Check
 * results are read as 'x' and '.' strings in display order, and totals are compared against the
 * flags and against a fresh recount.
 */
#include "results/result_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "engine/packed_date.h"
#include "platform/file_time.h"
#include "results/fake_result_view.h"
#include "results/result_list_helpers.h"

namespace tw {
namespace {

using testing::Chain;
using testing::ChainNames;
using testing::Checks;
using testing::ExpectTotalsMatchFlags;
using testing::Names;

// Four sets in display order A B C | D | E V | G H; V is a catalogue entry.
class ResultListFixture : public ::testing::Test {
 protected:
  // Watch comes before the sets arrive, and the calls are saved before PublishAddedRows, so a test
  // can show that AddSet alone sends the view nothing; clearing afterwards leaves each test only
  // its own notices.
  void SetUp() override {
    view.Watch(list);
    list.AddSet(Chain({{"A", "/a/", 1}, {"B", "/a/", 2}, {"C", "/b/", 4}}));
    list.AddSet(Chain({{"D", "/a/", 8}}));
    // V sits behind a catalogue path and carries fiVirtual, which makes it refuse checks; sizes
    // are powers of two from 1 to 128, so any checked byte total names exactly the entries
    // counted.
    list.AddSet(Chain({{"E", "/c/", 16}, {"V", "cat.twc>/x/", 32, fiVirtual}}));
    list.AddSet(Chain({{"G", "/c/", 64}, {"H", "/d/", 128}}));
    callsWhileAdding = view.calls;
    list.PublishAddedRows();
    view.calls.clear();
  }
  void TearDown() override {
    EXPECT_EQ(view.faults, std::vector<std::string>{});
    EXPECT_EQ(view.Stale(), "");
  }

  TFakeResultView view;
  // Declared after view, so the view is constructed before the list that receives its address.
  TResultList list{&view};
  std::vector<std::string> callsWhileAdding;
};

TEST_F(ResultListFixture, SetsArriveInOrderWithAlternatingShadeAndReversedChains) {
  EXPECT_EQ(Names(list), "ABCDEVGH");
  EXPECT_EQ(list.Count(), 8);
  EXPECT_EQ(list.SetCount(), 4);
  // Shade follows the set index: even sets are dark, odd ones light, so neighbouring sets always
  // differ.
  const int expectedSet[] = {0, 0, 0, 1, 2, 2, 3, 3};
  for (int i = 0; i < list.Count(); ++i) {
    EXPECT_EQ(list.Item(i)->SetIndex, expectedSet[i]) << i;
    EXPECT_EQ(list.Item(i)->Has(reDark), expectedSet[i] % 2 == 0) << i;
  }
  // Chains are walked from the head through NextInSet, and the head is the entry added last, so A,
  // B, C read back as CBA.
  EXPECT_EQ(ChainNames(list, 0), "CBA");
  EXPECT_EQ(ChainNames(list, 1), "D");
  EXPECT_EQ(ChainNames(list, 2), "VE");
  // The list leaves the view alone while sets arrive; the window publishes them.
  EXPECT_TRUE(callsWhileAdding.empty());
  // The view holds all eight rows only because SetUp called PublishAddedRows.
  EXPECT_EQ(list.ViewRowCount(), 8);
}

TEST_F(ResultListFixture, EntriesOfOneFolderShareOneText) {
  // Comparing addresses, not text: A and D, both in /a/, point at one stored string, while C in
  // /b/ has its own.
  EXPECT_EQ(&list.Item(0)->Path.str(), &list.Item(3)->Path.str());
  EXPECT_NE(&list.Item(0)->Path.str(), &list.Item(2)->Path.str());
  // Five distinct folders: /a/, /b/, /c/, cat.twc>/x/ and /d/.
  EXPECT_EQ(list.PathCount(), 5u);
  // FullName is the path followed by the name, "cat.twc>/x/" plus "V".
  EXPECT_EQ(list.Item(5)->FullName(), "cat.twc>/x/V");
}

TEST(ResultList, CopiesRecordFieldsAndMapsFlags) {
  TResultList list;
  TFileInfosPtr record = NewFileInfos();
  record->Name = "photo.jpg";
  record->Path = "box.zip>/inner/";
  // A size above 32 bits checks that the full 64-bit value is copied.
  record->Size = 0x123456789ULL;
  record->Date = 0x01D0000000000001ULL;
  record->Attributes = 0x21;
  record->Crc = 0xCAFEBABE;
  record->MiddleSample = 0x01020304;
  record->Flags = fiCrcKnown | fiSampleKnown | fiIoError | fiLibrary | fiVirtual | fiInZip;
  list.AddSet(record.release());

  const TResultEntry& e = *list.Item(0);
  EXPECT_EQ(e.Name, "photo.jpg");
  EXPECT_EQ(e.Path, "box.zip>/inner/");
  EXPECT_EQ(e.Size, 0x123456789ULL);
  EXPECT_EQ(e.Date, 0x01D0000000000001ULL);
  EXPECT_EQ(e.Attributes, 0x21u);
  EXPECT_EQ(e.Crc, 0xCAFEBABEu);
  EXPECT_EQ(e.MiddleSample, 0x01020304u);
  // Library and I/O-error marks stay behind; set 0 is dark.
  EXPECT_EQ(e.Flags, reDark | reVirtual | reInZip | reCrcKnown | reSampleKnown);
}

TEST(ResultList, PackedDateBecomesLocalFileTimeAgain) {
  TSystemTime st;
  st.Year = 2004;
  st.Month = 3;
  st.Day = 18;
  st.Hour = 21;
  st.Minute = 39;
  st.Second = 42;
  st.Milliseconds = 500;
  uint64_t expected = 0;
  // The expected value comes from the same system time, so the test checks a round trip through
  // the packed form.
  ASSERT_TRUE(SystemTimeToFileTime(st, expected));

  TSystemTime bad = st;
  bad.Month = 13;
  TResultList list;
  // TRec fields run Name, Path, Size, Flags, Crc, Date; month 13 cannot be converted, and "c"
  // lacks fiDatePacked, so its 777 is copied untouched.
  list.AddSet(Chain({{"a", "/d/", 1, fiDatePacked, 0, PackSystemTime(st)},
                     {"b", "/d/", 1, fiDatePacked, 0, PackSystemTime(bad)},
                     {"c", "/d/", 1, 0, 0, 777}}));
  EXPECT_EQ(list.Item(0)->Date, expected);
  // File times count 100-nanosecond ticks, ten million per second, so 500 ms is 5,000,000 ticks
  // past the whole second.
  EXPECT_EQ(list.Item(0)->Date % 10000000, 5000000u);  // the 500 ms survive
  EXPECT_EQ(list.Item(1)->Date, 0u);
  EXPECT_EQ(list.Item(2)->Date, 777u);
}

TEST(ResultList, CapacitiesStartAndGrowByHalf) {
  TResultList list;
  list.AddSet(Chain({{"a"}}));
  // The first AddSet sets up 1024 entry slots and 512 set slots.
  EXPECT_EQ(list.Capacity(), 1024u);
  EXPECT_EQ(list.SetCapacity(), 512u);
  for (int i = 0; i < 1024; ++i) list.AddSet(Chain({{"b"}}));
  EXPECT_EQ(list.Count(), 1025);
  // Each growth adds half plus one: 1024 + 512 + 1 = 1537 for entries; sets go 512 + 256 + 1 =
  // 769, then 769 + 384 + 1 = 1154.
  EXPECT_EQ(list.Capacity(), 1537u);
  EXPECT_EQ(list.SetCapacity(), 1154u);  // 512, 769, 1154

  // TrimCapacity shrinks both arrays to the 1025 entries and 1025 sets in use; every set holds one
  // entry, so the first single set is set 0.
  list.TrimCapacity();
  EXPECT_EQ(list.Capacity(), 1025u);
  EXPECT_EQ(list.SetCapacity(), 1025u);
  EXPECT_EQ(list.FindSingleSet(), 0);
}

// The keys and checks set before Clear must all return to their defaults, and the view hears one
// reset pair rather than one removal per row.
TEST_F(ResultListFixture, ClearEmptiesEverythingAndResetsKeys) {
  list.CheckAll(TCheckMode::Check);
  list.SetSortKey(0x82);
  list.SetGroupKey(rkSize);
  view.calls.clear();
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.SetCount(), 0);
  EXPECT_EQ(list.CheckedCount(), 0);
  EXPECT_EQ(list.CheckedBytes(), 0u);
  EXPECT_EQ(list.SortKey(), rkUnsorted);
  EXPECT_EQ(list.GroupKey(), rkDupeSet);
  EXPECT_EQ(list.Capacity(), 0u);
  EXPECT_EQ(list.PathCount(), 0u);
  EXPECT_EQ(view.calls, (std::vector<std::string>{"about to reset", "reset"}));
  // The first set after a clear is set 0 again, dark.
  list.AddSet(Chain({{"Z"}}));
  EXPECT_EQ(list.Item(0)->SetIndex, 0);
  EXPECT_TRUE(list.Item(0)->Has(reDark));
}

// ---------------------------------------------------------------------------------------
// Check operations

struct TCheckCase {
  // Becomes the test's name suffix through the naming lambda given to INSTANTIATE_TEST_SUITE_P.
  const char* name;
  std::function<void(TResultList&)> run;
  const char* expected;  // display order A B C D E V G H
};

class CheckOperations : public ResultListFixture, public ::testing::WithParamInterface<TCheckCase> {};

// B (row 1) and G (row 6) are selected first, so the selected-only cases have known targets; the
// final RecountChecked must leave the totals as they were, which proves the running totals were
// kept in step with every change.
TEST_P(CheckOperations, MarksAndTotals) {
  list.NoteSelection(1, true);  // B
  list.NoteSelection(6, true);  // G
  GetParam().run(list);
  EXPECT_EQ(Checks(list), GetParam().expected);
  ExpectTotalsMatchFlags(list);
  const int count = list.CheckedCount();
  const uint64_t bytes = list.CheckedBytes();
  list.RecountChecked();
  EXPECT_EQ(list.CheckedCount(), count);
  EXPECT_EQ(list.CheckedBytes(), bytes);
}

// Traced on A B C | D | E V | G H: AllButLast checks A, B, E, G and leaves each group's last row;
// AllButFirst checks B, C, H; selected-only variants touch just B and G, and G is first of its
// group. CheckNthOfSet takes a row and an index inside that row's set: row 1 with index 2 is C,
// while index 3 in set 0 and index 1 in single set 1 fall outside. Toggling row 6 index 1 hits H
// twice, leaving only G. V stays unchecked in every case.
INSTANTIATE_TEST_SUITE_P(
    ResultList, CheckOperations,
    ::testing::Values(
        TCheckCase{"SingleCheck", [](TResultList& l) { l.Check(0); l.Check(0); }, "x......."},
        TCheckCase{"VirtualRefusesCheck", [](TResultList& l) { l.Check(5); }, "........"},
        TCheckCase{"RowsOutsideIgnored", [](TResultList& l) { l.Check(-1); l.Check(8); l.CheckSet(true, 8); }, "........"},
        TCheckCase{"UncheckUnchecked", [](TResultList& l) { l.Uncheck(2); }, "........"},
        TCheckCase{"CheckAll", [](TResultList& l) { l.CheckAll(TCheckMode::Check); }, "xxxxx.xx"},
        TCheckCase{"CheckAllThenToggle", [](TResultList& l) { l.CheckAll(TCheckMode::Check); l.CheckAll(TCheckMode::Toggle); }, "........"},
        TCheckCase{"ToggleMixed", [](TResultList& l) { l.Check(0); l.CheckAll(TCheckMode::Toggle); }, ".xxxx.xx"},
        TCheckCase{"UncheckAll", [](TResultList& l) { l.CheckAll(TCheckMode::Check); l.CheckAll(TCheckMode::Uncheck); }, "........"},
        TCheckCase{"UnknownModeChangesNothing", [](TResultList& l) { l.Check(1); l.CheckAll(static_cast<TCheckMode>(7)); }, ".x......"},
        TCheckCase{"AllButLastKeepsLastOfEachGroup", [](TResultList& l) { l.CheckAllButLast(true, false); }, "xx..x.x."},
        TCheckCase{"AllButFirstKeepsFirstOfEachGroup", [](TResultList& l) { l.CheckAllButFirst(true, false); }, ".xx....x"},
        TCheckCase{"AllButLastSelectedOnly", [](TResultList& l) { l.CheckAllButLast(true, true); }, ".x....x."},
        TCheckCase{"AllButFirstSelectedOnly", [](TResultList& l) { l.CheckAllButFirst(true, true); }, ".x......"},
        TCheckCase{"AllButLastUnchecks", [](TResultList& l) { l.CheckAll(TCheckMode::Check); l.CheckAllButLast(false, false); }, "..xx...x"},
        TCheckCase{"CheckSelected", [](TResultList& l) { l.CheckSelected(TCheckMode::Check); }, ".x....x."},
        TCheckCase{"ToggleSelected", [](TResultList& l) { l.CheckAll(TCheckMode::Check); l.Uncheck(6); l.CheckSelected(TCheckMode::Toggle); }, "x.xxx.xx"},
        TCheckCase{"UncheckSelected", [](TResultList& l) { l.CheckAll(TCheckMode::Check); l.CheckSelected(TCheckMode::Uncheck); }, "x.xxx..x"},
        TCheckCase{"CheckSetFromMiddle", [](TResultList& l) { l.CheckSet(true, 1); }, "xxx....."},
        TCheckCase{"CheckSetWithVirtual", [](TResultList& l) { l.CheckSet(true, 5); }, "....x..."},
        TCheckCase{"UncheckSetAtEnd", [](TResultList& l) { l.CheckAll(TCheckMode::Check); l.CheckSet(false, 7); }, "xxxxx..."},
        TCheckCase{"NthOfSet", [](TResultList& l) { l.CheckNthOfSet(TCheckMode::Check, 1, 2); }, "..x....."},
        TCheckCase{"NthBeyondGroup", [](TResultList& l) { l.CheckNthOfSet(TCheckMode::Check, 0, 3); l.CheckNthOfSet(TCheckMode::Check, 3, 1); }, "........"},
        TCheckCase{"NthToggleTwice", [](TResultList& l) { l.CheckNthOfSet(TCheckMode::Toggle, 7, 0); l.CheckNthOfSet(TCheckMode::Toggle, 6, 1); l.CheckNthOfSet(TCheckMode::Toggle, 6, 1); }, "......x."},
        TCheckCase{"NthUnchecks", [](TResultList& l) { l.CheckAll(TCheckMode::Check); l.CheckNthOfSet(TCheckMode::Uncheck, 0, 0); }, ".xxxx.xx"},
        TCheckCase{"Matching", [](TResultList& l) { l.CheckMatching(true, [](const TResultEntry& e) { return e.Size >= 16; }); }, "....x.xx"},
        TCheckCase{"UncheckMatching", [](TResultList& l) { l.CheckAll(TCheckMode::Check); l.CheckMatching(false, [](const TResultEntry& e) { return e.Path == "/a/"; }); }, "..x.x.xx"}),
    [](const auto& info) { return std::string(info.param.name); });

// 0xFFFFFFFF + 0x100000001 = 0x200000000, which needs more than 32 bits, so the byte total must be
// kept in 64 bits.
TEST(ResultList, CheckedBytesAddUpBeyondThirtyTwoBits) {
  TResultList list;
  list.AddSet(Chain({{"a", "/d/", 0xFFFFFFFFULL}, {"b", "/d/", 0x100000001ULL}}));
  list.CheckAll(TCheckMode::Check);
  EXPECT_EQ(list.CheckedBytes(), 0x200000000ULL);
  list.Uncheck(0);
  EXPECT_EQ(list.CheckedBytes(), 0x100000001ULL);
}

// On an empty list every finder answers -1 and no check call changes the totals.
TEST(ResultList, CheckOperationsOnEmptyListDoNothing) {
  TResultList list;
  list.CheckAll(TCheckMode::Check);
  list.CheckAllButLast(true, false);
  list.CheckAllButFirst(true, false);
  list.CheckSet(true, 0);
  list.CheckNthOfSet(TCheckMode::Check, 0, 0);
  EXPECT_EQ(list.CheckedCount(), 0);
  EXPECT_EQ(list.FindFullyCheckedSet(false), -1);
  EXPECT_EQ(list.FindSingleSet(), -1);
  EXPECT_EQ(list.IndexOf(nullptr), -1);
}

// ---------------------------------------------------------------------------------------
// Sets

TEST_F(ResultListFixture, FindFullyCheckedSet) {
  // So far the answer is the lowest-numbered fully checked set: 3 alone, then 1 while 1 and 3 are
  // complete, then 0 once all of set 0 is checked.
  EXPECT_EQ(list.FindFullyCheckedSet(false), -1);
  list.Check(7);
  list.Check(6);
  EXPECT_EQ(list.FindFullyCheckedSet(false), 3);  // the last set
  list.Check(3);
  EXPECT_EQ(list.FindFullyCheckedSet(false), 1);  // a single-entry set comes first
  list.CheckSet(true, 0);
  EXPECT_EQ(list.FindFullyCheckedSet(false), 0);
}

// With the shortcut flag the catalogue entry V is passed over, so checking E alone completes set
// 2.
TEST_F(ResultListFixture, FindFullyCheckedSetForShortcutsPassesCatalogueEntries) {
  list.Check(4);  // E, beside the catalogue entry V
  EXPECT_EQ(list.FindFullyCheckedSet(false), -1);
  EXPECT_EQ(list.FindFullyCheckedSet(true), 2);
}

TEST(ResultList, FindFullyCheckedSetForShortcutsWithArchiveAndAllVirtualSets) {
  TResultList list;
  list.AddSet(Chain({{"v1", "c.twc>/", 1, fiVirtual}, {"v2", "c.twc>/", 1, fiVirtual}}));
  list.AddSet(Chain({{"f", "/d/", 1}, {"z", "a.zip>/", 1, fiVirtual | fiInZip}}));
  // Row 2 is f; z stays unchecked, and being an archive entry rather than a catalogue one it is
  // not passed over, so set 1 is incomplete either way.
  list.Check(2);
  // All-virtual sets never qualify; an archive entry can still be a target.
  EXPECT_EQ(list.FindFullyCheckedSet(true), -1);
  EXPECT_EQ(list.FindFullyCheckedSet(false), -1);
}

// Every entry is checked first, so each removal must also take its size off the totals; each
// removal sends the view a matching about-to-remove and removed pair over one row.
TEST_F(ResultListFixture, RemoveAtRelinksChainsKeepsTotalsAndTellsTheView) {
  list.CheckAll(TCheckMode::Check);
  view.calls.clear();
  list.RemoveAt(2);  // C, head of set 0's chain
  EXPECT_EQ(ChainNames(list, 0), "BA");
  list.RemoveAt(1);  // B, inside the chain
  EXPECT_EQ(ChainNames(list, 0), "A");
  list.RemoveAt(0);  // the first entry
  EXPECT_EQ(list.SetHead(0), nullptr);
  // After three removals D E V G H remain, so H is row 4.
  list.RemoveAt(list.Count() - 1);  // the last entry, H
  EXPECT_EQ(ChainNames(list, 3), "G");
  // Rows -1 and Count() are out of range: nothing is removed and the view hears nothing.
  list.RemoveAt(-1);
  list.RemoveAt(list.Count());
  EXPECT_EQ(Names(list), "DEVG");
  // Sets keep their numbering when emptied: set 0 still counts, with a null head.
  EXPECT_EQ(list.SetCount(), 4);
  ExpectTotalsMatchFlags(list);
  EXPECT_EQ(view.Notices(), (std::vector<std::string>{"about to remove 2..2", "removed 2..2", "about to remove 1..1",
                                                      "removed 1..1", "about to remove 0..0", "removed 0..0",
                                                      "about to remove 4..4", "removed 4..4"}));
}

TEST_F(ResultListFixture, IndexOf) {
  EXPECT_EQ(list.IndexOf(list.Item(0)), 0);
  EXPECT_EQ(list.IndexOf(list.Item(7)), 7);
  // An entry that was never added, so it has no row.
  TResultEntry stranger;
  EXPECT_EQ(list.IndexOf(&stranger), -1);
  EXPECT_EQ(list.IndexOf(nullptr), -1);
}

TEST_F(ResultListFixture, FindAndRemoveSingleSets) {
  // D is the only one-entry set at first; once A and B go, C leaves set 0 with one entry, and the
  // lower set wins.
  EXPECT_EQ(list.FindSingleSet(), 1);
  list.RemoveAt(0);
  list.RemoveAt(0);  // set 0 is down to C
  // C is checked so RemoveSingleSets must also take it off the totals.
  list.Check(0);
  EXPECT_EQ(list.FindSingleSet(), 0);
  view.calls.clear();

  list.RemoveSingleSets();
  EXPECT_EQ(Names(list), "EVGH");
  EXPECT_EQ(list.SetHead(0), nullptr);
  EXPECT_EQ(list.SetHead(1), nullptr);
  EXPECT_EQ(list.SetCount(), 4);
  EXPECT_EQ(list.FindSingleSet(), -1);
  ExpectTotalsMatchFlags(list);
  // C and D sit next to each other, so they leave as one range 0..1 inside a begin/end bracket.
  EXPECT_EQ(view.calls, (std::vector<std::string>{"begin", "about to remove 0..1", "removed 0..1", "end"}));
  EXPECT_EQ(view.Names(), "EVGH");
}

// Removing every checked entry at once must leave what a walk of single removals leaves.
TEST(ResultList, RemoveIfMatchesRepeatedRemoveAt) {
  TFakeResultView walkView;
  TFakeResultView bulkView;
  TResultList walk(&walkView);
  TResultList bulk(&bulkView);
  for (TResultList* list : {&walk, &bulk}) {
    for (int set = 0; set < 300; ++set) {
      const std::string s = std::to_string(set);
      const std::string folder = "/f" + std::to_string(set % 7) + "/";
      list->AddSet(Chain({{s + "a,", folder, 1}, {s + "b,", "/g/", 2}, {s + "c,", folder, 3}}));
    }
    for (int i = 0; i < list->Count(); ++i) {
      // Checks fall on every third row, every eleventh row and a solid run of 60 rows, giving
      // scattered and long contiguous removals.
      if (i % 3 == 1 || i % 11 == 0 || (i >= 400 && i < 460)) list->Check(i);
    }
  }
  for (TResultList* list : {&walk, &bulk}) list->PublishAddedRows();
  walkView.Watch(walk);
  bulkView.Watch(bulk);

  for (int i = 0; i < walk.Count(); ++i) {
    if (!walk.Item(i)->Has(reChecked)) continue;
    walk.RemoveAt(i);
    // Removal shifts later rows down one, so the index steps back to look at the row that moved
    // into place.
    --i;
  }
  const int removed = bulk.RemoveIf([](const TResultEntry& e) { return e.Has(reChecked); });

  EXPECT_GT(removed, 0);
  EXPECT_EQ(Names(bulk), Names(walk));
  for (int set = 0; set < bulk.SetCount(); ++set) EXPECT_EQ(ChainNames(bulk, set), ChainNames(walk, set));
  EXPECT_EQ(bulk.CheckedCount(), 0);
  EXPECT_EQ(bulk.CheckedBytes(), 0u);
  EXPECT_EQ(bulkView.Names(), walkView.Names());
  EXPECT_EQ(bulkView.Names(), Names(bulk));
  EXPECT_EQ(bulkView.faults, std::vector<std::string>{});
  EXPECT_EQ(bulkView.Stale(), "");
  EXPECT_EQ(bulkView.depth, 0);
  // A predicate that matches nothing removes nothing and reports 0.
  EXPECT_EQ(bulk.RemoveIf([](const TResultEntry&) { return false; }), 0);
}

TEST_F(ResultListFixture, RemoveIfWithThrowingPredicateChangesNothing) {
  int asked = 0;
  // The predicate throws on its fourth call; the expectations below require rows, chains and lock
  // depth to be as before.
  EXPECT_THROW(list.RemoveIf([&](const TResultEntry&) -> bool {
    if (++asked == 4) throw std::runtime_error("stop");
    return true;
  }),
               std::runtime_error);
  EXPECT_EQ(Names(list), "ABCDEVGH");
  EXPECT_EQ(ChainNames(list, 0), "CBA");
  EXPECT_EQ(list.LockDepth(), 0);
}

// ---------------------------------------------------------------------------------------
// Groups, selection, comparison

TEST(CompareEntries, Keys) {
  TResultEntry a;
  TResultEntry b;
  a.Name = "Äpfel.TXT";
  b.Name = "äpfel.txt";
  // Names compare without case, including the accented Ä against ä; rkDescending flips the sign.
  EXPECT_EQ(CompareEntries(a, b, rkName), 0);
  b.Name = "äpfel.txu";
  EXPECT_LT(CompareEntries(a, b, rkName), 0);
  EXPECT_GT(CompareEntries(a, b, rkName | rkDescending), 0);
  EXPECT_EQ(CompareEntries(a, b, 0x45), 0);  // the "no sort yet" family compares equal
  a.Name = "Ä";
  b.Name = "ab";
  // Ä takes two bytes in UTF-8, the same as "ab".
  EXPECT_EQ(CompareEntries(a, b, rkNameLength), 0);  // lengths count bytes
  b.Name = "abc";
  EXPECT_LT(CompareEntries(a, b, rkNameLength), 0);
  a.Size = 0xFFFFFFFFFFFFFFFFULL;
  b.Size = 1;
  // Sizes and CRCs compare unsigned: the all-ones size and 0x80000000 both sort above 1.
  EXPECT_GT(CompareEntries(a, b, rkSize), 0);
  a.SetIndex = 3;
  b.SetIndex = 10;
  EXPECT_LT(CompareEntries(a, b, rkDupeSet), 0);
  a.Crc = 0x80000000u;
  b.Crc = 1;
  EXPECT_GT(CompareEntries(a, b, rkCrc), 0);
  // A stray byte is neither lost nor equal to a real character.
  a.Name = "x\xFF";
  b.Name = "x";
  EXPECT_GT(CompareEntries(a, b, rkName), 0);
}

TEST_F(ResultListFixture, GroupBounds) {
  EXPECT_EQ(list.GroupFirst(2), 0);
  EXPECT_EQ(list.GroupLast(0), 2);
  EXPECT_EQ(list.GroupFirst(3), 3);
  EXPECT_EQ(list.GroupLast(3), 3);
  EXPECT_EQ(list.GroupLast(6), 7);
  // Row 8 equals Count() and row -1 is negative; both give -1.
  EXPECT_EQ(list.GroupFirst(8), -1);
  EXPECT_EQ(list.GroupLast(-1), -1);
}

TEST_F(ResultListFixture, MarkGroupsShadesRunsOfEqualKey) {
  // Grouping by path makes MarkGroups flip the shade each time the path differs from the row
  // before, and it also sets the sort key to that group key.
  list.SetGroupKey(rkPath);
  list.MarkGroups();
  // Paths: /a/ /a/ /b/ /a/ /c/ cat /c/ /d/
  std::string shades;
  for (const TResultEntry* e : list.Items()) shades += e->Has(reDark) ? 'D' : 'L';
  EXPECT_EQ(shades, "DDLDLDLD");
  EXPECT_EQ(list.SortKey(), rkPath);
}

TEST_F(ResultListFixture, NoteSelectionMirrorsTheViewExceptWhileSorting) {
  // Row -1 stands for every row.
  list.NoteSelection(-1, true);
  for (const TResultEntry* e : list.Items()) EXPECT_TRUE(e->Has(reSelected));
  list.NoteSelection(2, false);
  EXPECT_FALSE(list.Item(2)->Has(reSelected));
  // While sorting, selection notes are ignored, so row 0 keeps its mark.
  list.SetSorting(true);
  list.NoteSelection(-1, false);
  EXPECT_TRUE(list.Item(0)->Has(reSelected));
  list.SetSorting(false);
  // A row past the end is ignored.
  list.NoteSelection(99, false);
}

// ---------------------------------------------------------------------------------------
// Loading

TEST(ResultList, AppendEntryBuildsChainsAndCleansForeignFlags) {
  TResultList list;
  // Two empty sets are made ready before any entry arrives; entries must name one of them.
  list.PrepareLoad(3, 2);
  EXPECT_EQ(list.SetCount(), 2);
  TResultEntryFields fields;
  fields.Name = "one";
  fields.Path = "/d/";
  fields.SetIndex = 1;
  fields.Size = 10;
  fields.Flags = reChecked | reDark;
  ASSERT_NE(list.AppendEntry(fields), nullptr);
  fields.Name = "two";
  fields.Flags = reChecked | reVirtual | 0x80;
  ASSERT_NE(list.AppendEntry(fields), nullptr);
  fields.SetIndex = 2;
  // Set indices 2 and -1 lie outside the two prepared sets, so these appends are refused.
  EXPECT_EQ(list.AppendEntry(fields), nullptr);
  fields.SetIndex = -1;
  EXPECT_EQ(list.AppendEntry(fields), nullptr);

  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.SetHead(0), nullptr);
  EXPECT_EQ(ChainNames(list, 1), "twoone");
  // The virtual entry loses its check mark and the unknown 0x80 bit; "one" keeps its check, giving
  // one checked entry of 10 bytes after the recount.
  EXPECT_EQ(list.Item(1)->Flags, reVirtual);
  list.RecountChecked();
  EXPECT_EQ(list.CheckedCount(), 1);
  EXPECT_EQ(list.CheckedBytes(), 10u);
}

// ---------------------------------------------------------------------------------------
// The lock

TEST(ResultListLock, IsReentrantAndIgnoresUnlockWithoutLock) {
  TResultList list;
  // Unlock at depth 0 is ignored rather than going negative.
  list.Unlock();
  EXPECT_EQ(list.LockDepth(), 0);
  list.Lock();
  list.Lock();
  EXPECT_EQ(list.LockDepth(), 2);
  // Another thread cannot release the lock it does not hold.
  std::thread([&] { list.Unlock(); }).join();
  EXPECT_EQ(list.LockDepth(), 2);
  list.Unlock();
  list.Unlock();
  // The third Unlock is again one too many and is ignored.
  list.Unlock();
  EXPECT_EQ(list.LockDepth(), 0);
  // Another thread can take the lock only if the depth really returned to 0; otherwise Lock would
  // block and join would never return.
  std::thread([&] {
    list.Lock();
    list.Unlock();
  }).join();
}

}  // namespace
}  // namespace tw
