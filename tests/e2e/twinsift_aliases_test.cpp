// The console program against folders reached by more than one path (dot segments, doubled
// separators, symbolic links, bind mounts, the other list): one file is one record, and
// acting on "the duplicates" never takes away a file that has no copy. Also relative folders
// typed on the console, and paths too long for one system call.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "e2e/process_files.h"

namespace {

namespace fs = std::filesystem;
using tw::testing::Quote;
using tw::testing::ReadAll;
using tw::testing::WriteAll;

// Rows of a text export: set number (counted by the shade changing) → full paths.
std::vector<std::vector<std::string>> ExportedSets(const std::string& text) {
  std::vector<std::vector<std::string>> sets;
  char shade = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = text.find("\r\n", pos);
    const std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    pos = end == std::string::npos ? text.size() : end + 2;
    if (line.empty()) continue;
    const size_t tab1 = line.find('\t');
    const size_t tab2 = line.find('\t', tab1 + 1);
    const size_t tab3 = line.find('\t', tab2 + 1);
    if (tab3 == std::string::npos) continue;
    if (sets.empty() || line[0] != shade) sets.emplace_back();
    shade = line[0];
    sets.back().push_back(line.substr(tab2 + 1, tab3 - tab2 - 1) + line.substr(tab1 + 1, tab2 - tab1 - 1));
  }
  return sets;
}

class TwinsiftAliasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = tw::testing::TwinsiftProgram();
    ASSERT_TRUE(fs::exists(program_)) << "twinsift not built at " << program_;
    program_ = fs::absolute(program_);
    ASSERT_TRUE(temp_.Ok());
    dir_ = temp_.Path();
    fs::create_directories(dir_ / "home");
  }
  void TearDown() override {
    for (const fs::path& mount : mounts_) ::umount2(mount.c_str(), MNT_DETACH);
  }

  // Runs the program in folder cwd with stdin from /dev/null and a settings store of its own,
  // new for each run: the folders an earlier run saved would be scanned again.
  int Run(const std::vector<std::string>& args, const fs::path& cwd = {}) {
    fs::remove_all(dir_ / "home/config");
    std::string command = "cd " + Quote((cwd.empty() ? dir_ : cwd).string()) + " && HOME=" +
                          Quote((dir_ / "home").string()) + " XDG_CONFIG_HOME=" + Quote((dir_ / "home/config").string()) +
                          " XDG_DATA_HOME=" + Quote((dir_ / "home/data").string()) + " " + Quote(program_.string());
    for (const std::string& arg : args) command += " " + Quote(arg);
    command += " </dev/null >" + Quote((dir_ / "stdout").string()) + " 2>" + Quote((dir_ / "stderr").string());
    const int status = std::system(command.c_str());
    out_ = ReadAll(dir_ / "stdout");
    err_ = ReadAll(dir_ / "stderr");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string P(const std::string& relative) const { return (dir_ / relative).string(); }

  bool BindMount(const fs::path& from, const fs::path& to) {
    if (::mount(from.c_str(), to.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
    mounts_.push_back(to);
    return true;
  }

  fs::path program_;
  tw::testing::TTempFolder temp_{"tw_alias"};
  fs::path dir_;
  std::vector<fs::path> mounts_;
  std::string out_;
  std::string err_;
};

struct TAliasCase {
  const char* Name;
  // Folders added in this order; "l:" puts one into the library list, "x:" excludes it.
  std::vector<std::string> Folders;
  bool NeedsBindMount = false;
  bool PairFound = true;  // the twin pair d1/d2 is a set
  bool Handled = true;     // one twin is handled; otherwise none is
};

class TwinsiftAliasTableTest : public TwinsiftAliasTest {
 protected:
  // real/only.txt has no copy; real/d1.bin and real/sub/d2.bin are twins.
  void MakeTree() {
    WriteAll(dir_ / "t/real/only.txt", "the only copy");
    WriteAll(dir_ / "t/real/d1.bin", "twin content");
    WriteAll(dir_ / "t/real/sub/d2.bin", "twin content");
    WriteAll(dir_ / "t/real/sub/single.txt", "another lone file");
    fs::create_directory_symlink("real", dir_ / "t/alias");
    fs::create_directories(dir_ / "t/real/bind");
    fs::create_directories(dir_ / "dest");
  }

  std::vector<std::string> FolderArgs(const TAliasCase& c) const {
    std::vector<std::string> args;
    for (const std::string& folder : c.Folders) {
      args.push_back("-addfolder");
      if (folder.starts_with("l:") || folder.starts_with("x:")) {
        args.push_back(folder.substr(0, 1));
        args.push_back(P(folder.substr(2)));
      } else {
        args.push_back(P(folder));
      }
    }
    return args;
  }
};

TEST_F(TwinsiftAliasTableTest, NoEntryTwiceInASetAndNoLoneFileLost) {
  const TAliasCase cases[] = {
      {"dot segment", {"t/real", "t/./real"}},
      {"doubled slash", {"t/real", "t//real//"}},
      {"trailing dot-dot", {"t/real", "t/real/sub/.."}},
      {"symlinked folder", {"t/real", "t/alias"}},
      {"the same folder in both lists", {"t/real", "l:t/alias"}},
      // The link is part of the folder the person named: the actions follow it.
      {"reached through the link first", {"t/alias", "l:t/real"}},
      {"reached only through the link", {"t/alias"}},
      {"bind mount inside the tree", {"t/real"}, true},
      {"exclusion typed with a doubled slash", {"t/real", "x:t//real/sub"}, false, false, false},
      {"exclusion through a symlinked folder", {"t/real", "x:t/alias/sub"}, false, false, false},
  };
  const std::vector<std::vector<std::string>> actions = {
      {"-deletechecked", "p"},
      {"-recyclechecked", "p"},
      {"-movechecked", "p", "DEST"},
      {"-shortcutchecked", "p"},
  };
  for (const TAliasCase& c : cases) {
    for (const auto& action : actions) {
      SCOPED_TRACE(std::string(c.Name) + " / " + action[0]);
      fs::remove_all(dir_ / "t");
      fs::remove_all(dir_ / "dest");
      MakeTree();
      if (c.NeedsBindMount) {
        if (::geteuid() != 0) {
          fs::remove_all(dir_ / "t");
          continue;
        }
        ASSERT_TRUE(BindMount(dir_ / "t/real/sub", dir_ / "t/real/bind")) << std::strerror(errno);
      }
      std::vector<std::string> args{"-execmode", "p"};
      const std::vector<std::string> folders = FolderArgs(c);
      args.insert(args.end(), folders.begin(), folders.end());
      for (const char* a : {"-setcompare", "s", "c", "-run", "-exportresults", "t"}) args.push_back(a);
      args.push_back(P("sets.txt"));
      args.push_back("-checkfirst");
      for (const std::string& a : action) args.push_back(a == "DEST" ? P("dest") : a);
      const int status = Run(args);

      const auto sets = ExportedSets(ReadAll(dir_ / "sets.txt"));
      for (const auto& set : sets) {
        EXPECT_EQ(std::set<std::string>(set.begin(), set.end()).size(), set.size()) << ReadAll(dir_ / "sets.txt");
      }
      EXPECT_TRUE(fs::is_regular_file(dir_ / "t/real/only.txt"));
      EXPECT_TRUE(fs::is_regular_file(dir_ / "t/real/sub/single.txt"));
      const bool d1 = fs::is_regular_file(fs::symlink_status(dir_ / "t/real/d1.bin"));
      const bool d2 = fs::is_regular_file(fs::symlink_status(dir_ / "t/real/sub/d2.bin"));
      if (c.PairFound) {
        ASSERT_EQ(sets.size(), 1u) << ReadAll(dir_ / "sets.txt");
        EXPECT_EQ(sets[0].size(), 2u);
      } else {
        EXPECT_TRUE(sets.empty()) << ReadAll(dir_ / "sets.txt");
      }
      if (c.Handled) {
        EXPECT_EQ(status, 0) << out_ << err_;
        EXPECT_NE(d1, d2) << "exactly one twin is handled";
      } else {
        EXPECT_TRUE(d1 && d2) << "nothing is handled";
      }
      for (const fs::path& mount : mounts_) ::umount2(mount.c_str(), MNT_DETACH);
      mounts_.clear();
      fs::remove(dir_ / "sets.txt");
    }
  }
}

// Two hard links are two directory entries of one file: listed as a set, and removing one
// leaves the content under the other name.
TEST_F(TwinsiftAliasTest, HardLinksAreTwoEntriesAndDeletingOneKeepsTheContent) {
  WriteAll(dir_ / "t/first.bin", "linked content");
  fs::create_hard_link(dir_ / "t/first.bin", dir_ / "t/second.bin");
  ASSERT_EQ(Run({"-execmode", "p", "-addfolder", P("t"), "-setcompare", "s", "c", "-run", "-exportresults", "t",
                 P("sets.txt"), "-checkfirst", "-deletechecked", "p"}),
            0)
      << out_ << err_;
  const auto sets = ExportedSets(ReadAll(dir_ / "sets.txt"));
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].size(), 2u);
  const bool first = fs::exists(dir_ / "t/first.bin");
  const bool second = fs::exists(dir_ / "t/second.bin");
  ASSERT_NE(first, second);
  EXPECT_EQ(ReadAll(dir_ / (first ? "t/first.bin" : "t/second.bin")), "linked content");
}

