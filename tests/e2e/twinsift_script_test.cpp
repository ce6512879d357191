// The console program run as a process: a scan exported as text, result files written and
// read back, damaged result files, and the exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/registry.h"

#include "common/temp_folder.h"
#include "e2e/process_files.h"

namespace {

namespace fs = std::filesystem;
using tw::testing::Quote;
using tw::testing::ReadAll;
using tw::testing::WriteAll;

// Fixture that runs the built console program as its own process on a tree in a temporary folder.
// The tree holds two equal 17-byte files, one other 17-byte file and three equal 2-byte files, so
// a scan by size and content yields two sets.
class TwinsiftProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = tw::testing::TwinsiftProgram();
    ASSERT_TRUE(fs::exists(program_)) << "twinsift not built at " << program_;
    ASSERT_TRUE(temp_.Ok());
    dir_ = temp_.Path();
    // The settings store of this test alone: the user's own is never read or written.
    ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    WriteAll(dir_ / "tree/a/one.bin", "duplicate content");
    WriteAll(dir_ / "tree/b/two.bin", "duplicate content");
    // It has the same size as one.bin and two.bin but other bytes, so only the content comparison
    // keeps it out of their set.
    WriteAll(dir_ / "tree/b/odd.bin", "something else!!!");
    WriteAll(dir_ / "tree/c/x.dat", "xx");
    WriteAll(dir_ / "tree/c/y.dat", "xx");
    WriteAll(dir_ / "tree/c/z.dat", "xx");
  }

  // Runs the program with stdin from /dev/null; keeps its output. The texts checked are the
  // built-in Chinese ones, whatever language the machine running the tests speaks.
  int Run(const std::vector<std::string>& args) {
    std::string command = "env -u LC_ALL LC_MESSAGES=zh_CN.UTF-8 " + Quote(program_.string());
    for (const std::string& arg : args) command += " " + Quote(arg);
    command += " </dev/null >" + Quote((dir_ / "stdout").string()) + " 2>" + Quote((dir_ / "stderr").string());
    const int status = std::system(command.c_str());
    out_ = ReadAll(dir_ / "stdout");
    err_ = ReadAll(dir_ / "stderr");
    // A run ended by a signal gives -1, so it can never pass for an exit status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string Path(const char* name) const { return (dir_ / name).string(); }
  std::string Tree() const { return (dir_ / "tree").string(); }

  // The scan options come first and -run ends them, so the caller's arguments act on the finished
  // result list.
  int Scan(const std::vector<std::string>& after) {
    std::vector<std::string> args{"-execmode", "p", "-addfolder", Tree(), "-setcompare", "s", "c", "-run"};
    args.insert(args.end(), after.begin(), after.end());
    return Run(args);
  }

  fs::path program_;
  tw::testing::TTempFolder temp_{"tw_e2e"};
  fs::path dir_;
  std::string out_;
  std::string err_;
};

TEST_F(TwinsiftProcessTest, ScanExportedAsTextListsEachSetWithItsColumns) {
  ASSERT_EQ(Scan({"-exportresults", "t", Path("out.txt"), "-close"}), 0) << err_;
  const std::string text = ReadAll(dir_ / "out.txt");
  // shade+check, name, folder with its slash, size, date text, CRC32 in upper-case hex.
  const std::regex line(R"(([01])0\t([^\t]+)\t([^\t]+/)\t(\d+)\t([^\t]{1,29})\t([0-9A-F]{8})\r\n)");
  std::vector<std::string> rows;
  std::string shades;
  for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it) {
    // Each row becomes its full path plus its size, for example "<tree>/a/one.bin 17". After
    // sorting, the rows can be compared whatever order the sets came in.
    rows.push_back((*it)[3].str() + (*it)[2].str() + " " + (*it)[4].str());
    shades += (*it)[1].str();
  }
  ASSERT_EQ(rows.size(), 5u) << text;
  // Five newlines for five matched rows means the export holds no other line: no header, no blank
  // line, and no row for odd.bin.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5);
  std::vector<std::string> sorted = rows;
  std::sort(sorted.begin(), sorted.end());
  const std::string t = Tree();
  EXPECT_EQ(sorted, (std::vector<std::string>{t + "/a/one.bin 17", t + "/b/two.bin 17", t + "/c/x.dat 2",
                                              t + "/c/y.dat 2", t + "/c/z.dat 2"}));
  // Two sets, shaded alternately and kept together.
  EXPECT_TRUE(shades == "11000" || shades == "00111" || shades == "11100" || shades == "00011") << shades;
}

