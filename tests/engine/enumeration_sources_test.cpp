// Catalogues and ZIP archives as sources of the enumeration.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/little_endian.h"
#include "catalogue/tw_catfile.h"
#include "catalogue/zip_builder.h"
#include "common/case_names.h"
#include "engine/enumeration_fixture.h"
#include "engine/browse_sink.h"
#include "engine/tw_cat_reader.h"
#include "engine/tw_zip_reader.h"
#include "platform/file_time.h"

namespace tw::enumeration {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using testing::TZipBuilder;
using testing::TZipItem;

// The MS-DOS date packs years since 1980 in bits 9–15, the month in bits 5–8 and the day in bits
// 0–4.
constexpr uint16_t kDosDate = (24 << 9) | (3 << 5) | 18;  // 2004-03-18
// The MS-DOS time packs hours in bits 11–15 and minutes in bits 5–10, and stores seconds halved in
// bits 0–4, so 21 stands for 42.
constexpr uint16_t kDosTime = (21 << 11) | (39 << 5) | 21;  // 21:39:42

// Each item gets the same date and time, so the expected record dates can be fixed in advance.
TZipItem Item(std::string name, std::string data, uint32_t attributes = 0x20) {
  TZipItem item;
  item.Name = std::move(name);
  item.Data = std::move(data);
  item.ExternalAttributes = attributes;
  item.DosDate = kDosDate;
  item.DosTime = kDosTime;
  return item;
}

// An archive of every kind of entry the enumeration has to tell apart.
std::string MailArchive() {
  TZipBuilder zip;
  TZipItem readme = Item("inbox/readme.txt", "hello");
  readme.Flags = 0x0800;  // the name is UTF-8
  readme.Crc = 0x3610A686;
  zip.Add(readme);
  // The stored bytes are the compressed form; the record must report UncompressedSize, not the
  // length of these bytes.
  TZipItem deflated = Item("top.bin", "\x4b\x04\x00", 0x21);
  deflated.Method = 8;
  deflated.UncompressedSize = 1000;
  deflated.Crc = 0xDEADBEEF;
  zip.Add(deflated);
  zip.Add(Item("\xD6\xD0\xCE\xC4.txt", "gbk"));  // "中文" in the legacy code page, no UTF-8 flag
  zip.Add(Item("inbox/", "", 0x10));
  zip.Add(Item("unixdir/", "", 0x41ED0000));  // a Unix archiver: mode bits only, no directory bit
  TZipItem huge = Item("big/huge.iso", "zz");
  huge.Zip64 = true;
  huge.Zip64Uncompressed = 5000000000ULL;
  huge.Zip64Compressed = 2;
  zip.Add(huge);
  // Attributes 0x22 include the hidden bit, which the default filter keeps; 0x24 below has the
  // system bit that Settings() leaves out.
  zip.Add(Item("inbox/.secret", "s", 0x22));
  zip.Add(Item("driver.sys", "d", 0x24));
  return zip.Build();
}

// ---------------------------------------------------------------- ZIP archives

TEST_F(EnumerationTest, ListedArchiveGivesItsEntriesUnderItsFileName) {
  // Under the POSIX zone "CET-1", local time is one hour ahead of UTC; the expected date equals
  // the stored DOS time, so any conversion would show up as a one-hour shift.
  testing::TScopedTimeZone zone("CET-1");  // MS-DOS times are local already: no shift may happen
  TTree tree;
  const std::string archive = tree.File("old/mail.zip", MailArchive());

  TBrowseSettings settings = Settings();
  settings.FreshList.Add(dsArchive, archive);
  const TWalkResult walk = Walk(std::move(settings));

  // There are eight items, but the two folder entries and driver.sys are left out, which leaves
  // five records in archive order.
  EXPECT_THAT(walk.FullNames(), ElementsAre("mail.zip>/inbox/readme.txt", "mail.zip>/top.bin", "mail.zip>/中文.txt",
                                            "mail.zip>/big/huge.iso", "mail.zip>/inbox/.secret"));
  ASSERT_EQ(walk.Records.size(), 5u);
  const TFileInfos& readme = *walk.Records[0];
  EXPECT_EQ(readme.Name, "readme.txt");
  EXPECT_EQ(readme.Path, "mail.zip>/inbox/");
  EXPECT_EQ(readme.Size, 5u);
  EXPECT_EQ(readme.Date, testing::FileTimeOf(2004, 3, 18, 21, 39, 42));
  EXPECT_EQ(readme.Attributes, 0x20u);
  EXPECT_EQ(readme.Crc, 0x3610A686u);
  EXPECT_EQ(readme.Flags, 0x31);
  const TFileInfos& deflated = *walk.Records[1];
  EXPECT_EQ(deflated.Path, "mail.zip>/");
  EXPECT_EQ(deflated.Size, 1000u) << "the uncompressed size";
  EXPECT_EQ(deflated.Crc, 0xDEADBEEFu);
  EXPECT_EQ(deflated.Attributes, 0x21u);
  EXPECT_EQ(walk.Records[3]->Size, 5000000000ULL) << "ZIP64 sizes are read whole";
  EXPECT_EQ(walk.Records[4]->Attributes, 0x22u);
  // One listed source advances the status position by one, and all five records count as found in
  // the fresh list.
  EXPECT_EQ(walk.Fresh, 5);
  EXPECT_EQ(walk.Position, 1);
}

TEST_F(EnumerationTest, ArchiveInTheLibraryListMarksItsEntries) {
  TTree tree;
  const std::string archive = tree.File("lib.ZIP", MailArchive());
  TBrowseSettings settings = Settings();
  settings.LibraryList.Add(dsArchive, archive);
  const TWalkResult walk = Walk(std::move(settings));
  ASSERT_EQ(walk.Records.size(), 5u);
  // The same entries from the library list carry 0x39, which is the fresh-list value 0x31 with bit
  // 0x08 added.
  for (const auto& record : walk.Records) EXPECT_EQ(record->Flags, 0x39) << record->Name;
  EXPECT_EQ(walk.Records[0]->Path, "lib.ZIP>/inbox/");
}

TEST_F(EnumerationTest, ArchivesMetInFoldersAreReadUnderTheirFullPathOnlyWhenAsked) {
  TTree tree;
  TZipBuilder zip;
  zip.Add(Item("docs/a.txt", "12345"));
  zip.Add(Item("b.txt", "123"));
  const std::string archive = tree.File("w/old/mail.zip", zip.Build());
  tree.File("w/old/note.txt", "1234");
  tree.File("w/old/garbage.zip", "this is no archive at all");

  TBrowseSettings settings = Settings();
  settings.FreshList.Add(dsRecursive, tree.Path("w"));
  // The archive itself (over 100 bytes) fails the size filter; its entries are filtered alone.
  settings.SizeFilter = {fmLimitTo, 1, 100, 0};
  // The copy is taken before ScanArchives is set, so the second walk treats archives as plain
  // files.
  TBrowseSettings without = settings;
  settings.ScanArchives = true;
  const TWalkResult walk = Walk(std::move(settings));

  // The archive is over 100 bytes, so it drops out as a file, while its 5- and 3-byte entries pass
  // the same filter.
  ASSERT_GT(std::filesystem::file_size(archive), 100u);
  EXPECT_THAT(walk.FullNames(), UnorderedElementsAre(tree.Path("w/old/note.txt"), tree.Path("w/old/garbage.zip"),
                                                     archive + ">/docs/a.txt", archive + ">/b.txt"));
  const TFileInfos* entry = walk.Find(archive + ">/docs/a.txt");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Path, archive + ">/docs/");
  EXPECT_EQ(entry->Flags, 0x31);
  EXPECT_FALSE(walk.LogHas("I/O-错误"));
  // garbage.zip (25 bytes) still comes through as a plain file, and its failed read is logged as
  // damage, not as an I/O error.
  EXPECT_TRUE(walk.LogHas("\"" + tree.Path("w/old/garbage.zip") + "\" 已损坏")) << "not read, and said so";

