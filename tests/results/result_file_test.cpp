// The result file: what is written, what each damaged file gives and what it leaves of
// the list in memory; the text export; import and export with their messages.
#include "results/result_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/file_contents.h"
#include "common/rules_reporter.h"
#include "common/scratch_mount.h"
#include "common/temp_folder.h"
#include "engine/criteria.h"
#include "messages/messages_fixture.h"
#include "platform/win_error.h"
#include "results/fake_result_view.h"
#include "results/result_list_helpers.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using testing::Chain;
using testing::Names;

// Hands the result-file functions the list and UI it was built with and a rules reporter, and
// records what they push back: the scan criteria an import sets and the group key it reports as
// loaded. ScanRunning always answers false, so no import here meets a running scan.
class TFakeHost : public TResultFileHost {
 public:
  TFakeHost(TResultList& list, TUserInterface& ui) : list_(list), ui_(ui) {}
  TResultList& ResultList() override { return list_; }
  TUserInterface& UI() override { return ui_; }
  TReporter& Reporter() override { return reporter_; }
  uint8_t ScanCriteria() const override { return criteria; }
  void SetScanCriteria(uint8_t value) override { criteria = value; }
  bool ScanRunning() const override { return false; }
  void ResultsLoaded(uint8_t groupKey) override { loadedKey = groupKey; }

  // Import overwrites this through SetScanCriteria; the round-trip test starts it at scSize and
  // expects scSize | scContentCrc afterwards, so the CRC bit comes from the file.
  uint8_t criteria = scSize | scContent | scContentCrc;
  // Stays -1 until ResultsLoaded is called, so the failed and refused imports check that it is
  // still -1.
  int loadedKey = -1;

 private:
  TResultList& list_;
  TUserInterface& ui_;
  testing::TRulesReporter reporter_;
};

using testing::ReadAll;
using testing::WriteAll;

// Appends the low width bytes of v, least significant first: v = 0x0102 with width 2 gives the
// bytes 02 01. Bytes above width are dropped.
void PutLE(std::string& out, uint64_t v, int width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Reverses PutLE by starting at the most significant byte and shifting left, so 02 01 reads back
// as 0x0102. The caller must keep at + width within s.
uint64_t GetLE(const std::string& s, size_t at, int width) {
  uint64_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<size_t>(i)]);
  return v;
}

// Lays out a header the way the tests read it back: six magic bytes, version at 6, flags at 8,
// entry count at 10, set count at 14, focus at 18 and the group key as byte 22, 23 bytes in all. A
// negative count goes in as its two's complement, so -3 becomes FD FF FF FF.
std::string Header(uint16_t version, uint16_t flags, int32_t n, int32_t s, int32_t focus = 0, uint8_t key = 5) {
  std::string h = "TwReLi";
  PutLE(h, version, 2);
  PutLE(h, flags, 2);
  PutLE(h, static_cast<uint32_t>(n), 4);
  PutLE(h, static_cast<uint32_t>(s), 4);
  PutLE(h, static_cast<uint32_t>(focus), 4);
  h.push_back(static_cast<char>(key));
  return h;
}

// A version 0 record: set index, path length and name length in four bytes each, then size (always
// 10), a fixed date, CRC and one flag byte, 33 bytes before the path and name text follow.
std::string RecordV0(int32_t set, const std::string& path, const std::string& name, uint32_t crc, uint8_t flags) {
  std::string r;
  PutLE(r, static_cast<uint32_t>(set), 4);
  PutLE(r, path.size(), 4);
  PutLE(r, name.size(), 4);
  PutLE(r, 10, 8);
  PutLE(r, 0x01D0000000000000ull, 8);
  PutLE(r, crc, 4);
  r.push_back(static_cast<char>(flags));
  return r + path + name;
}

// The list reports to view_, and view_ watches the list, so each test can check the notices,
// faults and stale rows a load leaves behind. host_ is declared after list_ because it holds a
// reference to it.
class ResultFileTest : public MessagesTest {
 protected:
  void SetUp() override {
    MessagesTest::SetUp();
    ASSERT_TRUE(temp_.Ok());
    dir_ = temp_.Path();
    list_.SetView(&view_);
    view_.Watch(list_);
  }
  void TearDown() override { MessagesTest::TearDown(); }

