/*
 * Tests the folder tree that records touched folders and the search that offers emptied ones for
 * removal. The first tests build trees with FindOrAdd and read them back through Shape: siblings
 * stay sorted, a folder added later adopts the descendants already present, and letter case makes
 * a separate node. The fixture tests create real folders below a temporary root and add some of
 * them to a TTwTouchedDirectories. They queue answers in a fake user interface, then compare the
 * folders the dialog asked about, read from its quoted text, and the folders left on disk.
 */
#include "results/directory_tree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/fake_user_interface.h"
#include "common/temp_folder.h"
#include "messages/message_catalogue.h"
#include "results/tw_touched_directories.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

// The tree as text: each node's path, children in brackets.
std::string Shape(const TDirEntry* node) {
  std::string out;
  for (; node != nullptr; node = node->Next) {
    if (!out.empty()) out += ' ';
    out += node->Path;
    // Recursion writes a node's children in brackets straight after it, so nesting in the string
    // mirrors nesting in the tree.
    if (node->FirstChild != nullptr) out += "[" + Shape(node->FirstChild) + "]";
  }
  return out;
}

TEST(DirectoryTree, KeepsSiblingsSortedAndDescendantsBelow) {
  TDirectoryTree tree;
  tree.FindOrAdd("/m/");
  tree.FindOrAdd("/c/x/");
  tree.FindOrAdd("/z/");
  tree.FindOrAdd("/c/x/y/");
  tree.FindOrAdd("/a/");
  // "/c/x/y/" goes below "/c/x/", while "/c/" is never created, so "/c/x/" is a top-level node
  // sorted among the others.
  EXPECT_EQ(Shape(tree.First()), "/a/ /c/x/[/c/x/y/] /m/ /z/");
}

TEST(DirectoryTree, AnAncestorAdoptsEveryDescendantSibling) {
  TDirectoryTree tree;
  for (const char* path : {"/x/a/", "/x/b/c/", "/xy/", "/y/"}) tree.FindOrAdd(path);
  // Adding "/x/" after its descendants moves "/x/a/" and "/x/b/c/" under it; "/xy/" shares the
  // prefix "/x" but not "/x/", so it stays a sibling.
  TDirEntry* x = tree.FindOrAdd("/x/");
  EXPECT_EQ(Shape(tree.First()), "/x/[/x/a/ /x/b/c/] /xy/ /y/");
  EXPECT_EQ(tree.FindOrAdd("/x"), x) << "the missing slash is supplied";
  EXPECT_EQ(x->Tag, 0u);
  // The new "/x/b/" slots between "/x/" and "/x/b/c/", taking the latter as its child: six nodes
  // in all.
  tree.FindOrAdd("/x/b/");
  EXPECT_EQ(Shape(tree.First()), "/x/[/x/a/ /x/b/[/x/b/c/]] /xy/ /y/");
  EXPECT_EQ(tree.NodeCount(), 6u);
}

TEST(DirectoryTree, LetterCaseMakesAnotherFolder) {
  TDirectoryTree tree;
  TDirEntry* upper = tree.FindOrAdd("/A/B/");
  TDirEntry* lower = tree.FindOrAdd("/a/");
  // Paths compare with letter case, so "/A/B/" and "/a/" are separate nodes, and the uppercase one
  // sorts first.
  EXPECT_NE(upper, lower);
  EXPECT_EQ(Shape(tree.First()), "/A/B/ /a/");
  EXPECT_EQ(tree.FindOrAdd("/a/"), lower);
  // Free drops every node and leaves the tree empty.
  tree.Free();
  EXPECT_TRUE(tree.Empty());
  EXPECT_EQ(tree.NodeCount(), 0u);
}

// ---------------------------------------------------------------- empty-folder search

enum : int { kYes = 0, kNo = 1, kAll = 2, kNone = 3 };

class EmptyFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.Ok());
    root = temp_.Folder();
  }

  // Creates the folder with any missing parents and returns its full path, which is what FindOrAdd
  // is given.
  std::string Dir(const std::string& relative) {
    fs::create_directories(root + relative);
    return root + relative;
  }
  // A one-byte file is enough to keep a folder from being empty.
  void File(const std::string& relative) { std::ofstream(root + relative) << "x"; }
  bool Exists(const std::string& relative) const { return fs::exists(root + relative); }

  // The folders the search asked about, in order.
  std::vector<std::string> Asked() const {
    std::vector<std::string> out;
    for (const TCountdownCall& call : ui.Countdowns()) {
      // Each question holds the folder's full path between its first two double quotes; cutting
      // off the root leaves the relative path the tests compare.
      const size_t open = call.Text.find('"');
      const size_t close = call.Text.find('"', open + 1);
      out.push_back(call.Text.substr(open + 1, close - open - 1).substr(root.size()));
    }
    return out;
  }

  testing::TTempFolder temp_{"twtree"};
  std::string root;
  TFakeUserInterface ui;
  TTwTouchedDirectories tree;
};