  const TWalkResult plain = Walk(std::move(without));
  // Without archive scanning the entries vanish, and the oversized archive is filtered out as an
  // ordinary file.
  EXPECT_THAT(plain.FullNames(), UnorderedElementsAre(tree.Path("w/old/note.txt"), tree.Path("w/old/garbage.zip")));
}

TEST_F(EnumerationTest, ReadingAnArchiveLeavesTheWalksSubfolderSettingAsItWas) {
  TTree tree;
  TZipBuilder zip;
  zip.Add(Item("in.txt", "1"));
  const std::string bytes = zip.Build();
  // Each folder holds four archives and four subfolders, so archive reads fall between the folder
  // handling of both kinds of source.
  for (const char* folder : {"simple", "recursive"}) {
    for (int i = 0; i < 4; ++i) {
      const std::string base = std::string(folder) + "/";
      tree.File(base + "z" + std::to_string(i) + ".zip", bytes);
      tree.File(base + "sub" + std::to_string(i) + "/f.txt");
    }
  }

  TBrowseSettings settings = Settings();
  settings.ScanArchives = true;
  // Only f.txt passes the name filter, so archive entries (in.txt) never appear and the records
  // show only which subfolders were walked.
  settings.NameFilter.LimitMasks.emplace();
  settings.NameFilter.LimitMasks->Add(TMask("f.txt"));
  settings.FreshList.Add(dsSimple, tree.Path("simple"));
  settings.FreshList.Add(dsRecursive, tree.Path("recursive"));
  const TWalkResult walk = Walk(std::move(settings));

  std::vector<std::string> expected;
  for (int i = 0; i < 4; ++i) expected.push_back(tree.Path("recursive/sub" + std::to_string(i) + "/f.txt"));
  EXPECT_THAT(walk.FullNames(), ::testing::UnorderedElementsAreArray(expected))
      << "no subfolder of the simple folder, every subfolder of the recursive one";
}

