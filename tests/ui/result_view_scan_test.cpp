// A scan fills the result list on the grouping thread. The view attached to the list hears
// of the new rows on the main thread only, from the progress timer and at the scan's end,
// each batch appended after the rows it already knows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "results/fake_result_view.h"
#include "ui/form_fixture.h"

namespace tw {
namespace {

class ResultViewScanTest : public FormTest {};

TEST_F(ResultViewScanTest, NewRowsReachTheViewOnTheMainThreadInOrder) {
  // 100 pairs of equal files, spread over folders.
  for (int i = 0; i < 200; ++i) {
    const std::string content(static_cast<size_t>(i / 2 + 1), 'x');
    MakeFile("s/d" + std::to_string(i % 7) + "/f" + std::to_string(i), content);
  }
  ASSERT_TRUE(form().AddFolder(form().CLBoxFo, Path("s"), kAtEnd, TIfListed::Refuse, dsRecursive));
  TResultList& list = form().ResultList();
  TFakeResultView view;
  list.SetView(&view);
  view.Watch(list);

  ASSERT_TRUE(form().StartScan());
  EXPECT_TRUE(loop_.PumpUntil([&] {
    form().ProgressTimerTick();  // the window's 200 ms timer, as often as the loop turns
    return !form().ScanRunning();
  }));
  list.SetView(nullptr);

  ASSERT_EQ(list.Count(), 200);
  EXPECT_EQ(view.faults, std::vector<std::string>{});
  EXPECT_EQ(view.Stale(), "");
  const std::vector<std::string> notices = view.Notices();
  ASSERT_GE(notices.size(), 4u);
  // The scan starts from an empty list, then the rows come in batches.
  EXPECT_EQ(notices[0], "about to reset");
  EXPECT_EQ(notices[1], "reset");
  int next = 0;
  for (size_t i = 2; i + 1 < notices.size(); i += 2) {
    const std::string range = notices[i].substr(std::string("about to insert").size());
    EXPECT_EQ(notices[i], "about to insert" + range);
    EXPECT_EQ(notices[i + 1], "inserted" + range);
    EXPECT_EQ(range.rfind(" " + std::to_string(next) + "..", 0), 0u) << range;
    next = std::stoi(range.substr(range.find("..") + 2)) + 1;
  }
  EXPECT_EQ(notices.size() % 2, 0u);
  EXPECT_EQ(next, 200);
}

}  // namespace
}  // namespace tw