  // Three entries in two sets: b.txt checked, c.txt selected and focused, grouped by size.
  void FillThreeInTwoSets(TResultList& list) {
    list.AddSet(Chain({{"a.txt", "/d/", 10, 0, 0xABCD, 1000}, {"b.txt", "/e/", 10, 0, 0xABCD, 2000}}));
    list.AddSet(Chain({{"c.txt", "/f/", 20, 0, 0x1234, 3000}}));
    // Row 1 is b.txt, so one checked entry of 10 bytes, which the round trip later expects back.
    list.Check(1);
    list.Item(2)->Flags |= reSelected;
    list.SetGroupKey(rkSize);
    list.MarkGroups();
    view_.focused = 2;
  }

  // Builds a path inside this test's temporary folder.
  std::string File(const char* name) const { return (dir_ / name).string(); }

  TFakeResultView view_;
  TResultList list_;
  TFakeHost host_{list_, ui_};
  testing::TTempFolder temp_{"tw_resfile"};
  fs::path dir_;
};

TEST_F(ResultFileTest, SavedListLoadsBackWithItsStateAndSavesToTheSameBytes) {
  FillThreeInTwoSets(list_);
  const std::string first = File("r.twr");
  // efByName with a .twr name picks the binary format.
  ASSERT_TRUE(ExportResults(host_, first, efByName));
  const std::string bytes = ReadAll(first);
  ASSERT_GE(bytes.size(), kResultHeaderSize);
  EXPECT_EQ(bytes.substr(0, 6), "TwReLi");
  EXPECT_EQ(GetLE(bytes, 6, 2), 1u);
  EXPECT_EQ(GetLE(bytes, 8, 2), 1u);  // CRC32 values in the list
  // The header holds 3 entries, 2 sets and focus on row 2, the value view_.focused holds.
  EXPECT_EQ(GetLE(bytes, 10, 4), 3u);
  EXPECT_EQ(GetLE(bytes, 14, 4), 2u);
  EXPECT_EQ(GetLE(bytes, 18, 4), 2u);
  EXPECT_EQ(bytes[22], static_cast<char>(rkSize));
  // Each entry adds its path and name text, here a three-character folder and a five-character
  // name, so 3 * (3 + 5) = 24 bytes follow the fixed-size records.
  EXPECT_EQ(bytes.size(), kResultHeaderSize + 3 * kResultRecordSizeV1 + 3 * (3 + 5));

  // The second list starts with an entry of its own, and its calls are cleared, so the view's
  // record shows only what the import does to replace it.
  TFakeResultView otherView;
  TResultList other(&otherView);
  otherView.Watch(other);
  other.AddSet(Chain({{"old", "/x/", 1}}));
  other.PublishAddedRows();
  otherView.calls.clear();
  TFakeHost otherHost(other, ui_);
  otherHost.criteria = scSize;
  // Import asks before it drops the entry already in the list; Yes lets it go ahead.
  ui_.SetBoxAnswer(idYes);
  ASSERT_TRUE(ImportResults(otherHost, first));
  EXPECT_EQ(ui_.Boxes().size(), 1u);  // askLoseCurrentList, answered in a box while attended
  EXPECT_EQ(Names(other), Names(list_));
  EXPECT_EQ(other.CheckedCount(), 1);
  EXPECT_EQ(other.CheckedBytes(), 10u);
  EXPECT_EQ(other.GroupKey(), rkSize);
  EXPECT_EQ(otherHost.loadedKey, rkSize);
  EXPECT_EQ(otherHost.criteria, scSize | scContentCrc);
  // The file stores no sort order, so the loaded list comes back unsorted.
  EXPECT_EQ(other.SortKey(), rkUnsorted);
  EXPECT_EQ(testing::ChainNames(other, 0), "b.txta.txt");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(other.Item(i)->Flags, list_.Item(i)->Flags) << i;
    EXPECT_EQ(other.Item(i)->Crc, list_.Item(i)->Crc) << i;
    EXPECT_EQ(other.Item(i)->Date, list_.Item(i)->Date) << i;
  }
  // One reset for the whole load; selection and focus come after it, for rows the view has.
  EXPECT_EQ(otherView.Notices(), (std::vector<std::string>{"about to reset", "reset"}));
  EXPECT_EQ(otherView.faults, std::vector<std::string>{});
  EXPECT_EQ(otherView.Stale(), "");
  EXPECT_EQ(otherView.focused, 2);
  EXPECT_NE(std::find(otherView.calls.begin(), otherView.calls.end(), "select 2 on"), otherView.calls.end());

  // Saving the loaded list must give the first file byte for byte, so no state is lost between
  // export and import.
  const std::string second = File("again.twr");
  ASSERT_TRUE(ExportResults(otherHost, second, efBinary));
  EXPECT_EQ(ReadAll(second), bytes);
}