TEST_F(EmptyFoldersTest, OnlyTouchedFoldersAreOffered) {
  // Only "x/y/" is touched, so "x/", though left empty, is never offered and survives.
  tree.FindOrAdd(Dir("x/y/"));
  ui.QueueCountdownIndex(kYes);
  tree.RemoveEmptyFolders(&ui);
  EXPECT_EQ(Asked(), std::vector<std::string>{"x/y/"});
  EXPECT_FALSE(Exists("x/y"));
  EXPECT_TRUE(Exists("x"));
  // After the search the tree holds no nodes.
  EXPECT_TRUE(tree.Empty());

  const TCountdownCall call = ui.Countdowns().at(0);
  EXPECT_EQ(call.Caption, Str(strConfirmation));
  // The four labels come in the order of the kYes..kNone indices the tests queue.
  EXPECT_EQ(call.Labels, (std::vector<std::string>{Str(lblYes), Str(lblNo), Str(lblAll), Str(lblNone)}));
  EXPECT_EQ(call.DefaultIndex, 0);
  EXPECT_LT(call.Seconds, 0) << "no countdown";
  EXPECT_EQ(call.Text, "目录 \"" + root + "x/y/\" 已经空了.\r\n要删除它吗?");
}

// The question is a template of the dialog's count: a "%" in a name must not become one.
TEST_F(EmptyFoldersTest, PercentSignsInTheFolderNameReachTheDialogEscaped) {
  tree.FindOrAdd(Dir("50%d/"));
  // No leaves the folder, so the test can see it survive.
  ui.QueueCountdownIndex(kNo);
  tree.RemoveEmptyFolders(&ui);
  EXPECT_EQ(ui.Countdowns().at(0).Text, "目录 \"" + root + "50%%d/\" 已经空了.\r\n要删除它吗?");
  EXPECT_TRUE(Exists("50%d"));
}

TEST_F(EmptyFoldersTest, FolderOnTheWayToATouchedOneIsRemovedWithIt) {
  tree.FindOrAdd(Dir("x/"));
  // "x/" is touched and so is "x/y/z/" below it; only the top folder is asked about, and Yes
  // removes it with everything emptied beneath.
  tree.FindOrAdd(Dir("x/y/z/"));
  ui.QueueCountdownIndex(kYes);
  tree.RemoveEmptyFolders(&ui);
  EXPECT_EQ(Asked(), std::vector<std::string>{"x/"});
  EXPECT_FALSE(Exists("x"));
}

TEST_F(EmptyFoldersTest, UntouchedSubfolderOrFileKeepsAFolderFromBeingOffered) {
  tree.FindOrAdd(Dir("a/"));
  // An untouched subfolder keeps "a/" from being offered and a file keeps "b/"; "gone/" never
  // existed and is passed over without a question.
  Dir("a/untouched/");
  tree.FindOrAdd(Dir("b/"));
  File("b/file");
  tree.FindOrAdd(Dir("b/inner/"));
  tree.FindOrAdd(root + "gone/");
  // Every question here gets Yes.
  ui.SetCountdownIndex(kYes);
  tree.RemoveEmptyFolders(&ui);
  EXPECT_EQ(Asked(), std::vector<std::string>{"b/inner/"});
  EXPECT_TRUE(Exists("a/untouched"));
  EXPECT_TRUE(Exists("b/file"));
  EXPECT_FALSE(Exists("b/inner"));
}

TEST_F(EmptyFoldersTest, NoKeepsTheFolderAndGoesOn) {
  tree.FindOrAdd(Dir("a/"));
  tree.FindOrAdd(Dir("b/"));
  // Answers are taken in order, No for "a/" and Yes for "b/": a No does not end the search.
  ui.QueueCountdownIndex(kNo);
  ui.QueueCountdownIndex(kYes);
  tree.RemoveEmptyFolders(&ui);
  EXPECT_EQ(Asked(), (std::vector<std::string>{"a/", "b/"}));
  EXPECT_TRUE(Exists("a"));
  EXPECT_FALSE(Exists("b"));
}