TEST_F(TwinsiftProcessTest, ResultFileRoundTripsByteForByte) {
  ASSERT_EQ(Scan({"-checklast", "-sortby", "s", "b", "-exportresults", "b", Path("first.twr")}), 0) << err_;
  const std::string first = ReadAll(dir_ / "first.twr");
  // Header() builds 23 bytes (6+2+2+4+4+4+1), so a real file must hold more than a bare header.
  ASSERT_GT(first.size(), 23u);
  EXPECT_EQ(first.substr(0, 6), "TwReLi");

  // As the first argument, and through the command.
  ASSERT_EQ(Run({Path("first.twr"), "-exportresults", "b", Path("second.twr")}), 0) << err_;
  EXPECT_EQ(ReadAll(dir_ / "second.twr"), first);
  // The target is named without an extension, and the file is expected under "third.twr".
  ASSERT_EQ(Run({"-importresults", Path("second.twr"), "-exportresults", Path("third")}), 0) << err_;
  EXPECT_EQ(ReadAll(dir_ / "third.twr"), first);
}

// A Bytes value of "truncated" is a marker: the test puts the good file minus its last byte in its
// place.
struct TBadFile {
  const char* Name;
  std::string Bytes;
  const char* Reason;   // the reason text in the message
  bool ListSurvives;
};