TEST_F(TwinsiftAliasTest, RelativeFoldersAreTakenFromTheWorkingFolder) {
  WriteAll(dir_ / "photos/a.jpg", "same picture");
  WriteAll(dir_ / "photos/b.jpg", "same picture");
  WriteAll(dir_ / "fa/c.jpg", "same picture");
  WriteAll(dir_ / "s/d.jpg", "same picture");
  const struct {
    const char* Name;
    std::vector<std::string> Folder;  // the addfolder arguments as a shell passes them
    std::vector<std::string> Members;
  } cases[] = {
      {"plain word", {"photos"}, {"photos/a.jpg", "photos/b.jpg"}},
      {"options before a plain word", {"s", "photos"}, {"photos/a.jpg", "photos/b.jpg"}},
      {"dot slash", {"./fa"}, {"fa/c.jpg", "photos/a.jpg", "photos/b.jpg"}},
      {"a folder named like an option letter", {"s"}, {"photos/a.jpg", "photos/b.jpg", "s/d.jpg"}},
      {"dot-dot from a subfolder", {"../photos"}, {"photos/a.jpg", "photos/b.jpg"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const bool fromSub = std::string(c.Folder.back()).starts_with("..");
    std::vector<std::string> args{"-execmode", "p", "-addfolder"};
    args.insert(args.end(), c.Folder.begin(), c.Folder.end());
    // A second folder for the cases whose own folder holds only one copy.
    if (c.Members.size() > 2) {
      args.push_back("-addfolder");
      args.push_back("photos");
    }
    for (const char* a : {"-setcompare", "s", "c", "-run", "-exportresults", "t"}) args.push_back(a);
    args.push_back(P("sets.txt"));
    ASSERT_EQ(Run(args, fromSub ? dir_ / "fa" : dir_), 0) << out_ << err_;
    const auto sets = ExportedSets(ReadAll(dir_ / "sets.txt"));
    ASSERT_EQ(sets.size(), 1u) << ReadAll(dir_ / "sets.txt");
    std::vector<std::string> expected;
    for (const std::string& member : c.Members) expected.push_back(P(member));
    std::vector<std::string> got = sets[0];
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
    fs::remove(dir_ / "sets.txt");
  }
}

TEST_F(TwinsiftAliasTest, TwinsDeeperThanPathMaxAreFoundAndHandled) {
  // Each segment is well below NAME_MAX; together they pass PATH_MAX.
  const std::string segment(200, 'd');
  fs::path deep = dir_ / "t";
  fs::create_directories(deep);
  int fd = ::open(deep.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  std::string relative;
  for (int i = 0; i < 24; ++i) {
    ASSERT_EQ(::mkdirat(fd, segment.c_str(), 0700), 0);
    const int next = ::openat(fd, segment.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    ASSERT_GE(next, 0);
    fd = next;
    relative += segment + "/";
  }
  for (const char* name : {"twin1", "twin2"}) {
    const int file = ::openat(fd, name, O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::write(file, "deep twins", 10), 10);
    ::close(file);
  }
  ::close(fd);
  ASSERT_GT(P("t/" + relative).size(), static_cast<size_t>(PATH_MAX));

  ASSERT_EQ(Run({"-execmode", "p", "-addfolder", P("t"), "-setcompare", "s", "c", "-run", "-exportresults",
                 "t", P("sets.txt"), "-checkfirst", "-deletechecked", "p"}),
            0)
      << out_ << err_;
  const auto sets = ExportedSets(ReadAll(dir_ / "sets.txt"));
  ASSERT_EQ(sets.size(), 1u) << out_ << err_;
  EXPECT_EQ(sets[0].size(), 2u);
  // Exactly one twin is left, found again by a second scan that lists it alone.
  ASSERT_EQ(Run({"-execmode", "p", "-addfolder", P("t"), "-setcompare", "-run", "-exportresults", "t",
                 P("left.txt")}),
            0)
      << out_ << err_;
  const auto left = ExportedSets(ReadAll(dir_ / "left.txt"));
  size_t files = 0;
  for (const auto& set : left) files += set.size();
  EXPECT_EQ(files, 1u) << ReadAll(dir_ / "left.txt");
  // The tree is too deep for remove_all's paths on some libraries: empty it from the top.
  std::system(("rm -rf " + Quote(P("t"))).c_str());
}

}  // namespace
