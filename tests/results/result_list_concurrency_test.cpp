#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "results/result_list.h"
#include "results/result_list_helpers.h"

namespace tw {
namespace {

using testing::Chain;
using testing::ExpectTotalsMatchFlags;

// The grouping thread adds sets while the main thread draws rows and checks entries under
// the lock, as the window does while a scan runs.
TEST(ResultListConcurrency, AddSetWhileTheMainThreadReadsUnderTheLock) {
  constexpr int kSets = 6000;
  TResultList list;
  std::atomic<bool> done{false};
  std::thread grouping([&] {
    for (int set = 0; set < kSets; ++set) {
      const std::string folder = "/f" + std::to_string(set % 50) + "/";
      list.AddSet(Chain({{"a" + std::to_string(set), folder, 1}, {"b", folder, 2}, {"c", "/x/", 3}}));
    }
    done.store(true);
  });

  int rounds = 0;
  bool consistent = true;
  while (!done.load() || rounds == 0) {
    list.Lock();
    const int count = list.Count();
    for (int i = 0; i < count; ++i) {
      const TResultEntry* e = list.Item(i);
      // A row the reader can see is complete.
      if (e == nullptr || e->Name.empty() || e->Path.empty() || e->Size == 0) consistent = false;
    }
    if (count > 0) list.Check(count - 1);
    list.Unlock();
    ++rounds;
  }
  grouping.join();

  EXPECT_TRUE(consistent);
  EXPECT_EQ(list.Count(), 3 * kSets);
  EXPECT_EQ(list.SetCount(), kSets);
  EXPECT_EQ(list.LockDepth(), 0);
  EXPECT_EQ(list.PathCount(), 51u);
  ExpectTotalsMatchFlags(list);
  for (int set = 0; set < kSets; set += 997) EXPECT_EQ(list.SetSize(set), 3);
}

}  // namespace
}  // namespace tw
