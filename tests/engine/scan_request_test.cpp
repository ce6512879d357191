// A scan run as a library operation, with no window model: a request over a small tree,
// the two workers, the sets collected by a receiver of our own.
#include "engine/scan_request.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "common/fake_status_window.h"
#include "common/test_main_loop.h"
#include "engine/enumeration_fixture.h"
#include "engine/tw_status_server.h"
#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "messages/tw_log.h"

namespace tw {
namespace {

using enumeration::TTree;
using TSets = std::vector<std::vector<std::string>>;

// Collects every set as its paths below the tree's root; the grouping thread adds them.
class TSetCollector : public TResultManager {
 public:
  // Keeps the root so that AddSet can cut it off each path. A path that does not start with it is
  // kept whole.
  explicit TSetCollector(std::string root) : root_(std::move(root)) {}

  // Called once per set with a chain of records linked through Next. Each record's Path and Name
  // are joined and the root prefix is erased, so the expected sets can be written as "fresh/a.txt"
  // wherever the tree lies.
  void AddSet(TFileInfos* chain) override {
    std::vector<std::string> set;
    for (TFileInfos* record = chain; record != nullptr; record = record->Next) {
      std::string path = record->Path + record->Name;
      if (path.starts_with(root_)) path.erase(0, root_.size());
      set.push_back(std::move(path));
    }
    // Freed only after every path has been copied out. The collector thus owns each chain it is
    // handed.
    FreeFileChain(chain);
    // Only the push is locked: AddSet runs on the grouping thread while Sorted may run on the
    // test's thread.
    std::lock_guard lock(mutex_);
    sets_.push_back(std::move(set));
  }

  // Each set sorted and the sets sorted: the order is the grouping's business.
  TSets Sorted() {
    std::lock_guard lock(mutex_);
    // Copied under the lock so that sorting never reorders the collected sets themselves.
    TSets sets = sets_;
    for (auto& set : sets) std::sort(set.begin(), set.end());
    // Sets compare by their first differing path. That makes {kAlphaSet, kBigSet} the sorted
    // order, since "fresh/.hidden" comes before "fresh/big.bin" because '.' sorts before 'b'.
    std::sort(sets.begin(), sets.end());
    return sets;
  }

 private:
  std::string root_;
  std::mutex mutex_;
  TSets sets_;
};

class ScanRequestTest : public ::testing::Test {
 protected:
  // Every test starts from the built-in texts and a fresh log mark, because the catalogue, the
  // messages and the log are shared instances that outlive one test.
  ScanRequestTest() {
    TTwCatalogue::Instance().ResetToBuiltIn();
    TTwMessages::Instance().SetExecMode(TTwMessages::ExecModePassive);
    // Logged counts only lines added after this mark, so lines left by earlier tests never count.
    logStart_ = TTwLog::Instance().Count();
    // Five bytes "alpha" five times over the two lists, one of them hidden; "beta!" has
    // the size but not the content; the library pair and the lone library "alpha" never
    // make a set without a fresh file.
    tree_.File("fresh/a.txt", "alpha");
    tree_.File("fresh/b.txt", "alpha");
    tree_.File("fresh/c.log", "alpha");
    tree_.File("fresh/d.txt", "beta!");
    tree_.File("fresh/sub/e.txt", "alpha");
    tree_.File("fresh/.hidden", "alpha");
    // The 3000-byte pair is the only set above one kilobyte, and it is what the size-limit case
    // drops.
    tree_.File("fresh/big.bin", std::string(3000, 'x'));
    tree_.File("lib/f.txt", "alpha");
    tree_.File("lib/big.bin", std::string(3000, 'x'));
    // Both "gamma-gamma" files are in the library list, so they share size and content yet never
    // form a set.
    tree_.File("lib/g.txt", "gamma-gamma");
    tree_.File("lib/h.txt", "gamma-gamma");
    // Its name equals that of fresh/a.txt while size and content differ, so only the name-only
    // case groups the two.
    tree_.File("lib/sub/a.txt", "zz");
  }

  ~ScanRequestTest() override {
    status_.Detach();
    // Restores the default on the shared messages instance so the passive mode does not carry into
    // later tests.
    TTwMessages::Instance().SetExecMode(TTwMessages::ExecModeDefault);
  }

  // Both lists walked recursively, size and content compared, every attribute let in.
  TScanRequest BaseRequest() const {
    TScanRequest request;
    request.FreshList = {{dsRecursive, tree_.Path("fresh/")}};
    request.LibraryList = {{dsRecursive, tree_.Path("lib/")}};
    request.Criteria.Size = TSizeCriterion();
    request.Criteria.Content = TContentCriterion();
    // fmIgnore lets every file through the attribute filter, which is why the hidden file belongs
    // to kAlphaSet.
    request.Attributes.Mode = fmIgnore;
    return request;
  }