// ---------------------------------------------------------------- catalogues

TCatEntry Dir(int32_t id, int32_t parent, std::string name, uint32_t attributes = 0x10) {
  // Builds a catalogue folder entry: Id is its own id, and DirId is the parent folder it hangs
  // under.
  TCatEntry e;
  e.Kind = ckDirEntry;
  e.Attributes = attributes;
  e.DirId = parent;
  e.Id = id;
  e.Name = std::move(name);
  return e;
}

// Every file gets the same time, CRC and middle sample, so the values reported for any record can
// be checked against these.
TCatEntry File(int32_t dir, std::string name, uint64_t size, uint8_t flags = 0, uint32_t attributes = 0x20) {
  TCatEntry e;
  e.Kind = ckFileEntry;
  e.Attributes = attributes;
  e.DirId = dir;
  e.Name = std::move(name);
  e.Size = size;
  e.Time = FileTimeFromUnix(1079611200, 0);  // 2004-03-18 12:00:00 UTC
  e.Crc = 0x11223344;
  e.MiddleSample = 0x55667788;
  e.Flags = flags;
  return e;
}

// Writes a catalogue through the program's own writer, with the given header flags and base folder
// id, so the readers see what the program produces.
std::string WriteCatalogue(const std::string& path, uint16_t flags, uint32_t baseId,
                           const std::vector<TCatEntry>& entries) {
  TTwCatfile cat;
  EXPECT_TRUE(cat.OpenNew(path, true));
  EXPECT_TRUE(cat.AddCodePageBlock());
  cat.Header().WriterMark = 1;
  cat.Header().Flags = flags;
  cat.Header().BaseId = baseId;
  for (const TCatEntry& entry : entries) {
    std::string bytes;
    EXPECT_TRUE(EncodeCatEntry(entry, bytes));
    EXPECT_TRUE(cat.AppendEntry(bytes));
  }
  EXPECT_EQ(cat.Close(), 0u);
  return path;
}

// C:/photos/ as the base (ids 1 and 2), then 2004/march/ and a hidden folder below 2004.
std::vector<TCatEntry> PhotoEntries() {
  // With base id 2, paths start below "photos". driver.sys (system bit) is filtered out, and the
  // files in folders 99 and -7 have no parent and are dropped.
  return {Dir(1, 0, "C:"),
          Dir(2, 1, "photos"),
          File(2, "cover.jpg", 10, 0x03),
          Dir(3, 2, "2004"),
          Dir(4, 3, "march"),
          File(4, "a.jpg", 1000, 0x03),
          File(4, "odd-flags.jpg", 20, 0x47),  // bits a catalogue cannot mean
          File(4, "driver.sys", 30, 0, 0x24),
          Dir(5, 3, ".private", 0x12),
          File(5, "secret.jpg", 40),
          File(99, "nowhere.jpg", 50),  // a directory that was never written
          File(-7, "negative.jpg", 60)};
}

TEST_F(EnumerationTest, ListedCatalogueGivesItsFilesWithRebuiltFolders) {
  testing::TScopedTimeZone zone("CET-1");
  TTree tree;
  const std::string catalogue =
      WriteCatalogue(tree.Path("photos.twc"), cfDirAttributes | cfChecksums, 2, PhotoEntries());

  TBrowseSettings settings = Settings();
  settings.FreshList.Add(dsArchive, catalogue);
  const TWalkResult walk = Walk(std::move(settings));

  EXPECT_THAT(walk.FullNames(), ElementsAre("photos.twc>/cover.jpg", "photos.twc>/2004/march/a.jpg",
                                            "photos.twc>/2004/march/odd-flags.jpg",
                                            "photos.twc>/2004/.private/secret.jpg"));
  ASSERT_EQ(walk.Records.size(), 4u);
  const TFileInfos& a = *walk.Records[1];
  EXPECT_EQ(a.Name, "a.jpg");
  EXPECT_EQ(a.Path, "photos.twc>/2004/march/");
  EXPECT_EQ(a.Size, 1000u);
  // The time is stored as 12:00 UTC; under "CET-1" it comes back as 13:00 local.
  EXPECT_EQ(a.Date, testing::FileTimeOf(2004, 3, 18, 13, 0, 0)) << "stored UTC, handed on as local time";
  EXPECT_EQ(a.Attributes, 0x20u);
  EXPECT_EQ(a.Crc, 0x11223344u);
  EXPECT_EQ(a.MiddleSample, 0x55667788u);
  // The stored flags byte 0x03 becomes 0x13; odd-flags.jpg's 0x47 shares the same low two bits and
  // also gives 0x13, while secret.jpg's 0 gives 0x10.
  EXPECT_EQ(a.Flags, 0x13);
  EXPECT_EQ(walk.Records[2]->Flags, 0x13) << "only the checksum bits of a stored flags byte count";
  EXPECT_EQ(walk.Records[3]->Flags, 0x10);
  EXPECT_EQ(walk.Fresh, 4);
}