// Code is what LoadFromFile must return. In the cases below, faults found in the header leave the
// three entries in place, while faults found among the records leave the list empty.
struct TDamagedCase {
  const char* Name;
  std::string Bytes;
  int Code;
  bool ListSurvives;
};

class DamagedResultFileTest : public ResultFileTest, public ::testing::WithParamInterface<TDamagedCase> {};

// A depth of 0 means every notice the load opened was closed, even on failure.
TEST_P(DamagedResultFileTest, GivesItsCodeAndLeavesTheListAsItShould) {
  const TDamagedCase& c = GetParam();
  FillThreeInTwoSets(list_);
  WriteAll(dir_ / "bad.twr", c.Bytes);
  uint16_t flags = 0;
  uint32_t error = 0;
  EXPECT_EQ(LoadFromFile(list_, File("bad.twr"), flags, error), c.Code);
  EXPECT_EQ(Names(list_), c.ListSurvives ? "a.txtb.txtc.txt" : "");
  EXPECT_EQ(view_.depth, 0);
  EXPECT_EQ(view_.faults, std::vector<std::string>{});
  EXPECT_EQ(view_.Stale(), "");
}

// The header promises 2 entries in 1 set. Each record is 12 bytes of set index, path length 2 and
// name length 1, plus 29 zero bytes, 41 bytes before its text. The first record gets "/d" and "a";
// the second ends after its path, one byte short.
std::string Truncated() {
  std::string s = Header(1, 0, 2, 1);
  std::string r;
  PutLE(r, 0, 4);
  PutLE(r, 2, 4);
  PutLE(r, 1, 4);
  r.append(29, '\0');
  s += r + "/d" + "a" + r + "/d";  // the last record lacks its name
  return s;
}

// HugeLength overwrites the path length with 0x7FFFFFFF. CountBeyondTheFile promises two billion
// entries but supplies only 41 bytes, one record's fixed part. SetOutOfRange names set 1 when the
// header holds only one set.
INSTANTIATE_TEST_SUITE_P(
    Codes, DamagedResultFileTest,
    ::testing::Values(
        TDamagedCase{"Empty", "", rfEmpty, true},
        TDamagedCase{"TenBytes", "TwReLi\x01\x00\x00\x00", rfInvalidHeader, true},
        TDamagedCase{"WrongMagic", "TwCaLi" + Header(1, 0, 1, 1).substr(6), rfInvalidHeader, true},
        TDamagedCase{"Version2", Header(2, 0, 1, 1), rfNotSupported, true},
        TDamagedCase{"NoEntries", Header(1, 0, 0, 0), rfFormatError, true},
        TDamagedCase{"MoreSetsThanEntries", Header(1, 0, 1, 2), rfFormatError, true},
        TDamagedCase{"NegativeCount", Header(1, 0, -3, 1), rfFormatError, true},
        TDamagedCase{"LastRecordCut", Truncated(), rfFormatError, false},
        TDamagedCase{"SetOutOfRange", Header(0, 0, 1, 1) + RecordV0(1, "/d/", "a", 0, 0), rfFormatError, false},
        TDamagedCase{"HugeLength", Header(0, 0, 1, 1) + RecordV0(0, "/d/", "a", 0, 0).replace(4, 4, "\xff\xff\xff\x7f"),
                     rfFormatError, false},
        TDamagedCase{"CountBeyondTheFile", Header(1, 0, 2000000000, 2000000000) + std::string(41, '\0'), rfFormatError,
                     false}),
    [](const auto& info) { return info.param.Name; });

// error receives the system code, 2 for a file that does not exist, and the list keeps its three
// entries.
TEST_F(ResultFileTest, MissingFileGivesCodeZeroWithTheSystemError) {
  FillThreeInTwoSets(list_);
  uint16_t flags = 0;
  uint32_t error = 0;
  EXPECT_EQ(LoadFromFile(list_, File("none.twr"), flags, error), rfOpenFailed);
  EXPECT_EQ(error, 2u);
  EXPECT_EQ(list_.Count(), 3);
}

