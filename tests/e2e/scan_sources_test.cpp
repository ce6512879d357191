// Whole scans through the main window: library list, archives and catalogues as sources,
// exclusions, attribute and size filters, and cancelling a running scan.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "catalogue/tw_catfile.h"
#include "catalogue/zip_builder.h"
#include "common/case_names.h"
#include "engine/crc32.h"
#include "ui/form_fixture.h"

namespace tw {
namespace {

using TSets = std::vector<std::vector<std::string>>;

// Content shared by the fixture's copies, the ZIP entry and the catalogue entry: eleven bytes.
const std::string kHello = "hello world";

// Fresh holds two copies of kHello, lib one more copy and two files that match only each other;
// size and content are on, and each test adds its own sources.
class ScanSourcesTest : public FormTest {
 protected:
  void SetUp() override {
    MakeFile("fresh/one.txt", kHello);
    MakeFile("fresh/two.txt", kHello);
    MakeFile("lib/three.txt", kHello);
    MakeFile("lib/four.txt", "library only");
    MakeFile("lib/five.txt", "library only");
    form().Comp.SetChecked(TCompBox::CBSize, true);
    form().Comp.SetChecked(TCompBox::CBContent, true);
  }

  static TSets Sorted(TSets sets) {
    for (auto& set : sets) std::sort(set.begin(), set.end());
    std::sort(sets.begin(), sets.end());
    return sets;
  }

  // The sets in their order, each set's members sorted: inside a set the order follows
  // the file system's listing order, which differs between file systems.
  TSets Members() {
    TSets sets = Sets();
    for (auto& set : sets) std::sort(set.begin(), set.end());
    return sets;
  }

  // Builds an archive with one entry, inner/copy.txt, holding kHello with its CRC computed from
  // that same data, and writes it under name below the test folder.
  std::string HelloZip(const std::string& name) {
    testing::TZipBuilder builder;
    testing::TZipItem item;
    item.Name = "inner/copy.txt";
    item.Data = kHello;
    item.Crc = Crc32(kHello.data(), kHello.size());
    builder.Add(item);
    return MakeFile(name, builder.Build());
  }