// ---------------------------------------------------------------- the readers without a walk

// Takes what a reader hands on, with filters of its own.
class TRecordingSink : public TBrowseSink {
 public:
  const TAttribFilter& AttribFilter() const override { return Attributes; }
  const TSizeFilter& SizeFilter() const override { return Sizes; }
  const TNameFilter& NameFilter() const override { return Names; }
  bool CurrentListIsLibrary() const override { return Library; }
  // Records only what the reader hands on after applying this sink's filters, keeping path plus
  // name and the flags byte.
  void AddFile(TFileInfosPtr record) override {
    FullNames.push_back(record->Path.str() + record->Name);
    Flags.push_back(record->Flags);
  }
  // Each reader reports its source here, which lets the test check that each reports once, in
  // reading order.
  void PostSourceStatus(const std::string& path) override { Statuses.push_back(path); }

  TAttribFilter Attributes;
  TSizeFilter Sizes;
  TNameFilter Names;
  bool Library = false;
  std::vector<std::string> FullNames;
  std::vector<uint8_t> Flags;
  std::vector<std::string> Statuses;
};

// The sink's filters and list decide; how a source treats folders is the reader's own: a
// catalogue is read whole even when the walk around it leaves folders out, an archive
// never lists its folders.
TEST(SourceReaders, HandTheirRecordsToASink) {
  TTree tree;
  const std::string catalogue =
      WriteCatalogue(tree.Path("photos.twc"), cfDirAttributes | cfChecksums, 2, PhotoEntries());
  const std::string archive = tree.File("mail.zip", MailArchive());
  TRecordingSink sink;
  // Excluding folders does not stop the catalogue being read whole, but the hidden folder
  // ".private" (0x12) is skipped, so secret.jpg is lost.
  sink.Attributes.ExcludeMask = faDirectory | faHidden;
  sink.Sizes = {fmLimitTo, 0, 999, 0};
  sink.Names.ExcludeMasks = TMaskList{"*.sys"};
  sink.Library = true;

  TTwCatReader cat(sink, catalogue);
  EXPECT_TRUE(cat.Read());
  // cover.jpg and odd-flags.jpg remain: a.jpg (1000) exceeds the 999 limit, driver.sys matches
  // "*.sys", and the orphans have no folder.
  EXPECT_EQ(cat.FilesFound(), 2u);
  sink.Attributes.ExcludeMask = faHidden;
  // The second argument is the name the entries are listed under, here "mail.zip>/", rather than
  // the full path.
  TTwZipReader zip(sink, archive, "mail.zip");
  EXPECT_TRUE(zip.Read());
  // readme.txt and the 3-byte name pass; top.bin (1000) and huge.iso are too big, .secret is
  // hidden and driver.sys is excluded by name.
  EXPECT_EQ(zip.FilesFound(), 2u);

  EXPECT_THAT(sink.FullNames, ElementsAre("photos.twc>/cover.jpg", "photos.twc>/2004/march/odd-flags.jpg",
                                          "mail.zip>/inbox/readme.txt", "mail.zip>/中文.txt"));
  // Library is set on the sink, so every record from both readers must carry fiLibrary.
  for (const uint8_t flags : sink.Flags) EXPECT_NE(flags & fiLibrary, 0) << int(flags);
  EXPECT_THAT(sink.Statuses, ElementsAre(catalogue, archive));
}

struct TCatalogueFilterCase {
  const char* Label;
  uint16_t Flags;
  TAttribFilter Filter;
  bool Library;
  std::vector<std::string> Expected;
  uint8_t FlagsOfA;
};

class EnumerationCatalogueTest : public EnumerationTest,
                                 public ::testing::WithParamInterface<TCatalogueFilterCase> {};