// After the magic, the fields are written least significant byte first: version (2 bytes), 0 (2),
// n (4), s (4), 0 (4) and the byte 5. For example, Header(1, 1, 1) is "TwReLi" 01 00 00 00 01 00
// 00 00 01 00 00 00 00 00 00 00 05.
std::string Header(uint16_t version, int32_t n, int32_t s) {
  std::string h = "TwReLi";
  auto put = [&h](uint64_t v, int width) {
    // Byte i of a field takes bits 8i to 8i+7 of v.
    for (int i = 0; i < width; ++i) h.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  put(version, 2);
  put(0, 2);
  put(static_cast<uint32_t>(n), 4);
  put(static_cast<uint32_t>(s), 4);
  put(0, 4);
  put(5, 1);
  return h;
}

class TwinsiftBadFileTest : public TwinsiftProcessTest, public ::testing::WithParamInterface<TBadFile> {};

TEST_P(TwinsiftBadFileTest, FailsWithItsStatusAndLeavesTheList) {
  const TBadFile& c = GetParam();
  ASSERT_EQ(Scan({"-exportresults", "b", Path("good.twr")}), 0) << err_;
  const std::string good = ReadAll(dir_ / "good.twr");
  std::string bytes = c.Bytes;
  if (bytes == "truncated") bytes = good.substr(0, good.size() - 1);
  WriteAll(dir_ / "bad.twr", bytes);

  // The on-error export shows what the failed import left of the list.
  EXPECT_EQ(Run({"-execmode", "p", "-importresults", Path("good.twr"), "-onerror", "exportresults", "b",
                 Path("after.twr"), "-importresults", Path("bad.twr")}),
            1);
  EXPECT_NE(err_.find(c.Reason), std::string::npos) << err_;
  EXPECT_NE(err_.find(Path("bad.twr")), std::string::npos) << err_;
  // Empty, wrong-magic and wrong-version files leave the loaded list whole. A truncated one leaves
  // it empty.
  if (c.ListSurvives) {
    EXPECT_EQ(ReadAll(dir_ / "after.twr"), good);
  } else {
    EXPECT_FALSE(fs::exists(dir_ / "after.twr"));  // an empty list writes nothing
  }
}

INSTANTIATE_TEST_SUITE_P(
    Codes, TwinsiftBadFileTest,
    ::testing::Values(TBadFile{"Truncated", "truncated", "文件格式问题", false},
                      TBadFile{"Empty", "", "文件是空的", true},
                      TBadFile{"WrongMagic", "TwCaLi" + Header(1, 1, 1).substr(6), "文件头不合法", true},
                      TBadFile{"Version2", Header(2, 1, 1), "文件格式版本不支持", true}),
    [](const auto& info) { return info.param.Name; });

TEST_F(TwinsiftProcessTest, UsageWithoutArgumentsAndStatusOneForABadCommandLine) {
  EXPECT_EQ(Run({}), 0);
  EXPECT_EQ(out_.rfind("用法: twinsift [", 0), 0u) << out_;
  // An unknown option fails with status 1, and its name appears on either output stream.
  EXPECT_EQ(Run({"-execmode", "p", "-frobnicate"}), 1);
  EXPECT_NE((out_ + err_).find("frobnicate"), std::string::npos) << out_ << err_;  // always a box
  EXPECT_EQ(Run({"-execmode", "p", "-deletechecked", "p"}), 1);
  EXPECT_NE(err_.find("DeleteCheckedFiles"), std::string::npos) << err_;
}

TEST_F(TwinsiftProcessTest, ShowLogWritesTheScanLogToStandardOutput) {
  ASSERT_EQ(Scan({"-showlog"}), 0) << err_;
  // Only a digit and a line count are checked, not the wording of the log.
  EXPECT_NE(out_.find("5"), std::string::npos);
  EXPECT_GE(std::count(out_.begin(), out_.end(), '\n'), 2) << out_;
}

// ---------------------------------------------------------------- the settings store

class TwinsiftSettingsTest : public TwinsiftProcessTest {
 protected:
  // This lies under the XDG_CONFIG_HOME that SetUp points into the temporary folder.
  fs::path Store() const { return dir_ / "config/twinsift-pro/user.reg"; }

  // Writes a registry-export text: a header line, the key's section line, then the caller's value
  // lines.
  void WriteStore(const std::string& values) {
    WriteAll(Store(), "Windows Registry Editor Version 5.00\n\n"
                      "[HKEY_CURRENT_USER\\Software\\Quillmoor\\Twinsift Pro]\n" + values);
  }

  // The stored value as text: the string, or the dword in decimal.
  std::string Stored(const char* name) const {
    // The store is read as the user hive, beside a machine hive path in the temporary folder.
    tw::TRegistry reg(tw::THive::CurrentUser, tw::THiveFiles{Store().string(), (dir_ / "machine.reg").string()});
    if (!reg.OpenKeyReadOnly("\\Software\\Quillmoor\\Twinsift Pro")) return "(no key)";
    uint32_t number = 0;
    // A dword is tried before a string. "(no key)" and "(missing)" keep the absent cases apart
    // from real values.
    if (reg.ReadDword(name, number)) return std::to_string(number);
    std::string text;
    return reg.ReadString(name, text) ? text : "(missing)";
  }

  // The names of the files in the sets of a text export.
  std::set<std::string> NamesFound() const {
    std::set<std::string> names;
    std::istringstream lines(ReadAll(dir_ / "out.txt"));
    std::string line;
    while (std::getline(lines, line)) {
      const size_t tab = line.find('\t');
      // Takes the second tab-separated column, the name. A line without a tab is skipped.
      if (tab != std::string::npos) names.insert(line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1));
    }
    return names;
  }
};

