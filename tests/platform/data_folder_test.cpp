// The data folder: installed beside bin/ as share/twinsift-pro/, else the build tree's copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/temp_folder.h"
#include "platform/data_folder.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

TEST(DataFolderTest, InstalledFolderFirstThenTheBuildTreesCopy) {
  const testing::TTempFolder temp;
  const fs::path root = temp.Path();
  const std::string bin = (root / "usr/bin/").string();
  fs::create_directories(bin);
  // Neither there: the installed place, so a message can name where files belong.
  EXPECT_EQ(DataFolderFor(bin), bin + "../share/twinsift-pro/");
  fs::create_directories(root / "usr/bin/data");
  EXPECT_EQ(DataFolderFor(bin), bin + "data/");
  fs::create_directories(root / "usr/share/twinsift-pro");
  EXPECT_EQ(DataFolderFor(bin), bin + "../share/twinsift-pro/");
  EXPECT_EQ(DataFolderFor((root / "usr/bin").string()), bin + "../share/twinsift-pro/");  // no final slash
  EXPECT_EQ(DataFolderFor(""), "");
}

TEST(DataFolderTest, RunningProgramFindsTheBuildTreesCopy) {
  EXPECT_EQ(ExecutableFolder().back(), '/');
  EXPECT_TRUE(fs::is_regular_file(DataFolder() + "en.twl")) << DataFolder();
}

}  // namespace
}  // namespace tw