TEST_P(EnumerationCatalogueTest, FoldersAreFilteredOnlyWhenTheirAttributesAreStored) {
  const TCatalogueFilterCase& c = GetParam();
  TTree tree;
  const std::string catalogue = WriteCatalogue(tree.Path("p.twc"), c.Flags, 2, PhotoEntries());
  TBrowseSettings settings = Settings();
  settings.AttribFilter = c.Filter;
  // Adding 0x10 would drop every folder in a folder walk; the empty simple folder listed first
  // shows the catalogue is unaffected.
  settings.AttribFilter.ExcludeMask |= 0x10;  // a simple folder before it: catalogues are read whole all the same
  settings.FreshList.Add(dsSimple, tree.Folder("empty"));
  (c.Library ? settings.LibraryList : settings.FreshList).Add(dsArchive, catalogue);
  const TWalkResult walk = Walk(std::move(settings));
  EXPECT_THAT(walk.FullNames(), ::testing::ElementsAreArray(c.Expected)) << c.Label;
  const TFileInfos* a = walk.Find("p.twc>/2004/march/a.jpg");
  ASSERT_NE(a, nullptr) << c.Label;
  EXPECT_EQ(a->Flags, c.FlagsOfA) << c.Label;
}

// Case one excludes hidden and system entries with folder attributes stored, so ".private" is
// skipped. Case two stores no folder attributes, so no folder can be judged hidden. The library
// case excludes only system entries, and a.jpg's flags gain 0x08 (0x13 to 0x1B).
INSTANTIATE_TEST_SUITE_P(
    Catalogues, EnumerationCatalogueTest,
    ::testing::Values(
        TCatalogueFilterCase{"hidden excluded, folder attributes stored: the hidden folder is skipped whole",
                             cfDirAttributes, {0x06, 0}, false,
                             {"p.twc>/cover.jpg", "p.twc>/2004/march/a.jpg", "p.twc>/2004/march/odd-flags.jpg"},
                             0x13},
        TCatalogueFilterCase{"hidden excluded, no folder attributes: every folder is taken",
                             0, {0x06, 0}, false,
                             {"p.twc>/cover.jpg", "p.twc>/2004/march/a.jpg", "p.twc>/2004/march/odd-flags.jpg",
                              "p.twc>/2004/.private/secret.jpg"},
                             0x13},
        TCatalogueFilterCase{"in the library list", cfDirAttributes, {0x04, 0}, true,
                             {"p.twc>/cover.jpg", "p.twc>/2004/march/a.jpg", "p.twc>/2004/march/odd-flags.jpg",
                              "p.twc>/2004/.private/secret.jpg"},
                             0x1B}),
    testing::NamedBy(&TCatalogueFilterCase::Label));

// With base id 0, paths start at the catalogue's roots, so folder "C:" shows in the path and a
// file in folder 0 sits directly under "d.twc>/".
TEST_F(EnumerationTest, CatalogueWithoutBaseReadsFromItsRoots) {
  TTree tree;
  const std::string catalogue = WriteCatalogue(tree.Path("d.twc"), 0, 0, {Dir(1, 0, "C:"), Dir(2, 1, "x"),
                                                                          File(2, "f.txt", 1), File(0, "top.txt", 2)});
  TBrowseSettings settings = Settings();
  settings.FreshList.Add(dsArchive, catalogue);
  const TWalkResult walk = Walk(std::move(settings));
  EXPECT_THAT(walk.FullNames(), ElementsAre("d.twc>/C:/x/f.txt", "d.twc>/top.txt"));
}

TEST_F(EnumerationTest, TruncatedCatalogueGivesTheEntriesBeforeTheCut) {
  TTree tree;
  const std::string catalogue = WriteCatalogue(tree.Path("cut.twc"), 0, 0,
                                               {Dir(1, 0, "r"), File(1, "first.txt", 1), File(1, "second.txt", 2)});
  // Cutting 4 bytes damages only the last entry, so second.txt is lost while first.txt survives,
  // and the walk still ends with its marker.
  std::filesystem::resize_file(catalogue, std::filesystem::file_size(catalogue) - 4);
  TBrowseSettings settings = Settings();
  settings.FreshList.Add(dsArchive, catalogue);
  const TWalkResult walk = Walk(std::move(settings));
  EXPECT_THAT(walk.FullNames(), ElementsAre("cut.twc>/r/first.txt"));
  EXPECT_TRUE(walk.EndMarker);
}

