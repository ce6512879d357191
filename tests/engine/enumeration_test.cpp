/*
 * Tests drive the folder walk through the Walk helper of EnumerationTest: each builds a temporary
 * tree with TTree, fills the fresh and library lists of TBrowseSettings, runs the walk and checks
 * the TWalkResult. The result gathers the pushed file records, log lines with their details,
 * status events, message boxes and crash reports, so one run shows both what was found and what
 * the user is told. Optional hooks let a test fail, alter or cancel the walk just before a given
 * folder is listed, or adjust the status server first. Parameterised suites cover the record
 * filters and the messages at the end of the walk.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <stdexcept>

#include "common/case_names.h"
#include "engine/enumeration_fixture.h"
#include "platform/file_time.h"
#include "platform/locale_info.h"

namespace tw::enumeration {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;

// Builds a name filter from mask strings; an empty list leaves that optional mask set unset, so
// that side does not filter, and minLength defaults to 0.
TNameFilter NameFilter(std::vector<std::string> limit, std::vector<std::string> exclude, int minLength = 0) {
  TNameFilter filter;
  if (!limit.empty()) {
    // The optional is engaged only when there is at least one mask to add.
    filter.LimitMasks.emplace();
    for (const auto& mask : limit) filter.LimitMasks->Add(TMask(mask));
  }
  if (!exclude.empty()) {
    filter.ExcludeMasks.emplace();
    for (const auto& mask : exclude) filter.ExcludeMasks->Add(TMask(mask));
  }
  filter.MinLength = minLength;
  return filter;
}

// ---------------------------------------------------------------- folders and records

TEST_F(EnumerationTest, RecordsOfRealFilesCarryNamePathSizeLocalDateAndAttributes) {
  testing::TScopedTimeZone zone("CET-1");  // one hour east of UTC, no daylight saving
  TTree tree;
  const int64_t noonUtc = 1079611200;  // 2004-03-18 12:00:00 UTC
  tree.File("a/plain.txt", "hello", noonUtc);
  tree.File("a/.hidden", "xy", noonUtc);
  // tree.File returns the created path; mode 0444 removes write permission, which the record shows
  // as 0x21 against the 0x20 of the plain file.
  chmod(tree.File("a/locked.txt", "1234567", noonUtc).c_str(), 0444);
  tree.File("a/sub/deep.txt", "d", noonUtc);

  TBrowseSettings settings = Settings();
  settings.FreshList.Add(dsSimple, tree.Path("a"));
  const TWalkResult walk = Walk(std::move(settings));

  const std::string folder = tree.Path("a/");
  EXPECT_THAT(walk.FullNames(), UnorderedElementsAre(folder + "plain.txt", folder + ".hidden", folder + "locked.txt"))
      << "a simple folder is read without its subfolders";
  const TFileInfos* plain = walk.Find(folder + "plain.txt");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->Name, "plain.txt");
  EXPECT_EQ(plain->Path, folder);
  EXPECT_TRUE(plain->Path.SameText(walk.Find(folder + "locked.txt")->Path))
      << "the records of one folder share one copy of its path";
  EXPECT_EQ(plain->Size, 5u);
  EXPECT_EQ(plain->Attributes, 0x20u);
  EXPECT_EQ(plain->Flags, 0);
  EXPECT_EQ(plain->NameKey, nullptr);
  // The date is turned back into calendar fields so the zone shift can be checked: noon UTC, one
  // hour east, reads as 13:00.
  TSystemTime local;
  ASSERT_TRUE(FileTimeToSystemTime(plain->Date, local));
  EXPECT_EQ(local.Year, 2004);
  EXPECT_EQ(local.Month, 3);
  EXPECT_EQ(local.Day, 18);
  EXPECT_EQ(local.Hour, 13) << "the date is the last-write time in local time";
  EXPECT_EQ(local.Minute, 0);
  // The leading dot in the name adds 0x02 to the 0x20 of an ordinary file.
  EXPECT_EQ(walk.Find(folder + ".hidden")->Attributes, 0x22u);
  EXPECT_EQ(walk.Find(folder + "locked.txt")->Attributes, 0x21u);
  EXPECT_EQ(walk.Find(folder + "locked.txt")->Size, 7u);
  // EndMarker and tmsFinished show the queue was closed after the walk.
  EXPECT_TRUE(walk.EndMarker);
  EXPECT_EQ(walk.ManagerState, tmsFinished);
}

TEST_F(EnumerationTest, RecursiveFolderIsReadWithEverySubfolder) {
  TTree tree;
  tree.File("r/1.txt");
  tree.File("r/x/2.txt");
  tree.File("r/x/y/z/3.txt");
  tree.Folder("r/empty");

  TBrowseSettings settings = Settings();
  // dsRecursive descends into every subfolder; the empty folder contributes no record.
  settings.FreshList.Add(dsRecursive, tree.Path("r"));
  const TWalkResult walk = Walk(std::move(settings));

  EXPECT_THAT(walk.FullNames(),
              UnorderedElementsAre(tree.Path("r/1.txt"), tree.Path("r/x/2.txt"), tree.Path("r/x/y/z/3.txt")));
  // Fresh counts the records pushed from the fresh list, three here.
  EXPECT_EQ(walk.Fresh, 3);
}

TEST_F(EnumerationTest, FreshListComesBeforeLibraryListAndEntriesInListOrder) {
  TTree tree;
  tree.File("f1/a");
  tree.File("f2/b");
  tree.File("l1/c");
  tree.File("l2/d");

  TBrowseSettings settings = Settings();
  settings.CriteriaSelected = true;
  settings.FreshList.Add(dsSimple, tree.Path("f2"));
  settings.FreshList.Add(dsSimple, tree.Path("f1"));
  settings.LibraryList.Add(dsRecursive, tree.Path("l2"));
  settings.LibraryList.Add(dsSimple, tree.Path("l1"));
  const TWalkResult walk = Walk(std::move(settings));

  // ElementsAre checks order: fresh entries in the order they were added (f2 before f1), then
  // library entries in theirs, whatever the folder names.
  EXPECT_THAT(walk.FullNames(), ElementsAre(tree.Path("f2/b"), tree.Path("f1/a"), tree.Path("l2/d"), tree.Path("l1/c")));
  ASSERT_EQ(walk.Records.size(), 4u);
  EXPECT_EQ(walk.Records[0]->Flags, 0);
  EXPECT_EQ(walk.Records[1]->Flags, 0);
  // Only records that come from the library list carry fiLibrary.
  EXPECT_EQ(walk.Records[2]->Flags, fiLibrary);
  EXPECT_EQ(walk.Records[3]->Flags, fiLibrary);
  EXPECT_EQ(walk.Fresh, 2);
  EXPECT_EQ(walk.Library, 2);
}

TEST_F(EnumerationTest, ExclusionSkipsExactlyThatFolderAndEverythingBelowIt) {
  TTree tree;
  tree.File("data/keep.txt");
  tree.File("data/tmp/gone.txt");
  tree.File("data/tmp/deeper/gone2.txt");
  tree.File("data/tmp2/kept.txt");
  tree.File("data/TMP/kept-too.txt");  // names differ by case on Linux

  TBrowseSettings settings = Settings();
  settings.FreshList.Add(dsRecursive, tree.Path("data"));
  // dsExclude drops data/tmp and everything below it, but matches that path exactly, so the
  // sibling tmp2 and the case-different TMP are still read.
  settings.FreshList.Add(dsExclude, tree.Path("data/tmp"));
  const TWalkResult walk = Walk(std::move(settings));

  EXPECT_THAT(walk.FullNames(), UnorderedElementsAre(tree.Path("data/keep.txt"), tree.Path("data/tmp2/kept.txt"),
                                                     tree.Path("data/TMP/kept-too.txt")));
}

TEST_F(EnumerationTest, ExclusionHoldsOnlyInItsOwnList) {
  TTree tree;
  tree.File("shared/f.txt");

  TBrowseSettings settings = Settings();
  settings.FreshList.Add(dsRecursive, tree.Path("shared"));
  // Excluding the very folder listed recursively removes the fresh list's records; the same folder
  // in the library list is still walked.
  settings.FreshList.Add(dsExclude, tree.Path("shared"));
  settings.LibraryList.Add(dsRecursive, tree.Path("shared"));
  const TWalkResult walk = Walk(std::move(settings));

  ASSERT_EQ(walk.Records.size(), 1u) << "excluded in the fresh list, read from the library list";
  EXPECT_EQ(walk.Records[0]->Flags, fiLibrary);
}

TEST_F(EnumerationTest, SymbolicLinksAreNeitherListedNorFollowedAndSpecialFilesAreSystemFiles) {
  TTree tree;
  tree.File("t/real.txt", "abc");
  tree.File("elsewhere/other.txt");
  // One link to a file and one to a folder inside the walked tree; neither may give a record, and
  // the folder link must not lead into elsewhere/.
  ASSERT_EQ(symlink(tree.Path("t/real.txt").c_str(), tree.Path("t/link.txt").c_str()), 0);
  ASSERT_EQ(symlink(tree.Path("elsewhere").c_str(), tree.Path("t/linkdir").c_str()), 0);
  // The FIFO is a special file: hidden by the default attribute filter, and with that filter
  // cleared it appears with attribute 0x04 and size 0.
  ASSERT_EQ(mkfifo(tree.Path("t/pipe.zip").c_str(), 0644), 0);

  TBrowseSettings settings = Settings();
  settings.ScanArchives = true;  // the pipe named like an archive must not block the walk
  settings.FreshList.Add(dsRecursive, tree.Path("t"));
  // settings is passed by copy here so the same settings can be changed and walked again below.
  const TWalkResult byDefault = Walk(settings);
  EXPECT_THAT(byDefault.FullNames(), ElementsAre(tree.Path("t/real.txt")));

  // Clearing the attribute filter lets the pipe through, while the links still stay out, so
  // skipping links does not depend on the filter.
  settings.AttribFilter = {};
  const TWalkResult all = Walk(std::move(settings));
  EXPECT_THAT(all.FullNames(), UnorderedElementsAre(tree.Path("t/real.txt"), tree.Path("t/pipe.zip")));
  const TFileInfos* pipe = all.Find(tree.Path("t/pipe.zip"));
  ASSERT_NE(pipe, nullptr);
  EXPECT_EQ(pipe->Attributes, 0x04u);
  EXPECT_EQ(pipe->Size, 0u);
}

TEST_F(EnumerationTest, AFolderReachedAgainByAnotherPathIsLoggedAndSkipped) {
  TTree tree;
  tree.File("real/a.txt");
  tree.File("real/sub/b.txt");
  tree.File("other/c.txt");
  // A relative link: alias/ resolves to real/ inside the tree, giving a second path to the same
  // folders.
  ASSERT_EQ(symlink("real", tree.Path("alias").c_str()), 0);
  const std::string real = tree.Path("real/");
  const std::string alias = tree.Path("alias/");
  struct TEntry {
    bool Library;
    int State;
    std::string Path;
  };
  // Each case gives entries in order, the records expected and the path quoted in the
  // reached-again log line; whichever path reaches a folder first names its records, as the
  // alias-in-the-other-list case shows with alias paths.
  const struct {
    const char* Name;
    std::vector<TEntry> Entries;
    std::vector<std::string> Expected;
    std::string SecondArrival;  // logged as reached again; empty: no such line
  } cases[] = {
      {"alias in the same list", {{false, dsRecursive, real}, {false, dsRecursive, alias}},
       {real + "a.txt", real + "sub/b.txt"}, alias},
      {"alias in the other list", {{false, dsRecursive, alias}, {true, dsRecursive, real}},
       {alias + "a.txt", alias + "sub/b.txt"}, real},
      {"a subfolder listed again through the alias", {{false, dsRecursive, real}, {true, dsSimple, alias + "sub"}},
       {real + "a.txt", real + "sub/b.txt"}, alias + "sub/"},
      {"dot segments and doubled separators", {{false, dsRecursive, real}, {true, dsRecursive, tree.Path("./real//sub/..")}},
       {real + "a.txt", real + "sub/b.txt"}, real},
      {"exclusion through the alias", {{false, dsRecursive, real}, {false, dsExclude, alias + "sub"}},
       {real + "a.txt"}, ""},
      // A folder read without its subfolders, reached again with them: only they are added.
      {"simple first, then recursive through the alias", {{false, dsSimple, real}, {false, dsRecursive, alias}},
       {real + "a.txt", alias + "sub/b.txt"}, ""},
      {"recursive first, then simple through the alias", {{false, dsRecursive, real}, {false, dsSimple, alias}},
       {real + "a.txt", real + "sub/b.txt"}, alias},
      // Excluded in one list only: the other list still reads it.
      {"excluded in the other list", {{false, dsRecursive, real}, {false, dsExclude, real + "sub"},
                                      {true, dsSimple, real + "sub"}},
       {real + "a.txt", real + "sub/b.txt"}, ""},
  };
  // Each case runs a separate walk over the same tree, traced by its name on failure.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TBrowseSettings settings = Settings();
    for (const TEntry& entry : c.Entries) (entry.Library ? settings.LibraryList : settings.FreshList).Add(entry.State, entry.Path);
    const TWalkResult walk = Walk(std::move(settings));
    EXPECT_THAT(walk.FullNames(), UnorderedElementsAreArray(c.Expected));
    int reached = 0;
    // Counts log lines carrying the reached-again text; a second arrival must be logged exactly
    // once, and a simple-then-recursive arrival, which still adds the subfolders, not at all.
    for (const auto& line : walk.Log) reached += line.find("同一个文件夹") != std::string::npos;
    if (c.SecondArrival.empty()) {
      EXPECT_EQ(reached, 0);
    } else {
      EXPECT_EQ(reached, 1);
      // The quoted path is the normalized second path with a trailing separator; the dot-segment
      // case logs real/ rather than ./real//sub/.. .
      EXPECT_TRUE(walk.LogHas("\"" + c.SecondArrival + "\"")) << ::testing::PrintToString(walk.Log);
    }
  }
}

TEST_F(EnumerationTest, KernelFileSystemsAreNeverWalked) {
  if (!std::filesystem::exists("/proc/self/status")) GTEST_SKIP() << "no proc file system mounted";
  TBrowseSettings settings = Settings();
  // The attribute filter is cleared so any record from /proc would show; none may appear and no
  // I/O error may be logged.
  settings.AttribFilter = {};
  settings.FreshList.Add(dsRecursive, "/proc");
  const TWalkResult walk = Walk(std::move(settings));
  EXPECT_THAT(walk.Records, IsEmpty());
  EXPECT_FALSE(walk.LogHas("I/O-错误"));
}

// ---------------------------------------------------------------- filters

struct TFilterCase {
  const char* Label;
  // Applied after the fresh list is set and before the walk.
  std::function<void(TBrowseSettings&)> Apply;
  std::vector<std::string> Expected;  // relative to the tree
};

// Runs the same tree through each TFilterCase.
class EnumerationFilterTest : public EnumerationTest, public ::testing::WithParamInterface<TFilterCase> {};

TEST_P(EnumerationFilterTest, OnlyWhatPassesAllThreeFiltersIsPushed) {
  TTree tree;
  // Sizes in bytes: small 2, medium 10, big 100, .hidden.txt 4, inner 5, in-hidden 3, in-ro 3.
  tree.File("f/small.txt", "12");
  tree.File("f/medium.txt", "1234567890");
  tree.File("f/big.dat", std::string(100, 'x'));
  tree.File("f/.hidden.txt", "1234");
  tree.File("f/sub/inner.txt", "12345");
  tree.File("f/.hid/in-hidden.txt", "123");
  chmod(tree.File("f/ro/in-ro.txt", "123").c_str(), 0444);
  // The folder loses write permission after its file is created, so it is read-only too, which the
  // limited-to-read-only case relies on.
  chmod(tree.Path("f/ro").c_str(), 0555);

  TBrowseSettings settings = Settings();
  settings.FreshList.Add(dsRecursive, tree.Path("f"));
  GetParam().Apply(settings);
  const TWalkResult walk = Walk(std::move(settings));

  std::vector<std::string> expected;
  for (const auto& relative : GetParam().Expected) expected.push_back(tree.Path(relative));
  EXPECT_THAT(walk.FullNames(), UnorderedElementsAreArray(expected)) << GetParam().Label;
  // Every expected record comes from the fresh list, so Fresh must equal their count.
  EXPECT_EQ(walk.Fresh, static_cast<int32_t>(expected.size()));
}

// Worked cases: size 2..10 keeps both bounds (small at 2, medium at 10) and drops only big at 100;
// excluding 3..10 keeps small and big. Length 10 keeps medium.txt (10) and drops small.txt and
// inner.txt (9), while .hid, 4 long, is still entered. *.TXT matches lowercase .txt, and in-*
// drops in-hidden.txt and in-ro.txt but not inner.txt.
INSTANTIATE_TEST_SUITE_P(
    Filters, EnumerationFilterTest,
    ::testing::Values(
        TFilterCase{"default: system files out",
                    [](TBrowseSettings&) {},
                    {"f/small.txt", "f/medium.txt", "f/big.dat", "f/.hidden.txt", "f/sub/inner.txt",
                     "f/.hid/in-hidden.txt", "f/ro/in-ro.txt"}},
        TFilterCase{"hidden excluded: hidden files and hidden folders",
                    [](TBrowseSettings& s) { s.AttribFilter.ExcludeMask = 0x06; },
                    {"f/small.txt", "f/medium.txt", "f/big.dat", "f/sub/inner.txt", "f/ro/in-ro.txt"}},
        TFilterCase{"limited to read-only: only read-only folders are entered",
                    [](TBrowseSettings& s) { s.AttribFilter = {0, 0x01}; },
                    {"f/ro/in-ro.txt"}},
        TFilterCase{"size limited to 2..10 bytes",
                    [](TBrowseSettings& s) { s.SizeFilter = {fmLimitTo, 2, 10, 0}; },
                    {"f/small.txt", "f/medium.txt", "f/.hidden.txt", "f/sub/inner.txt", "f/.hid/in-hidden.txt",
                     "f/ro/in-ro.txt"}},
        TFilterCase{"size 3..10 excluded",
                    [](TBrowseSettings& s) { s.SizeFilter = {fmExclude, 3, 10, 0}; },
                    {"f/small.txt", "f/big.dat"}},
        TFilterCase{"names limited to *.TXT, in-* excluded, folders not filtered by name",
                    [](TBrowseSettings& s) { s.NameFilter = NameFilter({"*.TXT"}, {"in-*"}); },
                    {"f/small.txt", "f/medium.txt", "f/.hidden.txt", "f/sub/inner.txt"}},
        TFilterCase{"names of at least 10 characters",
                    [](TBrowseSettings& s) { s.NameFilter = NameFilter({}, {}, 10); },
                    {"f/medium.txt", "f/.hidden.txt", "f/.hid/in-hidden.txt"}}),
    testing::NamedBy(&TFilterCase::Label));

// ---------------------------------------------------------------- end of the walk

struct TEndCase {
  const char* Label;
  bool Criteria;
  int FreshFiles;
  int LibraryFiles;
  int BoxKey;  // -1: none
  bool FilesFoundLine;
  // 0 where the walk stops before reading the library list.
  int LibraryRecords;  // what the library list gave
};

class EnumerationEndTest : public EnumerationTest, public ::testing::WithParamInterface<TEndCase> {};

TEST_P(EnumerationEndTest, TellsHowManyFilesWereFoundOrWhyGroupingIsPointless) {
  const TEndCase& c = GetParam();
  TTree tree;
  // Both folders exist even when they hold no file, so listing them gives no error.
  tree.Folder("fresh");
  tree.Folder("lib");
  for (int i = 0; i < c.FreshFiles; ++i) tree.File("fresh/f" + std::to_string(i));
  for (int i = 0; i < c.LibraryFiles; ++i) tree.File("lib/l" + std::to_string(i));

  TBrowseSettings settings = Settings();
  settings.CriteriaSelected = c.Criteria;
  settings.FreshList.Add(dsSimple, tree.Path("fresh"));
  settings.LibraryList.Add(dsSimple, tree.Path("lib"));
  const TWalkResult walk = Walk(std::move(settings));

  EXPECT_TRUE(walk.EndMarker) << c.Label;
  EXPECT_EQ(walk.ManagerState, tmsFinished);
  EXPECT_EQ(walk.Library, c.LibraryRecords) << c.Label;
  // With criteria, no fresh file shows msgNoFilesFound without reading the library, and exactly
  // one file shows msgOnlyOneFileFound; every other case shows no box.
  if (c.BoxKey >= 0) {
    ASSERT_EQ(walk.Boxes.size(), 1u) << c.Label;
    EXPECT_EQ(walk.Boxes[0].Text, TTwCatalogue::Instance().Msg(c.BoxKey).Text);
  } else {
    EXPECT_THAT(walk.Boxes, IsEmpty()) << c.Label;
  }
  // Example, enough files: 3 fresh plus 2 library gives 5 as the total, with 3 and 2 in the
  // parentheses.
  const std::string total = std::to_string(c.FreshFiles + c.LibraryRecords);
  const std::string line = "已找到 " + total + " 文件进行比较 (" + std::to_string(c.FreshFiles) + " '新鲜', " +
                           std::to_string(c.LibraryRecords) + " '库存').";
  EXPECT_EQ(walk.LogHas(line), c.FilesFoundLine) << c.Label;
  // Only a scan with criteria goes on to compare.
  EXPECT_EQ(walk.HasEvent("status 19"), c.FilesFoundLine && c.Criteria) << c.Label;
  EXPECT_EQ(walk.HasEvent("range 1"), c.FilesFoundLine && c.Criteria) << c.Label;
}

// Without criteria the library is read and the count line logged even when no file exists, and no
// box is shown.
INSTANTIATE_TEST_SUITE_P(
    Messages, EnumerationEndTest,
    ::testing::Values(TEndCase{"no fresh file: library not read", true, 0, 2, msgNoFilesFound, false, 0},
                      TEndCase{"exactly one file", true, 1, 0, msgOnlyOneFileFound, false, 0},
                      TEndCase{"enough files", true, 3, 2, -1, true, 2},
                      TEndCase{"no criteria, no files: just listed", false, 0, 0, -1, true, 0},
                      TEndCase{"no criteria, no fresh file: library read all the same", false, 0, 1, -1, true, 1}),
    testing::NamedBy(&TEndCase::Label));

TEST_F(EnumerationTest, ThousandsAreSeparatedInTheFilesFoundLine) {
  TTree tree;
  // 1001 files so the count needs exactly one separator.
  for (int i = 0; i < 1001; ++i) tree.File("many/" + std::to_string(i));
  TBrowseSettings settings = Settings();
  settings.FreshList.Add(dsSimple, tree.Path("many"));
  const TWalkResult walk = Walk(std::move(settings));
  EXPECT_EQ(walk.Records.size(), 1001u);
  // ThousandSeparator comes from the locale, so the expected text is built from it rather than
  // fixed.
  EXPECT_TRUE(walk.LogHas("已找到 1" + ThousandSeparator() + "001 文件进行比较 (1" + ThousandSeparator() + "001 '新鲜', 0 '库存')."));
}

// ---------------------------------------------------------------- status and progress

TEST_F(EnumerationTest, StatusTaskAndProgressFollowTheWalk) {
  TTree tree;
  tree.File("one/a");
  tree.File("two/b");

  TBrowseSettings settings = Settings();
  settings.FreshList.Add(dsSimple, tree.Path("one"));
  settings.FreshList.Add(dsSimple, tree.Path("two"));
  // A missing library folder is still an entry: range 3 and Position 3 count all three entries
  // whether or not they exist.
  settings.LibraryList.Add(dsSimple, tree.Path("missing-is-fine"));
  const TWalkResult walk = Walk(std::move(settings));

  ASSERT_GE(walk.Events.size(), 4u);
  // The first events come in a fixed order: status, task, progress range, then the first folder.
  EXPECT_EQ(walk.Events[0], "status 16");
  EXPECT_EQ(walk.Events[1], "task 0");
  EXPECT_EQ(walk.Events[2], "range 3");
  EXPECT_EQ(walk.Events[3], "status 16 " + tree.Path("one/")) << "the first folder is always shown";
  EXPECT_EQ(walk.Position, 3) << "one step per listed entry";
  EXPECT_TRUE(walk.LogHas(TTwCatalogue::Instance().Msg(logCreatingFileList).Text));
}

TEST_F(EnumerationTest, ReducedStatusDisplayShowsNoFolders) {
  TTree tree;
  tree.File("one/sub/a");
  TBrowseSettings settings = Settings();
  settings.FreshList.Add(dsRecursive, tree.Path("one"));
  // The third argument adjusts the status server before the walk; reduced mode must keep every
  // folder path out of the events while records are still pushed.
  const TWalkResult walk = Walk(std::move(settings), nullptr, [](TTwStatusServer& s) { s.SetReduced(true); });
  for (const auto& event : walk.Events) EXPECT_EQ(event.find(tree.Root()), std::string::npos) << event;
  EXPECT_EQ(walk.Records.size(), 1u);
}

// ---------------------------------------------------------------- failures

TEST_F(EnumerationTest, AFolderThatCannotBeListedIsLoggedAndTheWalkGoesOn) {
  TTree tree;
  tree.File("w/a/1");
  tree.File("w/denied/2");
  tree.File("w/b/3");
  const std::string denied = tree.Path("w/denied/");

  TBrowseSettings settings = Settings();
  settings.FreshList.Add(dsRecursive, tree.Path("w"));
  // The hook is called with each folder path just before it is listed, and its returned code is
  // taken as that listing's error.
  const TWalkResult walk = Walk(std::move(settings), [&](THookedBrowse&, const std::string& path) {
    return path == denied ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
  });

  EXPECT_THAT(walk.FullNames(), UnorderedElementsAre(tree.Path("w/a/1"), tree.Path("w/b/3")));
  bool logged = false;
  for (size_t i = 0; i < walk.Log.size(); ++i) {
    // Only the denied folder's line counts; its code 5 matches the ERROR_ACCESS_DENIED returned by
    // the hook.
    if (walk.Log[i].find("I/O-错误 5; 不能列出目录 \"" + denied + "\" (目录没有被扫描)") == std::string::npos) continue;
    logged = true;
    // LogDetails is indexed like Log, so i finds the details of this very line.
    const auto* details = dynamic_cast<const TTwLogErrorDetails*>(walk.LogDetails[i]);
    ASSERT_NE(details, nullptr) << "the log entry carries the error code";
    EXPECT_EQ(details->ErrorCode(), 5u);
  }
  EXPECT_TRUE(logged);
  EXPECT_TRUE(walk.EndMarker);
}

TEST_F(EnumerationTest, FoldersThatVanishOrNeverWereAreLoggedWithTheirCodes) {
  TTree tree;
  tree.File("v/keep/1");
  tree.Folder("v/vanishing");
  const std::string vanishing = tree.Path("v/vanishing/");

  TBrowseSettings settings = Settings();
  settings.FreshList.Add(dsRecursive, tree.Path("v"));
  settings.FreshList.Add(dsSimple, tree.Path("no/such/folder"));
  const TWalkResult walk = Walk(std::move(settings), [&](THookedBrowse&, const std::string& path) {
    if (path == vanishing) rmdir(path.c_str());  // gone between listing its parent and opening it
    return ERROR_SUCCESS;
  });

  EXPECT_THAT(walk.FullNames(), ElementsAre(tree.Path("v/keep/1")));
  // The vanished folder is logged with code 2 and the path that never existed with code 3, both
  // with a trailing separator.
  EXPECT_TRUE(walk.LogHas("I/O-错误 2; 不能列出目录 \"" + vanishing + "\""));
  EXPECT_TRUE(walk.LogHas("I/O-错误 3; 不能列出目录 \"" + tree.Path("no/such/folder/") + "\""));
}

TEST_F(EnumerationTest, ACrashInTheWalkIsReportedAndTheQueueStillEnds) {
  TTree tree;
  tree.File("c/first/1");
  tree.File("c/boom/2");

  TBrowseSettings settings = Settings();
  settings.CriteriaSelected = true;
  settings.FreshList.Add(dsSimple, tree.Path("c/first"));
  settings.FreshList.Add(dsSimple, tree.Path("c/boom"));
  // c/first is in the library list too; after the crash that list is not read, so only one record
  // remains.
  settings.LibraryList.Add(dsSimple, tree.Path("c/first"));
  const std::string boom = tree.Path("c/boom/");
  const TWalkResult walk = Walk(std::move(settings), [&](THookedBrowse&, const std::string& path) -> uint32_t {
    // Throwing from the hook raises an unhandled exception in the middle of the fresh list.
    if (path == boom) throw std::runtime_error("disk on fire");
    return 0;
  });

  EXPECT_TRUE(walk.EndMarker);
  EXPECT_EQ(walk.ManagerState, tmsFinished);
  EXPECT_THAT(walk.FullNames(), ElementsAre(tree.Path("c/first/1"))) << "records before the crash are kept";
  EXPECT_TRUE(walk.LogHas("发生了一个未处理的异常: disk on fire"));
  EXPECT_TRUE(walk.HasEvent("crash state"));
  EXPECT_THAT(walk.Reports, ::testing::Contains("thr 1, prgr 1:0/3, ver 1a0, set c"));
  // With one record kept, the end-of-walk check still runs and shows the one-file message.
  EXPECT_THAT(walk.Boxes, ::testing::Contains(::testing::Field(
                              &TBoxCall::Text, TTwCatalogue::Instance().Msg(msgOnlyOneFileFound).Text)))
      << "the end of the walk is still reported";
}

TEST_F(EnumerationTest, CancelStopsTheWalkSilentlyAndStillEndsTheQueue) {
  TTree tree;
  tree.File("k/a/1");
  tree.File("k/b/2");
  tree.File("k/c/3");
  TBrowseSettings settings = Settings();
  settings.CriteriaSelected = true;
  settings.FreshList.Add(dsSimple, tree.Path("k/a"));
  settings.FreshList.Add(dsSimple, tree.Path("k/b"));
  settings.LibraryList.Add(dsSimple, tree.Path("k/c"));
  const std::string stopAt = tree.Path("k/b/");
  const TWalkResult walk = Walk(std::move(settings), [&](THookedBrowse& self, const std::string& path) {
    // Cancel is requested before k/b is listed, so neither its file nor the library entry k/c is
    // read.
    if (path == stopAt) self.RequestCancel();
    return 0;
  });

  EXPECT_THAT(walk.FullNames(), ElementsAre(tree.Path("k/a/1")));
  EXPECT_TRUE(walk.EndMarker);
  EXPECT_EQ(walk.ManagerState, tmsFinished);
  // Unlike a crash, cancelling shows no box and logs no count line.
  EXPECT_THAT(walk.Boxes, IsEmpty());
  EXPECT_FALSE(walk.LogHas("已找到"));
}

}  // namespace
}  // namespace tw::enumeration