TEST_F(ResultFileTest, VersionZeroEntriesGetNoAttributesAndCrcOnlyWithTheHeaderBit) {
  // Version 0 records carry no attributes or middle sample. Their CRC is read either way but is
  // marked known only when header flag 1 is set, and the checked flag is kept from the record.
  for (uint16_t headerFlags : {uint16_t{0}, uint16_t{1}}) {
    WriteAll(dir_ / "v0.twr", Header(0, headerFlags, 2, 1) + RecordV0(0, "/d/", "a", 7, reChecked) +
                                  RecordV0(0, "/d/", "b", 7, 0));
    uint16_t flags = 0;
    uint32_t error = 0;
    ASSERT_EQ(LoadFromFile(list_, File("v0.twr"), flags, error), rfLoaded);
    EXPECT_EQ(flags, headerFlags);
    ASSERT_EQ(list_.Count(), 2);
    EXPECT_EQ(list_.Item(0)->Attributes, 0u);
    EXPECT_EQ(list_.Item(0)->MiddleSample, 0u);
    EXPECT_EQ(list_.Item(0)->Crc, 7u);
    EXPECT_EQ(list_.Item(0)->Has(reCrcKnown), headerFlags == 1);
    EXPECT_TRUE(list_.Item(0)->Has(reChecked));
  }
}

struct TImportFailure {
  std::string Bytes;
  int TextKey;
};

// Each failing import shows one box naming the file and the reason that matches its load code. A
// missing file adds its system code, 2, to the I/O reason, and no results are reported as loaded.
TEST_F(ResultFileTest, ImportFailuresNameTheFileAndTheReason) {
  const TImportFailure cases[] = {
      {"", strImportFailedEmpty},
      {"TwReLi", strImportFailedInvalidHeader},
      {Header(2, 0, 1, 1), strImportFailedNotSupported},
      {Header(1, 0, 0, 0), strImportFailedOtherError},
  };
  for (const TImportFailure& c : cases) {
    ui_.ClearCalls();
    WriteAll(dir_ / "f.twr", c.Bytes);
    EXPECT_FALSE(ImportResults(host_, File("f.twr")));
    const auto boxes = ui_.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, Format(MsgText(msgImportResultsFailed), {File("f.twr"), Str(c.TextKey)}));
  }
  ui_.ClearCalls();
  EXPECT_FALSE(ImportResults(host_, File("none.twr")));
  ASSERT_EQ(ui_.Boxes().size(), 1u);
  EXPECT_EQ(ui_.Boxes()[0].Text,
            Format(MsgText(msgImportResultsFailed), {File("none.twr"), Format(Str(strImportFailedIO), {2})}));
  EXPECT_EQ(host_.loadedKey, -1);
}

// Answering No to the question about losing the current list makes the import return false before
// anything is read into the list.
TEST_F(ResultFileTest, ImportAnsweredNoKeepsTheCurrentList) {
  FillThreeInTwoSets(list_);
  ASSERT_TRUE(ExportResults(host_, File("r.twr"), efBinary));
  ui_.SetBoxAnswer(idNo);
  EXPECT_FALSE(ImportResults(host_, File("r.twr")));
  EXPECT_EQ(list_.Count(), 3);
  EXPECT_EQ(host_.loadedKey, -1);
}

TEST_F(ResultFileTest, TextLineHasShadeCheckNamePathSizeDateAndCrc) {
  TResultEntry e;
  e.Name = "a.txt";
  e.Size = 10;
  e.Flags = reDark;
  e.Crc = 0xABCD;
  TResultList list;
  list.PrepareLoad(1, 1);
  TResultEntryFields fields;
  fields.Name = "a.txt";
  fields.Path = "/d/";
  fields.Size = 10;
  fields.Flags = reDark;
  fields.Crc = 0xABCD;
  const TResultEntry* entry = list.AppendEntry(fields);
  ASSERT_NE(entry, nullptr);
  // The line's date field is whatever ResultDateText gives for the stored date. The checks only
  // bound it: at most 29 characters, not empty, with no trailing space.
  const std::string date = ResultDateText(entry->Date);
  EXPECT_EQ(ResultTextLine(*entry, false), "10\ta.txt\t/d/\t10\t" + date);
  // With true, the CRC is appended as eight upper-case hex digits, so 0xABCD shows as 0000ABCD.
  EXPECT_EQ(ResultTextLine(*entry, true), "10\ta.txt\t/d/\t10\t" + date + "\t0000ABCD");
  EXPECT_LE(date.size(), 29u);
  EXPECT_FALSE(date.empty() || date.back() == ' ');
}