TEST_F(EnumerationTest, SourcesThatAreGoneOrUnknownAreSkipped) {
  TTree tree;
  tree.File("x.rar", "not ours");
  tree.File("bad.twc", "TwCatF but not really a catalogue");
  TBrowseSettings settings = Settings();
  settings.FreshList.Add(dsArchive, tree.Path("gone.twc"));
  settings.FreshList.Add(dsArchive, tree.Path("gone.zip"));
  settings.FreshList.Add(dsArchive, tree.Path("bad.twc"));
  settings.FreshList.Add(dsArchive, tree.Path("x.rar"));
  const TWalkResult walk = Walk(std::move(settings));
  EXPECT_THAT(walk.Records, IsEmpty());
  // All four listed sources advance the position, including those that are skipped.
  EXPECT_EQ(walk.Position, 4);
  // A source that vanished since the scan start tested it is a file-system failure: said so.
  EXPECT_TRUE(walk.LogHas("I/O-错误 2; 不能列出目录 \"" + tree.Path("gone.twc") + "\""));
  EXPECT_TRUE(walk.LogHas("I/O-错误 2; 不能列出目录 \"" + tree.Path("gone.zip") + "\""));
  // One that no longer reads as a catalogue lost its entries: said so too.
  EXPECT_TRUE(walk.LogHas("\"" + tree.Path("bad.twc") + "\" 已损坏"));
  // An unknown extension is passed over without a log line.
  EXPECT_FALSE(walk.LogHas("x.rar"));
  EXPECT_TRUE(walk.EndMarker);
}

// ---------------------------------------------------------------- deep catalogues

// Folders nested far deeper than a path can reach: everything up to the limit comes through
// with its whole path, everything beyond it is skipped, and the log says so once.
TEST_F(EnumerationTest, DeepCatalogueIsReadUpToThePathLimit) {
  // Each level adds a nine-digit name plus "/", which is 10 bytes.
  constexpr int kDepth = 3000;
  // "deep.twc>/" is 10 bytes and every level 10 more: folder 408 is 4,090 bytes long.
  constexpr int kDeepestTaken = 408;
  TTree tree;
  std::vector<TCatEntry> entries;
  for (int level = 1; level <= kDepth; ++level) {
    char name[16];
    // "%09d" writes exactly nine digits for 1 to 3,000, which fits the 16-byte buffer with its
    // terminator.
    std::snprintf(name, sizeof name, "%09d", level);
    entries.push_back(Dir(level, level - 1, name));
    entries.push_back(File(level, "f", static_cast<uint64_t>(level)));
  }
  // 4,090 bytes of folder path plus the 5-byte name gives 4,095, which equals kMaxCataloguePath.
  entries.push_back(File(kDeepestTaken, "abcde", 1));   // 4,095 bytes: the longest path taken
  entries.push_back(File(kDeepestTaken, "abcdef", 1));  // one byte too many
  TBrowseSettings settings = Settings();
  settings.FreshList.Add(dsArchive, WriteCatalogue(tree.Path("deep.twc"), 0, 0, entries));
  const TWalkResult walk = Walk(std::move(settings));

  // Levels 1 to 408 each give their "f" file, and "abcde" adds one more: 409 records. Level 409's
  // folder path is already 4,100 bytes.
  ASSERT_EQ(walk.Records.size(), static_cast<size_t>(kDeepestTaken + 1));
  std::string folder = "deep.twc>/";
  for (int level = 1; level <= kDeepestTaken; ++level) {
    char name[16];
    std::snprintf(name, sizeof name, "%09d/", level);
    folder += name;
    const TFileInfos& record = *walk.Records[static_cast<size_t>(level - 1)];
    ASSERT_EQ(record.Path, folder) << "level " << level;
    ASSERT_EQ(record.Name, "f");
  }
  const TFileInfos& longest = *walk.Records.back();
  EXPECT_EQ(longest.Name, "abcde");
  EXPECT_EQ((longest.Path + longest.Name).size(), kMaxCataloguePath);
  // Folders 409 to 3,000 and their files, and the file one byte too long.
  const std::string skipped = std::to_string(2 * (kDepth - kDeepestTaken) + 1);
  // 2,592 folders from 409 to 3,000, each with its file, plus "abcdef": 2 × 2,592 + 1 = 5,185
  // entries skipped.
  EXPECT_THAT(walk.Log, ::testing::Contains(::testing::HasSubstr(
                            "\"" + tree.Path("deep.twc") + "\" 中有 " + skipped + " 个条目的路径超过 4095 字节")));
  // The whole overflow is reported in exactly one line that names the catalogue.
  EXPECT_EQ(std::count_if(walk.Log.begin(), walk.Log.end(),
                          [&](const std::string& line) { return line.find("deep.twc") != std::string::npos; }),
            1);
}

// ---------------------------------------------------------------- damaged sources

