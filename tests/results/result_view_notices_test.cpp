// What the view hears of each kind of change, in the order an item model needs it. The
// recording view checks at every notice that the list still shows the old rows (before) or
// already the new ones (after), that pairs neither nest nor interleave, and that every notice
// comes on the main thread; Stale() catches a row that changed without a notice.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "results/check_criteria.h"
#include "results/fake_result_view.h"
#include "results/result_list.h"
#include "results/result_list_helpers.h"
#include "results/result_sorter.h"
#include "results/selection.h"

namespace tw {
namespace {

using testing::Chain;
using testing::Names;
using TNotices = std::vector<std::string>;

struct TNoticeCase {
  const char* Label;
  std::function<void(TResultList&)> Prepare;  // may be empty; its notices are not counted
  std::function<void(TResultList&)> Change;
  TNotices Expected;
};

TCheckCriteria SizeAtLeast(uint64_t size) {
  TCheckCriteria criteria;
  criteria.SetSizeRange(size, ~uint64_t{0});
  return criteria;
}

TCheckCriteria InFolder(const char* folder) {
  TCheckCriteria criteria;
  EXPECT_TRUE(criteria.SetPathMask(folder));
  return criteria;
}

const TNotices kReorder{"about to reorder", "reordered"};

class ResultViewNotices : public ::testing::TestWithParam<TNoticeCase> {
 protected:
  // Rows b A c | d V | e a in three sets (dark, light, dark); V is a catalogue entry.
  void SetUp() override {
    view.Watch(list);
    list.AddSet(Chain({{"b.txt", "/p/", 10, 0, 0xA, 300}, {"A.txt", "/q/", 10, 0, 0xA, 100},
                       {"c.txt", "/p/", 10, 0, 0xA, 200}}));
    list.AddSet(Chain({{"d.txt", "/q/", 20, 0, 0xB, 100}, {"V", "cat.twc>/x/", 20, fiVirtual, 0xB, 400}}));
    list.AddSet(Chain({{"e.txt", "/p/", 30, 0, 0xC, 500}, {"a.TXT", "/r/", 30, 0, 0xC, 600}}));
    list.PublishAddedRows();
  }

