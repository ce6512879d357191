/*
 * Tests for CreateCatfile, ComputeChecksums and CalcCrcOfSelected. Most tests fill the fixture's
 * list, write out.twc into a temporary folder through the recording host, and then read it back
 * with ReadCatalogue or compare its raw bytes. The fixture resets the shared message catalogue and
 * message mode and sends message boxes to a fake interface. Expected box texts are built with Fmt
 * from the same catalogue. The log length is noted when the fixture is built, so a test only sees
 * log lines it produced itself. The tests cover the byte layout, path modes and base ids, entry
 * selection, where checksums come from, failures, cancel, replacing the target file, and the CRC
 * menu action.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/little_endian.h"
#include "common/case_names.h"
#include "common/fake_user_interface.h"
#include "common/file_contents.h"
#include "common/temp_folder.h"
#include "engine/crc32.h"
#include "engine/criteria.h"
#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "messages/tw_log.h"
#include "platform/delphi_format.h"
#include "platform/file_time.h"
#include "platform/win_error.h"
#include "results/catfile_creator.h"
#include "results/catfile_creator_helpers.h"
#include "results/fake_result_view.h"
#include "results/result_list.h"

namespace tw {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using testing::FillList;
using testing::ReadCatalogue;
using testing::TListEntry;

// 2004-01-15 12:00 UTC: a winter date, so local and UTC convert back without a DST gap.
constexpr uint64_t kUtcTime = 127185840000000000ull;

class CatfileCreatorTest : public ::testing::Test {
 protected:
  CatfileCreatorTest() {
    // These singletons outlive each test, so their state is reset here; otherwise one test's mode
    // or user interface would leak into the next.
    TTwCatalogue::Instance().ResetToBuiltIn();
    TTwMessages::Instance().SetExecMode(TTwMessages::ExecModeDefault);
    TTwMessages::Instance().SetScriptActive(false);
    TTwMessages::Instance().SetUserInterface(&ui_);
    logStart_ = TTwLog::Instance().Count();
  }
  // ui_ is destroyed along with the fixture, so the messages singleton must not keep pointing at
  // it.
  ~CatfileCreatorTest() override { TTwMessages::Instance().SetUserInterface(nullptr); }

  bool Create(const TCatFileOptions& options, uint8_t scanCriteria = 0) {
    return CreateCatfile(list_, scanCriteria, options, host_);
  }

  TCatFileOptions Options(uint8_t pathMode, uint8_t dataFlags = 0, std::string base = {}) const {
    TCatFileOptions options;
    // Every test writes the same name inside its own temporary folder, and the checks read it back
    // from there.
    options.FileName = temp_.File("out.twc");
    options.PathMode = pathMode;
    options.DataFlags = dataFlags;
    options.BasePath = std::move(base);
    return options;
  }

  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : ui_.Boxes()) texts.push_back(box.Text);
    return texts;
  }

  std::vector<std::string> NewLogLines() const {
    const std::vector<std::string> lines = TTwLog::Instance().Lines();
    // Lines before logStart_ come from earlier tests and are skipped.
    return {lines.begin() + static_cast<std::ptrdiff_t>(logStart_), lines.end()};
  }

  static std::string Fmt(int key, std::initializer_list<TFormatArg> args) {
    return Format(TTwCatalogue::Instance().Msg(key).Text, args);
  }

  testing::TTempFolder temp_;
  TFakeUserInterface ui_;
  TResultList list_;
  testing::TRecordingCatfileHost host_;
  size_t logStart_ = 0;
};

// Each value becomes one char, so values up to 0xFF can be written as plain ints.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// ---------------------------------------------------------------- the byte layout

TEST_F(CatfileCreatorTest, OneFileWithCompletePathsHasTheHandCheckedLayout) {
  // Entry fields in order: path, name, size, list flags, CRC, sample, local date, attributes.
  FillList(list_, {{"/c/a/", "b.txt", 0x0102030405ull, reCrcKnown | reSampleKnown, 0x11223344, 0x55667788,
                    FileTimeToLocalFileTime(kUtcTime), 0x21}});
  ASSERT_TRUE(Create(Options(cpmComplete, cdfChecksums)));

  const std::string bytes = testing::ReadAll(temp_.File("out.twc"));
  std::string expected = "TwCatF";
  expected += Bytes({0, 0, 0x02, 0});               // version 0, flags: checksums
  expected += std::string(8, '\0');                 // write time, compared apart
  expected += Bytes({1, 0});                        // writer mark, reserved
  expected += Bytes({1, 0, 0, 0, 2, 0, 0, 0});      // one file, two directories
  expected += Bytes({0, 0, 0, 0});                  // base id: complete paths
  expected += std::string(8, '\0');
  expected += Bytes({0, 0, 0, 0});                  // extra slots
  expected += std::string(4, '\0');
  expected += Bytes({1, 4, 0, 0, 0, 0xE9, 0xFD, 0, 0, 0});  // code page 65001, end of list
  // Directory "c": id 1 below the root.
  expected += Bytes({0x10, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0}) + std::string(8, '\0') + "c" + Bytes({0});
  // Directory "a": id 2 below 1.
  expected += Bytes({0x10, 0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 0, 0, 0}) + std::string(8, '\0') + "a" + Bytes({0});
  // File "b.txt" in directory 2.
  expected += Bytes({0x21, 0, 0, 0, 2, 0, 0, 0, 5, 0});
  // The 8-byte size is little-endian: 0x0102030405 is written as 05 04 03 02 01 00 00 00.
  expected += Bytes({0x05, 0x04, 0x03, 0x02, 0x01, 0, 0, 0});
  std::string time;
  // The list holds local time, but the catalogue stores UTC, so the expected bytes use kUtcTime.
  PutU64(time, kUtcTime);
  expected += time;
  // The CRC and sample follow, each little-endian (0x11223344 becomes 44 33 22 11), then one byte,
  // the name and its terminating zero.
  expected += Bytes({0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55, 0x03}) + "b.txt" + Bytes({0});

  ASSERT_EQ(bytes.size(), expected.size());
  // Bytes 10 to 17 hold the write time, which changes on every run, so the bytes before and after
  // are compared on their own and the time is only required to be nonzero.
  EXPECT_EQ(bytes.substr(0, 10), expected.substr(0, 10));
  EXPECT_NE(GetU64(BytesOf(bytes, 10)), 0u);
  EXPECT_EQ(bytes.substr(18), expected.substr(18));
}

TEST_F(CatfileCreatorTest, WithoutChecksumsTheFieldsAndFlagsAreZero) {
  // The list marks the checksums as known, but without cdfChecksums neither they nor their flags
  // may reach the file.
  FillList(list_, {{"/c/", "b.txt", 7, reCrcKnown | reSampleKnown, 0x11223344, 0x55667788}});
  ASSERT_TRUE(Create(Options(cpmComplete, 0)));
  const testing::TCatalogueContent content = ReadCatalogue(temp_.File("out.twc"));
  EXPECT_EQ(content.Header.Flags, 0);
  ASSERT_EQ(content.Entries.size(), 2u);
  // Entries[1] is the file, because the entry for directory "c" is written first.
  EXPECT_EQ(content.Entries[1].Crc, 0u);
  EXPECT_EQ(content.Entries[1].MiddleSample, 0u);
  EXPECT_EQ(content.Entries[1].Flags, 0);
}

// ---------------------------------------------------------------- path modes

struct TPathCase {
  const char* Label;
  std::vector<TListEntry> Entries;
  uint8_t PathMode;
  std::string BasePath;
  uint32_t BaseId;
  std::vector<std::string> Files;
  int Message;  // -1 for none; else the message, formatted with the base and MessagePath
  std::string MessagePath;
};

class CatfilePathModeTest : public CatfileCreatorTest, public ::testing::WithParamInterface<TPathCase> {};

TEST_P(CatfilePathModeTest, BaseIdFilesAndMessage) {
  const TPathCase& c = GetParam();
  FillList(list_, c.Entries);
  ASSERT_TRUE(Create(Options(c.PathMode, 0, c.BasePath)));
  const testing::TCatalogueContent content = ReadCatalogue(temp_.File("out.twc"));
  EXPECT_EQ(content.Header.BaseId, c.BaseId);
  EXPECT_EQ(content.Files, c.Files);
  if (c.Message < 0) {
    EXPECT_TRUE(ui_.Boxes().empty());
    return;
  }
  std::string base = c.BasePath;
  // A trailing slash is added so the expected text matches whichever way BasePath was written.
  // Every row with a message sets a non-empty BasePath, which back() needs.
  if (base.back() != '/') base += '/';
  // Only the relative message takes a second argument: the common folder that was used in place of
  // the base.
  const std::string expected = c.Message == msgCatfileBadBasePathRelative ? Fmt(c.Message, {base, c.MessagePath})
                                                                            : Fmt(c.Message, {base});
  EXPECT_THAT(BoxTexts(), ElementsAre(expected));
}

// With cpmNeeded, the base is the deepest folder shared by all files that holds no file itself.
// "/c/a/x/" and "/c/a/y/" share c/a, giving id 2. A file in "/c/" stops the base at c, giving id
// 1. With cpmBelowBase and a file outside "/d/foo/", the base falls back to the common "/d/" (id
// 1), and the relative message names it.
INSTANTIATE_TEST_SUITE_P(
    Modes, CatfilePathModeTest,
    ::testing::Values(
        TPathCase{"complete", {{"/c/a/", "b.txt"}}, cpmComplete, "", 0, {"c/a/b.txt"}, -1, ""},
        TPathCase{"needed", {{"/c/a/", "b.txt"}}, cpmNeeded, "", 2, {"b.txt"}, -1, ""},
        TPathCase{"needed, common folder above two", {{"/c/a/x/", "1"}, {"/c/a/y/", "2"}}, cpmNeeded, "", 2,
                  {"x/1", "y/2"}, -1, ""},
        TPathCase{"needed, a folder holding files stops the descent", {{"/c/", "1"}, {"/c/a/", "2"}}, cpmNeeded, "", 1,
                  {"1", "a/2"}, -1, ""},
        TPathCase{"needed, two trees have nothing in common", {{"/x/", "1"}, {"/y/", "2"}}, cpmNeeded, "", 0,
                  {"x/1", "y/2"}, -1, ""},
        TPathCase{"needed, a file right in the root", {{"/", "top"}, {"/x/", "1"}}, cpmNeeded, "", 0, {"top", "x/1"},
                  -1, ""},
        TPathCase{"below base, every file inside", {{"/d/foo/bar/", "1"}, {"/d/foo/bar/", "2"}}, cpmBelowBase, "/d/foo",
                  2, {"bar/1", "bar/2"}, -1, ""},
        TPathCase{"below base, one file outside", {{"/d/foo/bar/", "1"}, {"/d/other/", "2"}}, cpmBelowBase, "/d/foo/",
                  1, {"foo/bar/1", "other/2"}, msgCatfileBadBasePathRelative, "/d/"},
        TPathCase{"below base, nothing in common", {{"/e/", "1"}}, cpmBelowBase, "/d/foo", 0, {"e/1"},
                  msgCatfileBadBasePathComplete, ""},
        TPathCase{"below the root", {{"/e/", "1"}}, cpmBelowBase, "/", 0, {"e/1"}, -1, ""},
        TPathCase{"entries of another catalogue", {{"old.twc>/p/", "v", 3, reVirtual}}, cpmComplete, "", 0,
                  {"old.twc>/p/v"}, -1, ""}),
    testing::NamedBy(&TPathCase::Label));

// Ids are handed out in the order folders first appear: r=1, b=2, a=3. The third file reuses id 2
// and needs no new directory entry, so there are three directories for three files.
TEST_F(CatfileCreatorTest, DirectoriesComeBeforeTheirFilesWithIdsInOrderOfFirstUse) {
  FillList(list_, {{"/r/b/", "1"}, {"/r/a/", "2"}, {"/r/b/", "3"}});
  ASSERT_TRUE(Create(Options(cpmComplete)));
  const testing::TCatalogueContent content = ReadCatalogue(temp_.File("out.twc"));
  std::vector<std::string> order;
  for (const TCatEntry& e : content.Entries) {
    order.push_back(e.Kind == ckDirEntry ? "d" + std::to_string(e.Id) + "<" + std::to_string(e.DirId) + ":" + e.Name
                                         : "f" + std::to_string(e.DirId) + ":" + e.Name);
  }
  EXPECT_THAT(order, ElementsAre("d1<0:r", "d2<1:b", "f2:1", "d3<1:a", "f3:2", "f2:3"));
  EXPECT_EQ(content.Header.FileCount, 3);
  EXPECT_EQ(content.Header.DirCount, 3);
}

// ---------------------------------------------------------------- entry selection

struct TSelectionCase {
  uint8_t Selection;
  std::vector<std::string> Files;
  int32_t Range;
};

class CatfileSelectionTest : public CatfileCreatorTest, public ::testing::WithParamInterface<TSelectionCase> {};

TEST_P(CatfileSelectionTest, WritesTheChosenEntries) {
  FillList(list_, {{"/s/", "plain"}, {"/s/", "selected", 0, reSelected}, {"/s/", "checked", 0, reChecked},
                   {"/s/", "both", 0, reChecked | reSelected}});
  TCatFileOptions options = Options(cpmNeeded);
  options.EntrySelection = GetParam().Selection;
  ASSERT_TRUE(Create(options));
  EXPECT_EQ(ReadCatalogue(options.FileName).Files, GetParam().Files);
  // The progress range and the number of advances both equal the number of chosen entries, not the
  // size of the list.
  EXPECT_EQ(host_.Range, GetParam().Range);
  EXPECT_EQ(host_.Advanced, GetParam().Range);
  EXPECT_EQ(host_.Begun, 1);
  EXPECT_EQ(host_.Ended, 1);
}

INSTANTIATE_TEST_SUITE_P(Selections, CatfileSelectionTest,
                         ::testing::Values(TSelectionCase{ceAllEntries, {"plain", "selected", "checked", "both"}, 4},
                                           TSelectionCase{ceSelectedEntries, {"selected", "both"}, 2},
                                           TSelectionCase{ceCheckedEntries, {"checked", "both"}, 2}),
                         testing::NamedAs<TSelectionCase>([](const TSelectionCase& c) {
                           // kNames is indexed by the selection value, so its order must follow
                           // those constants.
                           static const char* const kNames[] = {"all", "selected", "checked"};
                           return std::string(kNames[c.Selection]);
                         }));

// ---------------------------------------------------------------- checksums

TEST_F(CatfileCreatorTest, ChecksumsAreReadFromDiskWhenTheListLacksThem) {
  // 19 bytes: the sample starts at 19/2 - 2 = 7, so it holds "789a".
  const std::string content = "0123456789abcdefXYZ";
  const std::string folder = temp_.File("") ;
  temp_.Write("f.bin", content);
  temp_.Write("three", "abc");
  temp_.Write("empty", "");
  FillList(list_, {{folder, "f.bin", content.size()}, {folder, "three", 3}, {folder, "empty", 0}});
  ASSERT_TRUE(Create(Options(cpmNeeded, cdfChecksums)));
  const testing::TCatalogueContent read = ReadCatalogue(temp_.File("out.twc"));
  ASSERT_EQ(read.Files, (std::vector<std::string>{"f.bin", "three", "empty"}));
  std::vector<TCatEntry> files;
  for (const TCatEntry& e : read.Entries) {
    if (e.Kind == ckFileEntry) files.push_back(e);
  }
  EXPECT_EQ(files[0].Crc, Crc32(content.data(), content.size()));
  EXPECT_EQ(files[0].MiddleSample, GetU32(BytesOf(content, content.size() / 2 - 2)));
  EXPECT_EQ(files[0].Flags, fiCrcKnown | fiSampleKnown);
  // Three bytes: the sample holds them and a zero byte.
  EXPECT_EQ(files[1].Crc, Crc32("abc", 3));
  EXPECT_EQ(files[1].MiddleSample, 0x00636261u);
  // An empty file gets a CRC and sample of zero and is still flagged as having both.
  EXPECT_EQ(files[2].Crc, 0u);
  EXPECT_EQ(files[2].MiddleSample, 0u);
  EXPECT_EQ(files[2].Flags, fiCrcKnown | fiSampleKnown);
}

TEST_F(CatfileCreatorTest, ASampleAcrossTwoReadBlocksIsPutTogether) {
  // 512 KiB: the four middle bytes straddle the boundary of the reads.
  std::string content(512u << 10, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 7) % 251);
  temp_.Write("big", content);
  TChecksums sums;
  int messages = 0;
  // The message callback is counted only so that it has something to call; the count is not
  // checked.
  ASSERT_TRUE(ComputeChecksums(temp_.File("big"), sums, [&] { ++messages; }));
  EXPECT_EQ(sums.Crc, Crc32(content.data(), content.size()));
  EXPECT_EQ(sums.MiddleSample, GetU32(BytesOf(content, content.size() / 2 - 2)));
}

TEST_F(CatfileCreatorTest, KnownChecksumsAreTakenUnlessTheScanComparedOnlyPartOfTheFiles) {
  const std::string folder = temp_.File("");
  temp_.Write("f", "whole content");
  const uint32_t realCrc = Crc32("whole content", 13);
  // The first criteria compare whole contents by CRC, so the list's 0xDEADBEEF is kept and no
  // sample is added. The second compare only part of the contents, so the file is read again from
  // disk.
  for (const uint8_t criteria : {uint8_t(scSize | scContent | scContentCrc), uint8_t(scContent | scContentPartial)}) {
    TResultList list;
    FillList(list, {{folder, "f", 13, reCrcKnown, 0xDEADBEEF, 0}});
    ASSERT_TRUE(CreateCatfile(list, criteria, Options(cpmNeeded, cdfChecksums), host_));
    // The file comes after its directories, so it is the last entry.
    const TCatEntry file = ReadCatalogue(temp_.File("out.twc")).Entries.back();
    if ((criteria & scContentPartial) == 0) {
      EXPECT_EQ(file.Crc, 0xDEADBEEFu);
      EXPECT_EQ(file.Flags, fiCrcKnown);
    } else {
      EXPECT_EQ(file.Crc, realCrc);
      EXPECT_EQ(file.Flags, fiCrcKnown | fiSampleKnown);
    }
  }
}

TEST_F(CatfileCreatorTest, EntriesOfOtherCataloguesGetNoChecksums) {
  // A path with ">" names an entry inside another catalogue. It is not read from disk, so it logs
  // nothing and gets no checksums.
  FillList(list_, {{"old.twc>/p/", "v", 3, reVirtual}});
  ASSERT_TRUE(Create(Options(cpmComplete, cdfChecksums)));
  const TCatEntry file = ReadCatalogue(temp_.File("out.twc")).Entries.back();
  EXPECT_EQ(file.Flags, 0);
  EXPECT_EQ(file.Crc, 0u);
  EXPECT_TRUE(NewLogLines().empty());
}

TEST_F(CatfileCreatorTest, AnUnreadableFileIsLoggedAndLeftOutItsFolderStays) {
  const std::string folder = temp_.File("");
  temp_.Write("there", "x");
  FillList(list_, {{folder + "gone/", "missing", 5}, {folder, "there", 1}});
  ASSERT_TRUE(Create(Options(cpmComplete, cdfChecksums)));
  const testing::TCatalogueContent read = ReadCatalogue(temp_.File("out.twc"));
  ASSERT_EQ(read.Files.size(), 1u);
  EXPECT_TRUE(read.Files[0].ends_with("/there"));
  // The "gone" directory is still written even though its only file was dropped. It sits just
  // before "there", whose folder already has an id.
  EXPECT_EQ(read.Entries[read.Entries.size() - 2].Name, "gone");
  EXPECT_EQ(read.Entries[read.Entries.size() - 2].Kind, ckDirEntry);
  const std::string expected = Fmt(logIOErrorOnOpen, {ERROR_PATH_NOT_FOUND, folder + "gone/missing"});
  const std::vector<std::string> lines = NewLogLines();
  ASSERT_EQ(lines.size(), 1u);
  // ends_with skips whatever the log puts in front of the message.
  EXPECT_TRUE(lines[0].ends_with(expected)) << lines[0];
}

TEST_F(CatfileCreatorTest, DirectoryAttributesComeFromDiskWhenAsked) {
  const std::string folder = temp_.File("sub/");
  std::filesystem::create_directories(folder);
  // The existing folder gets its time from disk. The missing one falls back to the directory
  // attribute alone and a zero time.
  FillList(list_, {{folder, "f"}, {"/no-such-folder-here/", "g"}});
  ASSERT_TRUE(Create(Options(cpmComplete, cdfDirAttributes)));
  const testing::TCatalogueContent read = ReadCatalogue(temp_.File("out.twc"));
  EXPECT_EQ(read.Header.Flags, cfDirAttributes);
  for (const TCatEntry& e : read.Entries) {
    if (e.Kind != ckDirEntry) continue;
    EXPECT_NE(e.Attributes & kCatDirectoryAttribute, 0u) << e.Name;
    if (e.Name == "sub") {
      EXPECT_NE(e.Time, 0u);
    }
    if (e.Name == "no-such-folder-here") {
      EXPECT_EQ(e.Attributes, kCatDirectoryAttribute);
      EXPECT_EQ(e.Time, 0u);
    }
  }
}

// ---------------------------------------------------------------- failures and cancel

TEST_F(CatfileCreatorTest, AFileThatCannotBeCreatedIsReportedAndNothingStarts) {
  FillList(list_, {{"/c/", "b"}});
  TCatFileOptions options = Options(cpmComplete);
  // The parent folder does not exist, so creation fails before any progress is begun.
  options.FileName = temp_.File("missing/out.twc");
  EXPECT_FALSE(Create(options));
  EXPECT_THAT(BoxTexts(), ElementsAre(Fmt(msgCreateFileFailed, {options.FileName, ERROR_PATH_NOT_FOUND})));
  EXPECT_EQ(host_.Begun, 0);
}

TEST_F(CatfileCreatorTest, AbortKeepsWhatWasWrittenAndTheBaseOfThoseEntries) {
  FillList(list_, {{"/k/a/", "1"}, {"/k/b/", "2"}, {"/k/c/", "3"}});
  host_.AbortAfter = 1;
  // Create still returns true after a cancel.
  ASSERT_TRUE(Create(Options(cpmBelowBase, 0, "/elsewhere")));
  const testing::TCatalogueContent read = ReadCatalogue(temp_.File("out.twc"));
  // The base folder's chain and the first file's: no common folder, no message after a cancel.
  EXPECT_EQ(read.Header.FileCount, 1);
  EXPECT_EQ(read.Header.BaseId, 0u);
  EXPECT_TRUE(ui_.Boxes().empty());
  EXPECT_EQ(host_.Ended, 1);
}

TEST_F(CatfileCreatorTest, TheCatalogueTakesItsNameOnlyWhenComplete) {
  FillList(list_, {{"/i/", "1"}, {"/i/", "2"}});
  const std::string older = temp_.Write("out.twc", "an older catalogue");
  std::string seen;
  host_.OnMessages = [&] {
    // Only the first call reads the file, which happens while creation is still writing.
    if (seen.empty()) seen = testing::ReadAll(older);
  };
  ASSERT_TRUE(Create(Options(cpmNeeded)));
  // Midway the name still holds the older file, never a header without counts.
  EXPECT_EQ(seen, "an older catalogue");
  const testing::TCatalogueContent read = ReadCatalogue(older);
  EXPECT_EQ(read.Header.FileCount, 2);
  EXPECT_NE(read.Header.WriteTime, 0u);
  // Exactly one entry is left in the folder, so no temporary file is left beside the catalogue.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp_.File("")), {}), 1);
}

TEST_F(CatfileCreatorTest, AWriteFailureIsReportedAndTheUnfinishedFileRemoved) {
  std::vector<TListEntry> entries;
  // 400 entries, each in its own folder, push the catalogue well past the 1000-byte limit below.
  for (int i = 0; i < 400; ++i) entries.push_back({"/w/" + std::to_string(i) + "/", "file" + std::to_string(i)});
  FillList(list_, entries);
  const TCatFileOptions options = Options(cpmComplete);
  bool created = true;
  {
    testing::TFileSizeLimit limit(1000);
    // The limit's scope ends here, so the checks that follow run under the normal limit.
    created = Create(options);
  }
  EXPECT_FALSE(created);
  EXPECT_THAT(BoxTexts(), ElementsAre(Fmt(msgCreateFileFailed, {options.FileName, WinErrorFromErrno(EFBIG)})));
  EXPECT_FALSE(std::filesystem::exists(options.FileName));
  // Neither the target nor any unfinished file is left behind.
  EXPECT_TRUE(std::filesystem::is_empty(temp_.File("")));
  // The host's end hook runs even when the write fails.
  EXPECT_EQ(host_.Ended, 1);
}

// ---------------------------------------------------------------- the CRC32 menu item

TEST_F(CatfileCreatorTest, CalcCrcFillsSelectedEntriesOnDiskOnly) {
  const std::string folder = temp_.File("");
  temp_.Write("a", "first");
  temp_.Write("b", "second");
  // Only "a" gets a CRC. "b" is not selected, "known" keeps its 42, the virtual entry is skipped,
  // and "gone" fails and writes the one log line.
  FillList(list_, {{folder, "a", 5, reSelected},
                   {folder, "b", 6, 0},
                   {folder, "known", 1, reSelected | reCrcKnown, 42},
                   {"x.twc>/", "virtual", 1, reSelected | reVirtual},
                   {folder, "gone", 1, reSelected}});
  TFakeResultView view;
  list_.SetView(&view);
  view.Watch(list_);
  list_.PublishAddedRows();
  // The calls made while publishing the rows are cleared, so only the notices from the CRC pass
  // are checked.
  view.calls.clear();
  int cursor = 0;
  // The cursor callback is called in on/off pairs, so it ends back at zero. The return value is
  // the number of entries that were filled.
  EXPECT_EQ(CalcCrcOfSelected(list_, false, {}, [&](bool on) { cursor += on ? 1 : -1; }), 1);
  // Only row 0 changed, so the view is told about that row alone.
  EXPECT_EQ(view.Notices(), std::vector<std::string>{"changed 0..0"});
  EXPECT_EQ(view.Stale(), "");
  list_.SetView(nullptr);
  EXPECT_EQ(cursor, 0);
  EXPECT_EQ(list_.Item(0)->Crc, Crc32("first", 5));
  EXPECT_TRUE(list_.Item(0)->Has(reCrcKnown) && list_.Item(0)->Has(reSampleKnown));
  EXPECT_FALSE(list_.Item(1)->Has(reCrcKnown));
  EXPECT_EQ(list_.Item(2)->Crc, 42u);
  EXPECT_FALSE(list_.Item(3)->Has(reCrcKnown));
  EXPECT_FALSE(list_.Item(4)->Has(reCrcKnown));
  EXPECT_EQ(NewLogLines().size(), 1u);
}

}  // namespace
}  // namespace tw