TEST_F(ResultFileTest, ExportNameAndFormatFollowTheExtension) {
  int format = efByName;
  // A bare name in by-name mode gains .twr and selects binary.
  EXPECT_EQ(ExportFileName(File("result"), format), File("result.twr"));
  EXPECT_EQ(format, efBinary);
  // Once result.twr exists, the same bare name comes back unchanged.
  WriteAll(dir_ / "result.twr", "x");
  format = efByName;
  EXPECT_EQ(ExportFileName(File("result"), format), File("result"));
  format = efByName;
  // The extension is matched regardless of case: .TXT selects text, and any other extension, such
  // as .csv, selects binary and keeps the name.
  EXPECT_EQ(ExportFileName(File("list.TXT"), format), File("list.TXT"));
  EXPECT_EQ(format, efText);
  format = efByName;
  EXPECT_EQ(ExportFileName(File("list.csv"), format), File("list.csv"));
  EXPECT_EQ(format, efBinary);
  format = efText;
  EXPECT_EQ(ExportFileName(File("notes"), format), File("notes.txt"));
  format = efBinary;
  EXPECT_EQ(ExportFileName(File("a.txt"), format), File("a.txt"));
  format = efByName;
  // Only the last part of the path is searched for an extension, so the dot in /x.d/ is ignored.
  EXPECT_EQ(ExportFileName("/x.d/result", format), "/x.d/result.twr");
}

TEST_F(ResultFileTest, ExportReportsAFileThatCannotBeCreated) {
  FillThreeInTwoSets(list_);
  const std::string target = File("missing/out.txt");
  EXPECT_FALSE(ExportResults(host_, target, efText));
  ASSERT_EQ(ui_.Boxes().size(), 1u);
  // The folder does not exist, so creating the file fails and the box carries the code 3.
  EXPECT_EQ(ui_.Boxes()[0].Text, Format(MsgText(msgCreateFileFailed), {target, 3}));
}

TEST_F(ResultFileTest, ExportReportsAFailedWriteWithTheEntry) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  FillThreeInTwoSets(list_);
  // Writes through this link fail as on a full disk. The text export names the first entry it
  // could not write, /d/a.txt; the binary export straight to /dev/full reports the create step
  // instead, both with code 112.
  fs::create_symlink("/dev/full", dir_ / "full.txt");
  EXPECT_FALSE(ExportResults(host_, File("full.txt"), efByName));
  ASSERT_EQ(ui_.Boxes().size(), 1u);
  EXPECT_EQ(ui_.Boxes()[0].Text, Format(MsgText(msgExportFailed), {"/d/a.txt", 112}));
  ui_.ClearCalls();
  EXPECT_FALSE(ExportResults(host_, std::string("/dev/full"), efBinary));
  ASSERT_EQ(ui_.Boxes().size(), 1u);
  EXPECT_EQ(ui_.Boxes()[0].Text, Format(MsgText(msgCreateFileFailed), {"/dev/full", 112}));
}