  TFakeResultView view;
  TResultList list{&view};
};

TEST_P(ResultViewNotices, ComeInPairsAroundEachChange) {
  const TNoticeCase& c = GetParam();
  if (c.Prepare) c.Prepare(list);
  view.calls.clear();
  c.Change(list);
  EXPECT_EQ(view.Notices(), c.Expected);
  EXPECT_EQ(view.faults, TNotices{});
  EXPECT_EQ(view.Stale(), "");
}

INSTANTIATE_TEST_SUITE_P(
    ResultList, ResultViewNotices,
    ::testing::Values(
        // Sorting and regrouping keep the rows and change their order (and shading).
        TNoticeCase{"SortWithinGroups", {}, [](TResultList& l) { Sort(l, rkName, false); }, kReorder},
        TNoticeCase{"GroupByName", {}, [](TResultList& l) { Sort(l, rkName, true); }, kReorder},
        TNoticeCase{"GroupByPath", {}, [](TResultList& l) { Sort(l, rkPath, true); }, kReorder},
        TNoticeCase{"GroupBySize", {}, [](TResultList& l) { Sort(l, rkSize, true); }, kReorder},
        TNoticeCase{"GroupByDate", {}, [](TResultList& l) { Sort(l, rkDate, true); }, kReorder},
        TNoticeCase{"GroupByCrc", {}, [](TResultList& l) { Sort(l, rkCrc | rkDescending, true); }, kReorder},
        TNoticeCase{"GroupBySetsAgain", [](TResultList& l) { Sort(l, rkPath, true); },
                    [](TResultList& l) { Sort(l, rkDupeSet, true); }, kReorder},
        // Check marks: one changed row, or runs of them; unchanged rows are not told.
        TNoticeCase{"CheckOne", {}, [](TResultList& l) { l.Check(1); l.Check(1); }, {"changed 1..1"}},
        TNoticeCase{"CheckOneByEntry", {}, [](TResultList& l) { l.Check(l.Item(6)); }, {"changed 6..6"}},
        TNoticeCase{"UncheckOne", [](TResultList& l) { l.Check(2); },
                    [](TResultList& l) { l.Uncheck(2); l.Uncheck(3); }, {"changed 2..2"}},
        TNoticeCase{"CatalogueEntryRefusesTheCheck", {}, [](TResultList& l) { l.Check(4); }, {}},
        TNoticeCase{"CheckAll", {}, [](TResultList& l) { l.CheckAll(TCheckMode::Check); },
                    {"changed 0..3", "changed 5..6"}},
        TNoticeCase{"UncheckAll", [](TResultList& l) { l.Check(0); l.Check(5); },
                    [](TResultList& l) { l.CheckAll(TCheckMode::Uncheck); }, {"changed 0..0", "changed 5..5"}},
        TNoticeCase{"ToggleAll", [](TResultList& l) { l.Check(1); },
                    [](TResultList& l) { l.CheckAll(TCheckMode::Toggle); }, {"changed 0..3", "changed 5..6"}},
        TNoticeCase{"CheckAllButLast", {}, [](TResultList& l) { l.CheckAllButLast(true, false); },
                    {"changed 0..1", "changed 3..3", "changed 5..5"}},
        TNoticeCase{"CheckByCriteria", {}, [](TResultList& l) { CheckByCriteria(l, true, SizeAtLeast(20)); },
                    {"changed 3..3", "changed 5..6"}},
        TNoticeCase{"UncheckByCriteria", [](TResultList& l) { l.CheckAll(TCheckMode::Check); },
                    [](TResultList& l) { CheckByCriteria(l, false, InFolder("/p/")); },
                    {"changed 0..0", "changed 2..2", "changed 5..5"}},
        // The row shows its selection too.
        TNoticeCase{"SelectGroup", {}, [](TResultList& l) { SelectSet(l, 4); }, {"changed 3..3", "changed 4..4"}},
        TNoticeCase{"SelectAll", {}, [](TResultList& l) { SetSelection(l, TSelectionMode::SelectAll); },
                    {"changed 0..6"}},
        // Removal in runs from the top; each run is numbered as the view sees it by then.
        TNoticeCase{"RemoveRuns", {},
                    [](TResultList& l) {
                      const std::string gone = "A.txt c.txt e.txt a.TXT";
                      l.RemoveIf([&](const TResultEntry& e) { return gone.find(e.Name) != std::string::npos; });
                    },
                    {"about to remove 1..2", "removed 1..2", "about to remove 3..4", "removed 3..4"}},
        TNoticeCase{"RemoveSingleSets", [](TResultList& l) { l.RemoveAt(6); l.RemoveAt(0); },
                    [](TResultList& l) { l.RemoveSingleSets(); },
                    {"about to remove 4..4", "removed 4..4"}},
        // Reshading after removals changes rows without moving them.
        TNoticeCase{"MarkGroups", [](TResultList& l) { l.RemoveAt(3); l.RemoveAt(3); },
                    [](TResultList& l) { l.MarkGroups(); }, {"changed 3..4"}},
        TNoticeCase{"RenameOrCrcFilledIn", {},
                    [](TResultList& l) {
                      l.Item(5)->Name = "f.txt";
                      l.NoteRowsChanged(5, 5);
                    },
                    {"changed 5..5"}},
        TNoticeCase{"Clear", {}, [](TResultList& l) { l.Clear(); }, {"about to reset", "reset"}},
        TNoticeCase{"ClearInsideALoad", {},
                    [](TResultList& l) {
                      TResultList::TResetScope load(l);
                      l.PrepareLoad(1, 1);
                      TResultEntryFields fields;
                      fields.Name = "z";
                      fields.Path = "/z/";
                      l.AppendEntry(fields);
                      l.CheckAll(TCheckMode::Check);
                    },
                    {"about to reset", "reset"}}),
    [](const auto& info) { return std::string(info.param.Label); });

// The grouping thread adds sets while the main thread draws; the view hears of them only
// from the main thread (the window's progress timer and the end of the scan), appended in
// order, however the two threads happen to meet.
TEST(ResultViewNoticesDuringAScan, InsertsComeOnTheMainThreadInOrder) {
  TFakeResultView view;
  TResultList list(&view);
  view.Watch(list);
  std::atomic<bool> done{false};
  std::thread grouping([&] {
    for (int set = 0; set < 3000; ++set) {
      const std::string n = std::to_string(set);
      list.AddSet(Chain({{n + "a", "/d/", 1}, {n + "b", "/e/", 1}}));
      // Off the main thread this tells nobody.
      if (set % 97 == 0) list.PublishAddedRows();
    }
    done = true;
  });
  while (!done) {
    list.PublishAddedRows();
    list.Lock();
    if (list.ViewRowCount() > 0) list.Check(list.ViewRowCount() - 1);  // the person checks a row meanwhile
    list.Unlock();
    std::this_thread::yield();
  }
  grouping.join();
  list.PublishAddedRows();

  EXPECT_EQ(view.faults, TNotices{});
  EXPECT_EQ(view.Stale(), "");
  EXPECT_EQ(view.Names(), Names(list));
  int next = 0;
  const TNotices notices = view.Notices();
  for (size_t i = 0; i < notices.size(); ++i) {
    if (notices[i].rfind("changed ", 0) == 0) continue;
    const std::string range = std::to_string(next) + "..";
    ASSERT_EQ(notices[i].rfind("about to insert " + range, 0), 0u) << notices[i];
    ASSERT_LT(i + 1, notices.size());
    ASSERT_EQ(notices[i + 1], "inserted" + notices[i].substr(std::string("about to insert").size()));
    next = std::stoi(notices[i].substr(notices[i].find("..") + 2)) + 1;
    ++i;
  }
  EXPECT_EQ(next, list.Count());
}

}  // namespace
}  // namespace tw