  // Plans and runs the request to its end; the sets, or nothing when it did not start.
  std::optional<TSets> Run(const TScanRequest& request) {
    TScanPlan plan = PlanScan(request);
    TSetCollector sets(tree_.Root());
    TScanRun run(loop_, status_);
    int notices = 0;
    // A failed start gives nullopt, which compares unequal to any expected sets, so the case fails
    // with a clear message.
    if (!run.Start(std::move(plan), sets, [&] { ++notices; })) return std::nullopt;
    // The 60-second bound keeps a hung run from blocking the suite for ever.
    EXPECT_TRUE(run.Wait(std::chrono::seconds(60)));
    // A run must give exactly one end notice.
    EXPECT_EQ(notices, 1);
    EXPECT_FALSE(run.Running());
    return sets.Sorted();
  }

  // How many new log lines hold the text of key before its first argument.
  int Logged(int key) const {
    // The head is the text before the first '%'. With no '%' in it, find gives npos and substr
    // keeps the whole text.
    const std::string& text = TTwCatalogue::Instance().Msg(key).Text;
    const std::string head = text.substr(0, text.find('%'));
    const std::vector<std::string> lines = TTwLog::Instance().Lines();
    // Counting starts at logStart_, which assumes the log only grows during a test.
    return static_cast<int>(std::count_if(lines.begin() + static_cast<std::ptrdiff_t>(logStart_), lines.end(),
                                          [&](const std::string& line) { return line.find(head) != std::string::npos; }));
  }

