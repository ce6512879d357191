/*
 * Checks how TidyUp treats an entry left alone in its set. The fixture fills a result list with
 * three two-entry sets, publishes them and removes D, so C stands alone. A fake user interface
 * queues the box answer and records the boxes and the busy cursor, and a fake view records
 * notices. TearDown checks that the view recorded no faults and nothing stale.
 */
#include <gtest/gtest.h>

#include "common/fake_user_interface.h"
#include "common/rules_reporter.h"
#include "messages/messages.h"
#include "results/fake_result_view.h"
#include "results/result_list.h"
#include "results/result_list_helpers.h"

namespace tw {
namespace {

using testing::Chain;
using testing::Names;

class TidyUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TTwMessages::Instance().SetUserInterface(&ui);
    view.Watch(list);
    list.AddSet(Chain({{"A", "/d/", 1}, {"B", "/d/", 2}}));
    list.AddSet(Chain({{"C", "/d/", 3}, {"D", "/d/", 4}}));
    list.AddSet(Chain({{"E", "/d/", 5}, {"F", "/d/", 6}}));
    list.PublishAddedRows();
    list.RemoveAt(3);  // D is gone: C is left alone in its set
    // Clears what the setup's adds and removal told the view, so each test's notice checks see
    // only what TidyUp sends.
    view.calls.clear();
  }
  void TearDown() override {
    TTwMessages::Instance().SetUserInterface(nullptr);
    EXPECT_EQ(view.faults, std::vector<std::string>{});
    EXPECT_EQ(view.Stale(), "");
  }

  // Gives one letter per listed entry, D for a dark group and L otherwise; right after setup the
  // list A B C E F is shaded DDLDD.
  std::string Shades() const {
    std::string out;
    for (const TResultEntry* e : list.Items()) out += e->Has(reDark) ? 'D' : 'L';
    return out;
  }

  TFakeUserInterface ui;
  testing::TRulesReporter reporter;
  TFakeResultView view;
  TResultList list{&view};
};

TEST_F(TidyUpTest, YesRemovesLoneEntriesUnderTheWaitCursor) {
  ui.QueueBoxAnswer(idYes);
  TidyUp(list, 0x02, &ui, reporter);
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_NE(ui.Boxes()[0].Text.find("单一文件"), std::string::npos);
  EXPECT_EQ(Names(list), "ABEF");
  EXPECT_EQ(ui.BusyCursor(), (std::vector<bool>{true, false}));
  EXPECT_EQ(Shades(), "DDLL");
  // C goes, and E F take the light shade that C left.
  EXPECT_EQ(view.Notices(), (std::vector<std::string>{"about to remove 2..2", "removed 2..2", "changed 2..3"}));
}

TEST_F(TidyUpTest, NoKeepsThemButStillMarksGroups) {
  ui.QueueBoxAnswer(idNo);
  TidyUp(list, 0x02, &ui, reporter);
  EXPECT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(Names(list), "ABCEF");
  EXPECT_TRUE(ui.BusyCursor().empty());
  EXPECT_EQ(Shades(), "DDLDD");
  EXPECT_TRUE(view.Notices().empty()) << "the shading was right already";
}

TEST_F(TidyUpTest, ListWithoutCriteriaIsNeverOffered) {
  TidyUp(list, 0, &ui, reporter);
  EXPECT_TRUE(ui.Boxes().empty());
  EXPECT_EQ(Names(list), "ABCEF");
}

TEST_F(TidyUpTest, NothingToAskWithoutLoneEntries) {
  // Removes C, the entry at index 2, so no set of one is left and TidyUp has nothing to ask.
  list.RemoveAt(2);
  TidyUp(list, 0x02, &ui, reporter);
  EXPECT_TRUE(ui.Boxes().empty());
  EXPECT_EQ(Shades(), "DDLL");
}

}  // namespace
}  // namespace tw