// On the console the list has no view; the focus stored in a file must still come back
// and be saved again, and it goes with its entry.
TEST_F(ResultFileTest, ListWithoutAViewKeepsTheStoredFocus) {
  FillThreeInTwoSets(list_);
  list_.Item(0)->Flags |= reSelected;  // the first selected row is not the focused one
  const std::string first = File("focus.twr");
  ASSERT_TRUE(ExportResults(host_, first, efBinary));
  ASSERT_EQ(GetLE(ReadAll(first), 18, 4), 2u);

  // This list has no view, so the focus read from the file is kept in the list itself.
  TResultList bare;
  TFakeHost bareHost(bare, ui_);
  ASSERT_TRUE(ImportResults(bareHost, first));
  EXPECT_EQ(bare.FocusedRow(), 2);
  const std::string second = File("again.twr");
  ASSERT_TRUE(ExportResults(bareHost, second, efBinary));
  EXPECT_EQ(ReadAll(second), ReadAll(first));

  const TResultEntry* focused = bare.Item(2);
  // Swapping rows 0 and 2 moves the focused entry c.txt to row 0, and FocusedRow follows it there.
  bare.MutableItems()[2] = bare.Item(0);
  bare.MutableItems()[0] = const_cast<TResultEntry*>(focused);
  EXPECT_EQ(bare.FocusedRow(), 0) << "the focus follows its entry";
  // Removing the focused entry clears the focus. The rows are then b.txt and a.txt, and a.txt is
  // selected, so the file stores row 1 as the first selected row.
  bare.RemoveAt(0);
  EXPECT_EQ(bare.FocusedRow(), -1);
  ASSERT_TRUE(ExportResults(bareHost, second, efBinary));
  EXPECT_EQ(GetLE(ReadAll(second), 18, 4), 1u) << "without focus the first selected row";
}

// A result file must name exactly the files it was saved from: names an import would read
// as other names are refused, and the old file stays.
TEST_F(ResultFileTest, NamesThatAreNotUtf8AreRefusedInAResultFile) {
  struct TCase {
    const char* name;
    const char* path;
    const char* shown;  // empty: saved and loaded back unchanged
  };
  // The first name must save and load back unchanged. Each of the others has a name or path the
  // export refuses, and the box shows its bad bytes as \x escapes.
  const TCase cases[] = {
      {"\xE5\x95\x8A.txt", "/d/", ""},
      {"\xB0\xA1.txt", "/d/", "/d/\\xB0\\xA1.txt"},
      {"a.txt", "/\xB0\xA1/", "/\\xB0\\xA1/a.txt"},
      {"x\xE5\x95", "/d/", "/d/x\\xE5\\x95"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.shown);
    list_.Clear();
    ui_.ClearCalls();
    list_.AddSet(Chain({{c.name, c.path, 10}, {"b.txt", "/e/", 10}}));
    const std::string target = File("names.twr");
    WriteAll(target, "older file");
    const bool saved = ExportResults(host_, target, efBinary);
    // An empty shown marks the case that must round-trip.
    if (*c.shown == '\0') {
      ASSERT_TRUE(saved);
      TResultList back;
      TFakeHost backHost(back, ui_);
      ASSERT_TRUE(ImportResults(backHost, target));
      EXPECT_EQ(back.Item(0)->FullName(), std::string(c.path) + c.name);
      continue;
    }
    EXPECT_FALSE(saved);
    ASSERT_EQ(ui_.Boxes().size(), 1u);
    EXPECT_EQ(ui_.Boxes()[0].Text, Format(MsgText(msgResultNameNotUtf8), {target, c.shown}));
    // The refused export has not touched the older file.
    EXPECT_EQ(ReadAll(target), "older file");
    // Text is never read back: it carries the bytes as they are.
    ASSERT_TRUE(ExportResults(host_, File("names.txt"), efText));
    EXPECT_NE(ReadAll(File("names.txt")).find(std::string(c.name) + "\t" + c.path), std::string::npos);
  }
}