// same.txt comes twice with sizes 1 and 2, so it pairs only by name. The two hidden files hold
// equal 2-byte content.
TEST_F(TwinsiftSettingsTest, SavedSettingsChangeWhatAScanFinds) {
  WriteAll(dir_ / "tree/a/same.txt", "1");
  WriteAll(dir_ / "tree/b/same.txt", "22");
  WriteAll(dir_ / "tree/a/.h1", "hh");
  WriteAll(dir_ / "tree/b/.h2", "hh");
  const std::set<std::string> everything{".h1", ".h2", "one.bin", "two.bin", "x.dat", "y.dat", "z.dat"};
  struct TCase {
    const char* Label;
    std::string Values;
    std::set<std::string> Found;
  };
  const std::vector<TCase> cases = {
      {"stored defaults", "", everything},
      {"names only",
       "\"Comp_Filename\"=dword:00000001\n\"Comp_Size\"=dword:00000000\n\"Comp_Content\"=dword:00000000\n",
       {"same.txt"}},
      {"exclusion mask", "\"Scan_MaskEx\"=\"*.DAT\\r\\n\"\n\"Scan_MaskExStates\"=\"1\"\n",
       {".h1", ".h2", "one.bin", "two.bin"}},
      {"hidden files left out", "\"Scan_AttribMode\"=dword:00000001\n\"Scan_AttribHidden\"=dword:00000001\n",
       {"one.bin", "two.bin", "x.dat", "y.dat", "z.dat"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    WriteStore(c.Values);
    // Removing the old export means a run that writes nothing cannot pass on the previous case's
    // file.
    fs::remove(dir_ / "out.txt");
    // -nosavereg keeps the run from writing the store back, so each case reads only what
    // WriteStore put there.
    ASSERT_EQ(Run({"-execmode", "p", "-nosavereg", "-addfolder", Tree(), "-run", "-exportresults", "t", Path("out.txt")}),
              0)
        << err_;
    EXPECT_EQ(NamesFound(), c.Found);
  }
}

TEST_F(TwinsiftSettingsTest, FirstStartWritesTheDefaults) {
  ASSERT_EQ(Run({"-execmode", "p"}), 0) << err_;
  ASSERT_TRUE(fs::exists(Store()));
  EXPECT_EQ(Stored("Scan_MaskEx"), "*.so\r\n*.so.*\r\n*.ko\r\n*.o\r\n");
  EXPECT_EQ(Stored("Scan_MaskExStates"), "1111");
  // Stored lists are joined with CRLF, and each character of a States value belongs to one list
  // entry.
  EXPECT_EQ(Stored("Scan_DirsN"), "/usr\r\n/opt");
  EXPECT_EQ(Stored("Scan_DirsNStates"), "22");
  EXPECT_EQ(Stored("Comp_Size"), "1");
  EXPECT_EQ(Stored("Comp_Content"), "1");
  EXPECT_EQ(Stored("Comp_Filename"), "0");
}

// A refusal prevents a store from being created, and it prevents an existing store from changing.
// Without a refusal, the changes are saved.
TEST_F(TwinsiftSettingsTest, WhatAScriptChangesIsSavedUnlessItSaysNotTo) {
  for (const char* refusal : {"-nosavereg", "-dontsavereg"}) {
    SCOPED_TRACE(refusal);
    ASSERT_EQ(Run({"-execmode", "p", refusal, "-addfolder", Tree(), "-setcompare", "n"}), 0) << err_;
    EXPECT_FALSE(fs::exists(Store()));
  }
  WriteStore("\"Comp_Size\"=dword:00000001\n");
  const std::string before = ReadAll(Store());
  for (const char* refusal : {"-nosavereg", "-dontsavereg"}) {
    SCOPED_TRACE(refusal);
    // The refusal comes after the changing options and still holds, so it applies to the whole
    // command line.
    ASSERT_EQ(Run({"-execmode", "p", "-addfolder", Tree(), "-addmask", "x", "y", "*.dat", "-setcompare", "n", refusal,
                   "-run"}),
              0)
        << err_;
    EXPECT_EQ(ReadAll(Store()), before);
  }
  // -clearmasks leaves only the added mask. "-setcompare n" turns on the name comparison and turns
  // off size and content.
  ASSERT_EQ(Run({"-execmode", "p", "-clearmasks", "-addfolder", Tree(), "-addmask", "x", "y", "*.dat", "-setcompare",
                 "n"}),
            0)
      << err_;
  EXPECT_EQ(Stored("Scan_DirsN"), Tree());
  EXPECT_EQ(Stored("Scan_MaskEx"), "*.dat\r\n");
  EXPECT_EQ(Stored("Comp_Filename"), "1");
  EXPECT_EQ(Stored("Comp_Size"), "0");
  EXPECT_EQ(Stored("Comp_Content"), "0");
}

}  // namespace