  TTree tree_;
  testing::TTestMainLoop loop_;
  testing::TFakeStatusWindow window_;
  // Built from loop_ and window_, which are declared, and so constructed, before it.
  TTwStatusServer status_{loop_, window_};
  size_t logStart_ = 0;
};

// The six "alpha" files. d.txt also has five bytes but other content, and lib/f.txt is the library
// file that matches the fresh ones.
const std::vector<std::string> kAlphaSet = {"fresh/.hidden", "fresh/a.txt", "fresh/b.txt",
                                            "fresh/c.log",   "fresh/sub/e.txt", "lib/f.txt"};
const std::vector<std::string> kBigSet = {"fresh/big.bin", "lib/big.bin"};

struct TScanCase {
  const char* Label;
  // Changes the base request in place; the tree is passed so folder paths can be built.
  void (*Adjust)(TScanRequest& request, const TTree& tree);
  TSets Expected;
};

// Each case changes one thing from BaseRequest. For example, "*.txt" as the limit mask leaves
// .hidden, c.log and both big.bin files out, so four "alpha" files remain and the big pair is
// gone.
const TScanCase kScanCases[] = {
    {"SizeAndContentOverBothLists", [](TScanRequest&, const TTree&) {}, {kAlphaSet, kBigSet}},
    {"LimitMaskKeepsMatchingNamesOnly",
     [](TScanRequest& r, const TTree&) { r.LimitMasks = TMaskList{"*.txt"}; },
     {{"fresh/a.txt", "fresh/b.txt", "fresh/sub/e.txt", "lib/f.txt"}}},
    {"ExcludeMaskDropsMatchingNames",
     [](TScanRequest& r, const TTree&) { r.ExcludeMasks = TMaskList{"*.bin"}; },
     {kAlphaSet}},
    {"ExclusionKeepsTheWalkOutOfItsFolder",
     [](TScanRequest& r, const TTree& tree) { r.FreshList.push_back({dsExclude, tree.Path("fresh/sub/")}); },
     {{"fresh/.hidden", "fresh/a.txt", "fresh/b.txt", "fresh/c.log", "lib/f.txt"}, kBigSet}},
    {"SimpleFolderLeavesItsSubfoldersOut",
     [](TScanRequest& r, const TTree& tree) { r.FreshList = {{dsSimple, tree.Path("fresh/")}}; },
     {{"fresh/.hidden", "fresh/a.txt", "fresh/b.txt", "fresh/c.log", "lib/f.txt"}, kBigSet}},
    {"InactiveLibraryLeavesFreshSetsOnly",
     [](TScanRequest& r, const TTree& tree) { r.LibraryList = {{dsIgnore, tree.Path("lib/")}}; },
     {{"fresh/.hidden", "fresh/a.txt", "fresh/b.txt", "fresh/c.log", "fresh/sub/e.txt"}}},
    {"HiddenAttributeExcluded",
     [](TScanRequest& r, const TTree&) {
       // Excluding hidden files removes only fresh/.hidden from the alpha set.
       r.Attributes = {fmExclude, faHidden};
     },
     {{"fresh/a.txt", "fresh/b.txt", "fresh/c.log", "fresh/sub/e.txt", "lib/f.txt"}, kBigSet}},
    {"SizeLimitedToOneKilobyte",
     [](TScanRequest& r, const TTree&) {
       // Sizes from 0 to 1024 keep the five-byte files and drop the 3000-byte pair.
       r.Sizes = {fmLimitTo, 0, 1024};
     },
     {kAlphaSet}},
    {"NameAloneGroupsEqualNames",
     [](TScanRequest& r, const TTree&) {
       // Cleared first so that size and content are off and only names compare. "a.txt" and
       // "big.bin" are the only names found twice.
       r.Criteria = {};
       r.Criteria.Name = TNameCriterion();
     },
     {{"fresh/a.txt", "lib/sub/a.txt"}, kBigSet}},
};

class ScanRequestCases : public ScanRequestTest, public ::testing::WithParamInterface<TScanCase> {};

TEST_P(ScanRequestCases, FindsTheExpectedSets) {
  TScanRequest request = BaseRequest();
  GetParam().Adjust(request, tree_);
  // Wrapping the expectation in an optional makes a failed start fail the comparison.
  EXPECT_EQ(Run(request), std::optional<TSets>(GetParam().Expected));
}

// The label becomes the test's name.
INSTANTIATE_TEST_SUITE_P(Sources, ScanRequestCases, ::testing::ValuesIn(kScanCases),
                         [](const ::testing::TestParamInfo<TScanCase>& info) { return std::string(info.param.Label); });

TEST_F(ScanRequestTest, WithoutCriteriaEveryFileIsASetOfItsOwn) {
  TScanRequest request = BaseRequest();
  request.Criteria = {};
  request.LibraryList.clear();
  // A one-file folder and no library, so the lone e.txt is the only set.
  request.FreshList = {{dsSimple, tree_.Path("fresh/sub/")}};
  // With no criteria record switched on, the criteria mask is zero.
  EXPECT_EQ(request.ScanCriteria(), 0);
  EXPECT_EQ(Run(request), std::optional<TSets>(TSets{{"fresh/sub/e.txt"}}));
}

TEST_F(ScanRequestTest, ScanCriteriaFollowTheRecordsThatAreOn) {
  TScanRequest request;
  request.Criteria.Size = TSizeCriterion();
  request.Criteria.Content = TContentCriterion();
  request.Criteria.Content->Methods = cmFingerprint;
  EXPECT_EQ(request.ScanCriteria(), scSize | scContent | scContentCrc);
  request.Criteria.Content->Methods = cmByteByByte;
  request.Criteria.Name = TNameCriterion();
  EXPECT_EQ(request.ScanCriteria(), scName | scSize | scContent);
}

TEST_F(ScanRequestTest, ARunLogsItsStartAndEndAndRefusesASecondStart) {
  TScanPlan plan = PlanScan(BaseRequest());
  TSetCollector sets(tree_.Root());
  TScanRun run(loop_, status_);
  // The plan is passed without std::move so that it is still there for the start after this run.
  ASSERT_TRUE(run.Start(plan, sets));
  EXPECT_TRUE(run.Running());
  // A second start while running is refused and leaves the first run going.
  EXPECT_FALSE(run.Start(plan, sets));
  EXPECT_TRUE(run.Wait(std::chrono::seconds(60)));
  // One start line and one finished line for the single accepted run.
  EXPECT_EQ(Logged(logStartScan), 1);
  EXPECT_EQ(Logged(logScanFinished), 1);
  EXPECT_EQ(sets.Sorted(), (TSets{kAlphaSet, kBigSet}));

  // The same run takes the next scan.
  TSetCollector again(tree_.Root());
  // The same run object takes a new scan after Wait, and the new collector gets the same sets.
  ASSERT_TRUE(run.Start(std::move(plan), again));
  EXPECT_TRUE(run.Wait(std::chrono::seconds(60)));
  EXPECT_EQ(again.Sorted(), (TSets{kAlphaSet, kBigSet}));
}

TEST_F(ScanRequestTest, ACancelledRunEndsThroughItsNormalEndNotice) {
  TScanPlan plan = PlanScan(BaseRequest());
  TSetCollector sets(tree_.Root());
  TScanRun run(loop_, status_);
  int notices = 0;
  ASSERT_TRUE(run.Start(std::move(plan), sets, [&] { ++notices; }));
  // Pausing first checks that a cancel still gets through to a held run.
  run.Pause();
  run.Cancel();
  EXPECT_TRUE(run.Wait(std::chrono::seconds(60)));
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(Logged(logScanFinished), 1);
  // After the end notice the grouping manager is back at tmsNone.
  EXPECT_EQ(run.FindDupesManager().State(), tmsNone);
}

TEST_F(ScanRequestTest, WaitWithoutARunningScanReturnsAtOnce) {
  TScanRun run(loop_, status_);
  int ticks = 0;
  // With nothing running, Wait returns true at once and never calls the tick callback, even with a
  // zero timeout.
  EXPECT_TRUE(run.Wait(std::chrono::milliseconds(0), [&] { ++ticks; }));
  EXPECT_EQ(ticks, 0);
}

}  // namespace
}  // namespace tw