// A write that fails or is cut short leaves the file it would replace as it was.
TEST_F(ResultFileTest, InterruptedExportsLeaveTheOldFile) {
  struct TCase {
    const char* name;
    int format;
    const char* file;
  };
  const TCase formats[] = {{"result file", efBinary, "out.twr"}, {"text", efText, "out.txt"}};
  // 1500 sets of two entries with names of more than 80 characters, enough to overrun both the 64k
  // volume and the 20000-byte size limit below.
  const auto fill = [](TResultList& list) {
    for (int set = 0; set < 1500; ++set) {
      const std::string name = std::string(80, 'n') + std::to_string(set);
      list.AddSet(Chain({{name + "a", "/some/folder/", 10}, {name + "b", "/other/folder/", 10}}));
    }
  };
  const auto leftovers = [](const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder)) names.push_back(item.path().filename().string());
    return names;
  };
  for (const TCase& c : formats) {
    SCOPED_TRACE(c.name);
    list_.Clear();
    fill(list_);

    {
      SCOPED_TRACE("full volume");
      // Runs only where a scratch volume can be mounted; elsewhere the case is skipped without
      // notice.
      testing::TScratchMount volume("size=64k");
      if (volume.Ok()) {
        const std::string target = volume / c.file;
        WriteAll(target, "the old file");
        ui_.ClearCalls();
        EXPECT_FALSE(ExportResults(host_, target, c.format));
        ASSERT_EQ(ui_.Boxes().size(), 1u);
        // The box only needs to contain code 112, not any exact wording.
        EXPECT_NE(ui_.Boxes()[0].Text.find("112"), std::string::npos) << ui_.Boxes()[0].Text;
        EXPECT_EQ(ReadAll(target), "the old file");
        // The target must be the only name in the folder afterwards, so any temporary file was
        // removed after the failure.
        EXPECT_EQ(leftovers(volume.Path()), std::vector<std::string>{c.file}) << "no temporary file left";
      }
    }
    {
      SCOPED_TRACE("read-only folder");
      testing::TScratchMount volume("size=64k");
      if (volume.Ok()) {
        const std::string target = volume / c.file;
        WriteAll(target, "the old file");
        // The target was written before the volume became read-only, so there is an older file to
        // keep.
        ASSERT_TRUE(volume.MakeReadOnly());
        ui_.ClearCalls();
        EXPECT_FALSE(ExportResults(host_, target, c.format));
        ASSERT_EQ(ui_.Boxes().size(), 1u);
        EXPECT_EQ(ui_.Boxes()[0].Text, Format(MsgText(msgCreateFileFailed), {target, ERROR_WRITE_PROTECT}));
        EXPECT_EQ(ReadAll(target), "the old file");
      }
    }
    {
      SCOPED_TRACE("killed while writing");
      const std::string target = File(c.file);
      WriteAll(target, "the old file");
      // Past this size a write kills the process with SIGXFSZ, in the middle of the export.
      const auto exportCutShort = [&] {
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = 20000;
        setrlimit(RLIMIT_FSIZE, &limit);
        static_cast<void>(ExportResults(host_, target, c.format));  // the signal ends it first
        // Reached only if the export never wrote past the limit. The plain exit then fails
        // EXPECT_EXIT, which wants death by the signal.
        std::_Exit(0);
      };
      // EXPECT_EXIT runs the lambda in a child, so the size limit and the signal never reach the
      // test process.
      EXPECT_EXIT(exportCutShort(), ::testing::KilledBySignal(SIGXFSZ), "");
      EXPECT_EQ(ReadAll(target), "the old file");
    }
  }
}

TEST_F(ResultFileTest, ExportThroughASymbolicLinkReplacesTheFileItNames) {
  FillThreeInTwoSets(list_);
  WriteAll(dir_ / "real.txt", "old");
  fs::create_symlink(dir_ / "real.txt", dir_ / "link.txt");
  ASSERT_TRUE(ExportResults(host_, File("link.txt"), efText));
  // The link is still a link and real.txt received the export, so the write replaced the file the
  // link names, not the link itself.
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.txt"));
  const std::string line = ResultTextLine(*list_.Item(0), true);
  EXPECT_EQ(ReadAll(dir_ / "real.txt").substr(0, line.size()), line);
}

TEST_F(ResultFileTest, SelectionGoesToTheClipboardAndToATextFile) {
  FillThreeInTwoSets(list_);
  // With c.txt already selected, rows 0 and 2 are selected, and they are copied in row order, each
  // line ending in CRLF.
  list_.Item(0)->Flags |= reSelected;
  CopySelectedResults(host_);
  const std::string expected = ResultTextLine(*list_.Item(0), true) + "\r\n" + ResultTextLine(*list_.Item(2), true) + "\r\n";
  EXPECT_EQ(ui_.Clipboard(), expected);
  ui_.QueueSaveFile(File("sel"));
  // With nullopt the target comes from the save dialog, which answers "sel", and the export adds
  // .txt to it. The dialog offers exactly one filter.
  ASSERT_TRUE(ExportSelectedResults(host_, std::nullopt));
  EXPECT_EQ(ReadAll(dir_ / "sel.txt"), expected);
  ASSERT_EQ(ui_.SaveDialogs().size(), 1u);
  EXPECT_EQ(ui_.SaveDialogs()[0].filters.size(), 1u);
}

}  // namespace
}  // namespace tw