TEST_F(EmptyFoldersTest, AllRemovesTheRestWithoutAskingAndNoneStopsAtOnce) {
  tree.FindOrAdd(Dir("a/"));
  tree.FindOrAdd(Dir("b/"));
  tree.FindOrAdd(Dir("c/deep/"));
  tree.FindOrAdd(Dir("c/deep/er/"));
  tree.FindOrAdd(Dir("d/"));
  File("d/keeps");  // refuses to go, untested
  // Only the first question is asked; All then removes "b/", "c/deep/er/" and "c/deep/" unasked,
  // while "d/" holds a file and stays.
  ui.QueueCountdownIndex(kAll);
  tree.RemoveEmptyFolders(&ui);
  EXPECT_EQ(Asked(), std::vector<std::string>{"a/"});
  EXPECT_FALSE(Exists("a"));
  EXPECT_FALSE(Exists("b"));
  EXPECT_FALSE(Exists("c/deep"));
  EXPECT_TRUE(Exists("c")) << "nothing above a top-level folder is touched";
  EXPECT_TRUE(Exists("d/keeps"));

  ui.ClearCalls();
  tree.FindOrAdd(Dir("e/"));
  tree.FindOrAdd(Dir("f/"));
  // None ends the search after its first question: "f/" is never asked about, yet the tree is
  // emptied all the same.
  ui.QueueCountdownIndex(kNone);
  tree.RemoveEmptyFolders(&ui);
  EXPECT_EQ(Asked(), std::vector<std::string>{"e/"});
  EXPECT_TRUE(Exists("e"));
  EXPECT_TRUE(Exists("f"));
  EXPECT_TRUE(tree.Empty());
}

TEST_F(EmptyFoldersTest, AllStopsBottomUpAtAFolderThatHoldsSomething) {
  tree.FindOrAdd(Dir("a/"));
  tree.FindOrAdd(Dir("p/"));
  // With All, "p/q/r/" goes, but "p/q/" holds a file, so removal stops there and "p/" stays.
  tree.FindOrAdd(Dir("p/q/r/"));
  File("p/q/keeps");
  ui.QueueCountdownIndex(kAll);
  tree.RemoveEmptyFolders(&ui);
  EXPECT_FALSE(Exists("p/q/r"));
  EXPECT_TRUE(Exists("p/q/keeps"));
  EXPECT_TRUE(Exists("p"));
}

// photos -> real was named for the scan: folders emptied below it are removed through the
// link, shown as the scan listed them; a link below a named folder still leads nowhere.
TEST_F(EmptyFoldersTest, LinksInTheNamedPartAreFollowed) {
  Dir("real/emptied/");
  Dir("outside/empty/");
  // photos links to real by a relative target, and real/sub links out to outside.
  fs::create_directory_symlink("real", root + "photos");
  fs::create_directory_symlink(root + "outside", root + "real/sub");
  tree.FindOrAdd(root + "photos/emptied/");
  tree.FindOrAdd(root + "photos/sub/empty/");
  ui.SetCountdownIndex(kYes);
  // The second argument names the folders the scan was given. Both folders are asked about as the
  // scan listed them, but only photos/emptied/ is removed through the named link; real/sub lies
  // below the named folder and is not followed, so outside/empty stays.
  tree.RemoveEmptyFolders(&ui, {root + "photos"});
  EXPECT_EQ(Asked(), (std::vector<std::string>{"photos/emptied/", "photos/sub/empty/"}));
  EXPECT_FALSE(Exists("real/emptied"));
  EXPECT_TRUE(Exists("outside/empty"));
}

TEST_F(EmptyFoldersTest, FolderSwappedForALinkIsNotFollowed) {
  Dir("outside/empty/");
  tree.FindOrAdd(Dir("scan/"));
  tree.FindOrAdd(root + "scan/sub/empty/");
  // scan/sub turns into a link only after the tree was filled, and no folder is named, so the
  // search does not reach through it.
  fs::create_directory_symlink(root + "outside", root + "scan/sub");
  ui.SetCountdownIndex(kAll);
  tree.RemoveEmptyFolders(&ui);
  EXPECT_TRUE(Exists("outside/empty"));
}

}  // namespace
}  // namespace tw
