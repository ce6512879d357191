/*
 * Tests that the folder-browse model turns typed text into the full path of an existing folder or
 * marks it invalid, and that a preset TFolderChoice and the list and state choices come back
 * through Result(). SetFolderText resolves a text against a tree folder, or against HOME when that
 * folder is empty. THomeAt therefore points HOME at a temporary folder for the length of each test
 * and puts the old value back afterwards.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "common/temp_folder.h"
#include "messages/message_catalogue.h"
#include "ui/browse_folder_model.h"

namespace tw {
namespace {

using testing::TTempFolder;

// HOME pointed at a folder of the test's own while it lives.
class THomeAt {
 public:
  explicit THomeAt(const std::string& home) {
    // old_ stays empty when HOME was unset, so the destructor can tell an unset variable from an
    // empty one and unset it again.
    if (const char* old = std::getenv("HOME")) old_ = old;
    ::setenv("HOME", home.c_str(), 1);
  }
  ~THomeAt() {
    if (old_) {
      ::setenv("HOME", old_->c_str(), 1);
    } else {
      ::unsetenv("HOME");
    }
  }

 private:
  std::optional<std::string> old_;
};

TEST(BrowseFolderModelTest, TextsBecomeFullPathsOfExistingFolders) {
  TTempFolder temp;
  ASSERT_TRUE(temp.Ok());
  const std::string root = temp.Path();
  std::filesystem::create_directories(root + "/home/photos");
  std::filesystem::create_directories(root + "/base/sub");
  temp.Write("base/file.txt", "x");
  // Created after the folders exist and kept alive to the end of the test, so "~" in the cases
  // below resolves to root/home.
  THomeAt home(root + "/home");

  struct TCase {
    std::string Text;
    std::optional<std::string> Full;  // nothing: not valid
  };
  const TCase cases[] = {
      {root + "/base/sub", root + "/base/sub"},
      {root + "/base/sub/", root + "/base/sub"},
      {"  " + root + "//base/./sub/../sub  ", root + "/base/sub"},
      {"sub", root + "/base/sub"},  // taken from the tree's folder
      {"..", root},
      {"~", root + "/home"},
      {"~/photos", root + "/home/photos"},
      {"/", "/"},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"missing", std::nullopt},
      {"file.txt", std::nullopt},  // a file is no folder
      {Str(lblSelectOrEnter), std::nullopt},
  };
  TBrowseFolderModel model(TFolderChoice{});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    // Every case resolves against root/base, so "sub" becomes root/base/sub and ".." becomes root.
    model.SetFolderText(c.Text, root + "/base");
    EXPECT_EQ(model.Valid(), c.Full.has_value());
    // An invalid text shows the catalogue's invalid-folder caption and leaves Result().folder
    // empty.
    EXPECT_EQ(model.DirCaption(), c.Full.value_or(Str(lblInvalidDirSelected)));
    EXPECT_EQ(model.Result().folder, c.Full.value_or(""));
  }
}

TEST(BrowseFolderModelTest, RelativeTextWithoutATreeFolderStartsAtHome) {
  TTempFolder temp;
  ASSERT_TRUE(temp.Ok());
  std::filesystem::create_directories(temp.Path() + "/music");
  THomeAt home(temp.Path());
  TBrowseFolderModel model(TFolderChoice{});
  model.SetFolderText("music", "");
  EXPECT_EQ(model.Result().folder, temp.Path() + "/music");
}

TEST(BrowseFolderModelTest, PresetAndChoicesMakeTheResult) {
  TTempFolder temp;
  ASSERT_TRUE(temp.Ok());
  // Result() drops the preset's trailing slash, while list 1 and state 2 pass through unchanged.
  TBrowseFolderModel model(TFolderChoice{temp.Path() + "/", 1, 2});
  EXPECT_TRUE(model.Valid());
  EXPECT_EQ(model.Result(), (TFolderChoice{temp.Path(), 1, 2}));

  model.SetList(0);
  model.SetState(0);
  EXPECT_EQ(model.Result(), (TFolderChoice{temp.Path(), 0, 0}));
  // Only folder states are offered; anything else is the usual recursive scan.
  model.SetState(4);
  // Out-of-range values fall back: state 4 reads back as 1 and list 7 as 0.
  EXPECT_EQ(model.State(), 1);
  model.SetList(7);
  EXPECT_EQ(model.List(), 0);

  // A preset that no longer exists leaves the dialog without a folder.
  TBrowseFolderModel gone(TFolderChoice{temp.Path() + "/gone", 0, 3});
  EXPECT_FALSE(gone.Valid());
  // Only the folder is cleared; the preset's list 0 and state 3 are kept.
  EXPECT_EQ(gone.Result(), (TFolderChoice{"", 0, 3}));
}

}  // namespace
}  // namespace tw