  // Writes a catalogue that lists one entry, archived.txt, with kHello's size and CRC but no data
  // of its own; the header's cfChecksums and the entry's fiCrcKnown flag are both set.
  std::string HelloCatalogue(const std::string& name) {
    const std::string path = Path(name);
    TTwCatfile catalogue;
    EXPECT_TRUE(catalogue.OpenNew(path, true));
    catalogue.Header().Flags |= cfChecksums;
    EXPECT_TRUE(catalogue.AddCodePageBlock());
    TCatEntry entry;
    entry.Kind = ckFileEntry;
    entry.Attributes = 0x20;
    entry.Size = kHello.size();
    entry.Crc = Crc32(kHello.data(), kHello.size());
    entry.Flags = fiCrcKnown;
    entry.Name = "archived.txt";
    std::string bytes;
    EXPECT_TRUE(EncodeCatEntry(entry, bytes));
    EXPECT_TRUE(catalogue.AppendEntry(bytes));
    EXPECT_EQ(catalogue.Close(), 0u);
    return path;
  }
};

// One folder, archive or catalogue in the fresh or the library list.
struct TSource {
  bool Library;
  int State;  // a folder's dsRecursive, dsSimple or dsExclude; kCatFile for an archive or catalogue
  const char* Path;
};
// Outside the folder states the table uses, so it selects AddCatFile instead of AddFolder.
constexpr int kCatFile = -1;

// A scan of the fixture's files, with more files of the same content, a ZIP archive or a
// catalogue holding it, and the sources listed; the sets come out as Members() gives them.
struct TSourceCase {
  const char* Label;
  std::vector<std::string> MoreCopies;  // more files holding kHello
  const char* Zip;                      // an archive holding a copy, or empty
  const char* Catalogue;                // a catalogue listing a copy, or empty
  std::vector<TSource> Sources;
  TSets Expected;
};

class ScanSourceTableTest : public ScanSourcesTest, public ::testing::WithParamInterface<TSourceCase> {};

TEST_P(ScanSourceTableTest, GivesTheSetsOfTheFilesItReaches) {
  const TSourceCase& c = GetParam();
  for (const std::string& copy : c.MoreCopies) MakeFile(copy, kHello);
  // Zip and Catalogue are dereferenced, so a case must give "" rather than a null pointer for
  // none.
  if (*c.Zip != 0) HelloZip(c.Zip);
  if (*c.Catalogue != 0) HelloCatalogue(c.Catalogue);
  for (const TSource& source : c.Sources) {
    // Library sources go into ClBoxFo2, fresh ones into CLBoxFo.
    auto& list = source.Library ? form().ClBoxFo2 : form().CLBoxFo;
    if (source.State == kCatFile) {
      ASSERT_TRUE(form().AddCatFile(list, Path(source.Path), kAtEnd, TIfListed::Refuse)) << source.Path;
    } else {
      ASSERT_TRUE(form().AddFolder(list, Path(source.Path), kAtEnd, TIfListed::Refuse,
                                   static_cast<TDirState>(source.State)))
          << source.Path;
    }
  }
  ASSERT_TRUE(RunScan());
  EXPECT_EQ(Members(), c.Expected);
  // Only entries read from an archive are marked as such.
  for (const TResultEntry* entry : form().ResultList().Items()) {
    const std::string name = entry->FullName();
    // Entries under an archive or a catalogue path are virtual; reInZip belongs to the archive
    // ones only, so a catalogue entry must carry reVirtual without it.
    const bool inZip = name.find(".zip>/") != std::string::npos;
    EXPECT_EQ(entry->Has(reVirtual), inZip || name.find(".twc>/") != std::string::npos) << name;
    EXPECT_EQ(entry->Has(reInZip), inZip) << name;
  }
}

// In the first case lib/four.txt and lib/five.txt are twins yet form no set, both being library
// files, while lib/three.txt joins because fresh copies are present. The excluded and
// simple-folder cases each add a copy that the scan must not reach.
INSTANTIATE_TEST_SUITE_P(
    Sources, ScanSourceTableTest,
    ::testing::Values(
        TSourceCase{"library files only join fresh ones", {}, "", "",
                    {{false, dsRecursive, "fresh"}, {true, dsRecursive, "lib"}},
                    {{"fresh/one.txt", "fresh/two.txt", "lib/three.txt"}}},
        TSourceCase{"zip archive as library source", {}, "old.zip", "",
                    {{false, dsRecursive, "fresh"}, {true, kCatFile, "old.zip"}},
                    {{"fresh/one.txt", "fresh/two.txt", "old.zip>/inner/copy.txt"}}},
        TSourceCase{"catalogue as library source", {}, "", "disc.twc",
                    {{false, dsRecursive, "fresh"}, {true, kCatFile, "disc.twc"}},
                    {{"disc.twc>/archived.txt", "fresh/one.txt", "fresh/two.txt"}}},
        TSourceCase{"excluded folder is not entered", {"fresh/skip/copy.txt"}, "", "",
                    {{false, dsRecursive, "fresh"}, {false, dsExclude, "fresh/skip"}},
                    {{"fresh/one.txt", "fresh/two.txt"}}},
        TSourceCase{"simple folder leaves its subfolders out", {"fresh/deeper/copy.txt"}, "", "",
                    {{false, dsSimple, "fresh"}},
                    {{"fresh/one.txt", "fresh/two.txt"}}}),
    testing::NamedBy(&TSourceCase::Label));

TEST_F(ScanSourcesTest, ZipArchivesInsideScannedFolders) {
  // packed.zip lies inside the scanned folder, and its size differs from the plain copies.
  HelloZip("fresh/packed.zip");
  ASSERT_TRUE(form().AddFolder(form().CLBoxFo, Path("fresh"), kAtEnd, TIfListed::Refuse, dsRecursive));
  form().ScanOptions.SetChecked(TScanBox::CBScanArchives, false);
  ASSERT_TRUE(RunScan());
  // With archive scanning off the archive is just another file, so only the two plain copies
  // match.
  EXPECT_EQ(Members(), (TSets{{"fresh/one.txt", "fresh/two.txt"}}));
  form().ScanOptions.SetChecked(TScanBox::CBScanArchives, true);
  ASSERT_TRUE(RunScan());
  ASSERT_EQ(Sets().size(), 1u);
  // Scanning archives adds the inner copy as a third member.
  EXPECT_EQ(Sets()[0].size(), 3u);
}

// The leading dot makes the file hidden; with the hidden box on and the system box off, ignoring
// attributes keeps it, excluding drops it, and limiting keeps it alone.
TEST_F(ScanSourcesTest, AttributeFilterOnHiddenFiles) {
  MakeFile("fresh/.hidden.txt", kHello);
  ASSERT_TRUE(form().AddFolder(form().CLBoxFo, Path("fresh"), kAtEnd, TIfListed::Refuse, dsRecursive));
  struct TCase {
    TScanRadio Mode;
    TSets Expected;
  };
  const TCase cases[] = {
      {TScanRadio::RBIgnoreAttributes, {{"fresh/.hidden.txt", "fresh/one.txt", "fresh/two.txt"}}},
      {TScanRadio::RBExcludeAttributes, {{"fresh/one.txt", "fresh/two.txt"}}},
      {TScanRadio::RBLimitToAttributes, {}},  // a single hidden file is no set
  };
  form().ScanOptions.SetChecked(TScanBox::CheckBoxHidden, true);
  form().ScanOptions.SetChecked(TScanBox::CheckBoxSystem, false);
  for (const auto& c : cases) {
    form().ScanOptions.Check(c.Mode);
    ASSERT_TRUE(RunScan());
    EXPECT_EQ(Sorted(Sets()), c.Expected);
  }
}

TEST_F(ScanSourcesTest, SizeFilter) {
  MakeFile("fresh/small1", "ab");
  MakeFile("fresh/small2", "ab");
  ASSERT_TRUE(form().AddFolder(form().CLBoxFo, Path("fresh"), kAtEnd, TIfListed::Refuse, dsRecursive));
  // Bounds 0 and 5 with unit index 0 on both sides: the two-byte files are inside, the eleven-byte
  // ones outside.
  form().ScanOptions.Check(TScanRadio::RBLimitToFilesize);
  form().ScanOptions.SetSizeText(TSizeBound::Lower, "0");
  form().ScanOptions.SetSizeText(TSizeBound::Upper, "5");
  form().ScanOptions.SetSizeUnit(TSizeBound::Lower, 0);
  form().ScanOptions.SetSizeUnit(TSizeBound::Upper, 0);
  ASSERT_TRUE(RunScan());
  EXPECT_EQ(Members(), (TSets{{"fresh/small1", "fresh/small2"}}));
  // Excluding the same range turns the result round: only the eleven-byte pair is left.
  form().ScanOptions.Check(TScanRadio::RBExcludeFilesize);
  ASSERT_TRUE(RunScan());
  EXPECT_EQ(Members(), (TSets{{"fresh/one.txt", "fresh/two.txt"}}));
}

// Two FIFOs and a socket, plus a device node when creating it succeeds, sit beside two empty
// regular files.
TEST_F(ScanSourcesTest, PipesSocketsAndDevicesAreLoggedNeverGrouped) {
  MakeFile("odd/empty1", "");
  MakeFile("odd/empty2", "");
  std::vector<std::string> strangers{"fifo1", "fifo2", "sock"};
  ASSERT_EQ(::mkfifo(Path("odd/fifo1").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(Path("odd/fifo2").c_str(), 0600), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = Path("odd/sock");
  // The copy below includes the terminating zero, so the path must be shorter than sun_path.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  // Binding creates the socket's file in the tree to be scanned.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // A device node needs root; without it the pipes and the socket still show the rule.
  if (::mknod(Path("odd/null").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) strangers.push_back("null");
  ASSERT_TRUE(form().AddFolder(form().CLBoxFo, Path("odd"), kAtEnd, TIfListed::Refuse, dsRecursive));
  // Attributes ignored: nothing keeps them out before the walk sees them.
  form().ScanOptions.Check(TScanRadio::RBIgnoreAttributes);
  // Each special file must be logged as not a regular file exactly once per scan, in both runs,
  // and only the two empty files form a set.
  for (const bool content : {false, true}) {
    SCOPED_TRACE(content ? "size and content" : "size only");
    form().Comp.SetChecked(TCompBox::CBContent, content);
    // Lines from the first run are skipped, so each count covers this scan only.
    const size_t logStart = NewLogLines().size();
    ASSERT_TRUE(RunScan());
    EXPECT_EQ(Members(), (TSets{{"odd/empty1", "odd/empty2"}}));
    const std::vector<std::string> lines = NewLogLines();
    for (const std::string& name : strangers) {
      const std::string expected = Fmt(logNotARegularFile, {Path("odd/" + name)});
      EXPECT_EQ(std::count_if(lines.begin() + static_cast<std::ptrdiff_t>(logStart), lines.end(),
                              [&](const std::string& line) { return line.ends_with(expected); }),
                1)
          << name;
    }
  }
  ::close(sock);
}

// ---- cancel

class ScanCancelTest : public ScanSourcesTest {
 protected:
  bool LogHas(const std::string& text) const {
    for (const auto& line : NewLogLines()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  // Index of the first line containing text, or the number of lines when none does, so a missing
  // line sorts after every present one.
  std::ptrdiff_t LogIndex(const std::string& text) const {
    const auto lines = NewLogLines();
    return std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }) -
           lines.begin();
  }
  // Message text up to the first %, for matching a logged line whatever values were filled in.
  static std::string Head(int key) {
    const std::string& text = MsgText(key);
    return text.substr(0, text.find('%'));
  }
};

// Answering no to the abort question leaves the scan running with Cancel still enabled; it ends
// normally, logs no cancel line, and finds the two fresh copies as one set.
TEST_F(ScanCancelTest, CancelAnsweredNoLetsTheScanFinish) {
  ASSERT_TRUE(form().AddFolder(form().CLBoxFo, Path("fresh"), kAtEnd, TIfListed::Refuse, dsRecursive));
  ASSERT_TRUE(form().StartScan());
  ui_.SetBoxAnswer(idNo);
  form().ButtonCancelClick();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{MsgText(askReallyAbort)});
  EXPECT_FALSE(form().Aborted());
  EXPECT_TRUE(form().ScanControl.Enabled(TScanButton::ButtonCancel));
  ASSERT_TRUE(loop_.PumpUntil([&] { return !form().ScanRunning(); }));
  EXPECT_EQ(Members(), (TSets{{"fresh/one.txt", "fresh/two.txt"}}));
  EXPECT_FALSE(LogHas(MsgText(logCanceledByUser)));
  EXPECT_TRUE(LogHas(Fmt(logDupesFound, {2.0, 1.0})));
}

// Answering yes marks the scan aborted at once, calls OnAbortScript, disables Cancel and shows the
// aborting status; the cancel line is logged before the finished line.
TEST_F(ScanCancelTest, CancelAnsweredYesEndsLikeAFinishedScan) {
  ASSERT_TRUE(form().AddFolder(form().CLBoxFo, Path("fresh"), kAtEnd, TIfListed::Refuse, dsRecursive));
  bool abortedScript = false;
  form().OnAbortScript = [&] { abortedScript = true; };
  // Unattended, the question is still a box: only a person presses Cancel.
  form().SetExecMode(TTwMessages::ExecModePassive);
  ASSERT_TRUE(form().StartScan());
  ui_.SetBoxAnswer(idYes);
  form().ButtonCancelClick();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{MsgText(askReallyAbort)});
  EXPECT_TRUE(form().Aborted());
  EXPECT_TRUE(abortedScript);
  EXPECT_FALSE(form().ScanControl.Enabled(TScanButton::ButtonCancel));
  EXPECT_EQ(form().ScanControl.LabelStatus(), Str(strAbortingASAP));
  ASSERT_TRUE(loop_.PumpUntil([&] { return !form().ScanRunning(); }));
  EXPECT_LT(LogIndex(MsgText(logCanceledByUser)), LogIndex(Head(logScanFinished)));
  EXPECT_TRUE(LogHas(Head(logScanFinished)));
  EXPECT_FALSE(form().Aborted());  // cleared by the return to idle
  EXPECT_EQ(form().State(), TFormState::Idle);
  // Whatever was found before the cancel is kept, and never more than the whole.
  EXPECT_LE(form().ResultList().Count(), 2);
}

// The progress timer runs while a scan does and stops once WaitForScanEnd returns, and the title
// is set back.
TEST_F(ScanCancelTest, WaitForScanEndPumpsTheLoopAndThePoll) {
  ASSERT_TRUE(form().AddFolder(form().CLBoxFo, Path("fresh"), kAtEnd, TIfListed::Refuse, dsRecursive));
  ASSERT_TRUE(form().StartScan());
  EXPECT_TRUE(form().ProgressTimerActive());
  EXPECT_TRUE(WaitForScanEnd(form()));
  EXPECT_FALSE(form().ScanRunning());
  EXPECT_FALSE(form().ProgressTimerActive());
  EXPECT_EQ(form().ScanControl.Title(), "Twinsift Pro");
  EXPECT_TRUE(WaitForScanEnd(form()));  // nothing running: at once
}

}  // namespace
}  // namespace tw