// A damaged source keeps the entries before the damage and is named in exactly one log line.
struct TDamagedSourceCase {
  const char* Label;
  const char* FileName;  // a .zip is met in a folder walk, a .twc is listed
  std::function<void(const std::string& path)> Write;
  std::vector<std::string> Kept;  // inner names of the entries that still come through
  const char* Line;               // what the one line says; null for a sound source
};

// This lets gtest print a failing case by its label instead of dumping the struct's bytes.
void PrintTo(const TDamagedSourceCase& c, std::ostream* out) { *out << c.Label; }

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes value little-endian over two existing bytes; at + 1 must lie inside bytes.
void PokeU16(std::string& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

std::string TwoFileArchive(const std::string& comment = "") {
  TZipBuilder zip;
  zip.Add(Item("docs/readme.txt", "hello"));
  zip.Add(Item("b.txt", "123"));
  return zip.Build(comment);
}

// Searches backwards for the end-record signature, so with no comment the last match is the real
// end record.
size_t EndRecordOf(const std::string& zip) { return zip.rfind(std::string("PK\5\6", 4)); }

// Where the second directory record begins (the first one names "docs/readme.txt").
size_t SecondRecordOf(const std::string& zip) {
  // At offset 16, the end record holds the offset of the central directory. The first record is 46
  // fixed bytes plus the 15 bytes of "docs/readme.txt", with no extra field.
  return GetU32(reinterpret_cast<const uint8_t*>(zip.data()) + EndRecordOf(zip) + 16) + 46 + 15;
}

std::function<void(const std::string&)> Zip(std::function<std::string()> make) {
  return [make = std::move(make)](const std::string& path) { WriteBytes(path, make()); };
}

// A catalogue written as the program writes it, then changed as bytes.
std::function<void(const std::string&)> Catalogue(std::vector<TCatEntry> entries,
                                                  std::function<void(std::string&)> damage = nullptr) {
  // The catalogue is written sound first, and then any damage is applied to its bytes and written
  // back.
  return [entries = std::move(entries), damage = std::move(damage)](const std::string& path) {
    WriteCatalogue(path, 0, 0, entries);
    if (!damage) return;
    std::string bytes = ReadBytes(path);
    damage(bytes);
    WriteBytes(path, bytes);
  };
}

// The bytes of the last entry of a catalogue, as written.
size_t LastEntrySize(const TCatEntry& entry) {
  // The encoding of the last entry ends the file, so the file size minus this length is where that
  // entry starts.
  std::string bytes;
  EXPECT_TRUE(EncodeCatEntry(entry, bytes));
  return bytes.size();
}

const std::vector<TCatEntry> kSoundCatalogue = {Dir(1, 0, "r"), File(1, "a.txt", 1), File(1, "b.txt", 2)};
constexpr const char* kDamaged = "已损坏, 其中部分条目不能读取";

class DamagedSourceTest : public EnumerationTest, public ::testing::WithParamInterface<TDamagedSourceCase> {};

TEST_P(DamagedSourceTest, KeepsTheGoodEntriesAndSaysSoOnce) {
  const TDamagedSourceCase& c = GetParam();
  TTree tree;
  TBrowseSettings settings = Settings();
  std::string path;
  std::string prefix;
  // A .zip is met during a recursive folder walk with archive scanning on and is named by its full
  // path. A .twc is listed directly and is named by its file name.
  if (HasExtension(c.FileName, ".zip")) {
    // The empty file makes the "in" folder exist before Write fills the archive in.
    path = tree.File(std::string("in/") + c.FileName);
    prefix = path;
    settings.ScanArchives = true;
    settings.FreshList.Add(dsRecursive, tree.Path("in"));
  } else {
    path = tree.Path(c.FileName);
    prefix = c.FileName;
    settings.FreshList.Add(dsArchive, path);
  }
  c.Write(path);
  const TWalkResult walk = Walk(std::move(settings));

  std::vector<std::string> inner;
  for (const std::string& name : walk.FullNames()) {
    // The prefix plus ">/" (two bytes) is stripped, leaving the entry's inner path.
    if (name.starts_with(prefix + ">/")) inner.push_back(name.substr(prefix.size() + 2));
  }
  EXPECT_THAT(inner, ::testing::ElementsAreArray(c.Kept));
  std::vector<std::string> lines;
  for (const std::string& line : walk.Log) {
    // Only log lines that name this source count, so the one-line rule ignores unrelated lines.
    if (line.find(path) != std::string::npos) lines.push_back(line);
  }
  if (c.Line == nullptr) {
    EXPECT_THAT(lines, IsEmpty());
  } else {
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_THAT(lines[0], ::testing::HasSubstr("\"" + path + "\" " + c.Line));
  }
  EXPECT_TRUE(walk.EndMarker);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, DamagedSourceTest,
    ::testing::Values(
        TDamagedSourceCase{"sound archive", "sound.zip", Zip([] { return TwoFileArchive(); }),
                           {"docs/readme.txt", "b.txt"}, nullptr},
        TDamagedSourceCase{"archive directory shorter than its end record announces", "short.zip",
                           Zip([] {
                             std::string b = TwoFileArchive();
                             // The end record's entry counts at offsets 8 and 10 are set to 3,
                             // while the directory holds only two records.
                             PokeU16(b, EndRecordOf(b) + 8, 3);
                             PokeU16(b, EndRecordOf(b) + 10, 3);
                             return b;
                           }),
                           {"docs/readme.txt", "b.txt"}, kDamaged},
        TDamagedSourceCase{"archive directory cut inside a record", "cut.zip",
                           Zip([] {
                             // A long comment behind the end record gives the cut record
                             // enough bytes to seem whole.
                             std::string b = TwoFileArchive(std::string(1000, '\0'));
                             const size_t second = SecondRecordOf(b);
                             // This keeps the first 10 bytes of the second record and removes the
                             // rest of the directory up to the end record.
                             b.erase(second + 10, EndRecordOf(b) - second - 10);
                             return b;
                           }),
                           {"docs/readme.txt"}, kDamaged},
        TDamagedSourceCase{"archive record whose name runs past the end", "name.zip",
                           Zip([] {
                             std::string b = TwoFileArchive();
                             // Offset 28 of a central directory record is its name length, set
                             // here far beyond the file.
                             PokeU16(b, SecondRecordOf(b) + 28, 0xFFFF);
                             return b;
                           }),
                           {"docs/readme.txt"}, kDamaged},
        TDamagedSourceCase{"lone end record announcing entries", "lone.zip",
                           Zip([] {
                             // The file holds nothing but an end record, with no entries or
                             // directory before it.
                             std::string b;
                             TZipBuilder::AppendEnd(b, 3, 0, 0, "", false);
                             return b;
                           }),
                           {}, kDamaged},
        TDamagedSourceCase{"empty archive file", "empty.zip", Zip([] { return std::string(); }), {}, kDamaged},
        TDamagedSourceCase{"sound catalogue", "sound.twc", Catalogue(kSoundCatalogue), {"r/a.txt", "r/b.txt"},
                           nullptr},
        TDamagedSourceCase{"catalogue entries in folders it never defines", "ids.twc",
                           Catalogue({Dir(1, 0, "r"), File(1, "a.txt", 1), File(7, "lost.txt", 2),
                                      Dir(2, 9, "x"), File(2, "x.txt", 3), File(-1, "minus.txt", 4)}),
                           {"r/a.txt"}, "已损坏: 4 个条目"},
        TDamagedSourceCase{"catalogue folders in a cycle", "cycle.twc",
                           Catalogue({Dir(1, 0, "r"), Dir(2, 3, "x"), Dir(3, 2, "y"), File(3, "z.txt", 1),
                                      Dir(4, 4, "self"), File(1, "a.txt", 2)}),
                           {"r/a.txt"}, "已损坏: 4 个条目"},
        TDamagedSourceCase{"catalogue folder defined twice", "twice.twc",
                           Catalogue({Dir(1, 0, "r"), Dir(1, 0, "s"), File(1, "a.txt", 1)}), {"r/a.txt"},
                           "已损坏: 1 个条目"},
        TDamagedSourceCase{"catalogue name whose length runs past the end", "name.twc",
                           Catalogue(kSoundCatalogue,
                                     [](std::string& b) {
                                       // This changes the two bytes 8 bytes into the last entry,
                                       // per the case label its name length, so b.txt becomes
                                       // unreadable while a.txt survives.
                                       PokeU16(b, b.size() - LastEntrySize(kSoundCatalogue.back()) + 8, 0xFFFF);
                                     }),
                           {"r/a.txt"}, kDamaged},
        TDamagedSourceCase{"catalogue block whose length runs past the end", "block.twc",
                           Catalogue(kSoundCatalogue,
                                     [](std::string& b) {
                                       // Both entries stay intact; only what follows b.txt's entry
                                       // is replaced by a block that runs past the end of the
                                       // file.
                                       b.pop_back();  // the end of the last entry's block list
                                       b += std::string("\x09\x00\x00\x00\x10zz", 7);
                                     }),
                           {"r/a.txt", "r/b.txt"}, kDamaged},
        TDamagedSourceCase{"empty catalogue file", "empty.twc", [](const std::string& p) { WriteBytes(p, ""); }, {},
                           kDamaged}),
    testing::NamedBy(&TDamagedSourceCase::Label));

}  // namespace
}  // namespace tw::enumeration
