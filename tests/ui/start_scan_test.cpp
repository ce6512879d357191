// The checks a scan start runs before anything starts, each with the message the person
// sees and, in the unattended mode, the default answer.
#include <gtest/gtest.h>

#include "catalogue/tw_catfile.h"
#include "catalogue/zip_builder.h"
#include "engine/crc32.h"
#include "ui/form_fixture.h"

namespace tw {
namespace {

class StartScanTest : public FormTest {
 protected:
  // Every test starts with one file in data/sub and one in data, so a recursive entry on data
  // covers both files, and data/sub is a real folder inside it.
  void SetUp() override {
    MakeFile("data/sub/f.txt", "x");
    MakeFile("data/g.txt", "x");
  }

  // A started scan is run to its end so the next check starts idle.
  bool Start() { return RunScan(); }

  // The list holds exactly these lines, in this order, as a stored list may hold them.
  void FillMasks(TMaskListId list, std::initializer_list<TCheckListLine> lines) {
    // The list is cleared first so that no line from an earlier call, or from the form's own
    // defaults, stays in the list.
    form().ScanOptions.ClearMasks(list);
    for (const TCheckListLine& line : lines) form().ScanOptions.AddMask(list, line.Text, line.Checked);
  }

  // Builds a zip archive with one entry and writes it under the given name. It returns the path
  // that MakeFile hands back.
  std::string Zip(const std::string& name) {
    testing::TZipBuilder builder;
    testing::TZipItem item;
    item.Name = "in.txt";
    item.Data = "x";
    // The stored CRC is computed over the same one byte as Data, so the archive's checksum agrees
    // with its content.
    item.Crc = Crc32("x", 1);
    builder.Add(item);
    return MakeFile(name, builder.Build());
  }

  // Writes a catalogue that has no entries. When checksums is set, the cfChecksums header flag is
  // turned on before closing. The content tests use this flag to tell a catalogue that can take
  // fingerprint comparison from one that cannot.
  std::string EmptyCatalogue(const std::string& name, bool checksums) {
    const std::string path = Path(name);
    TTwCatfile catalogue;
    EXPECT_TRUE(catalogue.OpenNew(path, true));
    if (checksums) catalogue.Header().Flags |= cfChecksums;
    EXPECT_TRUE(catalogue.AddCodePageBlock());
    // A return value of 0 from Close is taken as success.
    EXPECT_EQ(catalogue.Close(), 0u);
    return path;
  }
};

// With both the size and content criteria cleared, the start asks about the missing criterion.
// Answering No returns false and leaves the comparison page open with CBFilename focused.
TEST_F(StartScanTest, NoCriterionDeclinedStartsNothing) {
  form().Comp.SetChecked(TCompBox::CBSize, false);
  form().Comp.SetChecked(TCompBox::CBContent, false);
  ASSERT_TRUE(form().AddFolder(form().CLBoxFo, Path("data"), kAtEnd, TIfListed::Refuse, dsRecursive));
  ui_.SetBoxAnswer(idNo);
  EXPECT_FALSE(Start());
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{MsgText(askNoCriterionSelected)});
  EXPECT_EQ(form().ScanControl.ActivePage(), pgCompOptions);
  EXPECT_EQ(form().ScanControl.FocusedControl(), "CBFilename");

  // In passive mode the same question gets a yes without any box being shown. The scan then runs
  // and its log stays hidden.
  form().SetExecMode(TTwMessages::ExecModePassive);  // unattended: yes
  ui_.ClearCalls();
  EXPECT_TRUE(Start());
  EXPECT_EQ(ui_.Boxes().size(), 0u);
  EXPECT_EQ(ui_.ScanLogShown(), 0);  // not shown unattended
}

// The fresh list holds only an excluded folder. It therefore has no active entry, even though the
// other list has a recursive one.
TEST_F(StartScanTest, FreshListWithoutActiveEntryAsksToAddAFolder) {
  ASSERT_TRUE(form().AddFolder(form().CLBoxFo, Path("data/sub"), kAtEnd, TIfListed::Refuse, dsExclude));
  ASSERT_TRUE(form().AddFolder(form().ClBoxFo2, Path("data"), kAtEnd, TIfListed::Refuse, dsRecursive));
  // Answering No ends the start without opening the folder dialog.
  ui_.SetBoxAnswer(idNo);
  EXPECT_FALSE(Start());
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{MsgText(askNoFolderSelected)});
  EXPECT_TRUE(ui_.FolderDialogs().empty());

  ui_.SetBoxAnswer(idYes);
  // Answering Yes opens the folder dialog. The queued empty answer makes that dialog return
  // nothing, so the start still fails.
  ui_.QueueFolder(std::nullopt);
  EXPECT_FALSE(Start());  // the dialog opens, the scan still does not start
  EXPECT_EQ(ui_.FolderDialogs().size(), 1u);

  // Passive mode answers no, so neither the dialog nor a box appears.
  form().SetExecMode(TTwMessages::ExecModePassive);  // unattended: no
  ui_.ClearCalls();
  EXPECT_FALSE(Start());
  EXPECT_TRUE(ui_.FolderDialogs().empty());
}

TEST_F(StartScanTest, FolderInsideARecursiveFolderOfTheOtherList) {
  const std::string data = Path("data"), sub = Path("data/sub");
  // A recursive data in the fresh list and a simple data/sub in the other list overlap. The
  // message names the inner folder first, then the outer one.
  form().InsertEntry(form().CLBoxFo, data, -1, dsRecursive);
  form().InsertEntry(form().ClBoxFo2, sub, -1, dsSimple);
  EXPECT_FALSE(Start());
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Fmt(msgFolderIsSubdirOfAnother, {sub, data, 1})});
  EXPECT_EQ(form().ScanControl.ActivePage(), pgScanOptions);

  // Excluded in the fresh list: no conflict.
  ui_.ClearCalls();
  // Excluding data/sub in the fresh list removes the overlap, so the same entry in the other list
  // is accepted.
  form().InsertEntry(form().CLBoxFo, sub, -1, dsExclude);
  EXPECT_TRUE(Start());
  EXPECT_EQ(ui_.Boxes().size(), 0u);
}

// The same path in both lists is accepted when one side excludes it. Simple in the other list
// gives msgDuplicateFolder. Recursive plus excluded in one list gives msgDuplicateFolderSameList.
TEST_F(StartScanTest, DuplicateFolders) {
  const std::string data = Path("data");
  form().InsertEntry(form().CLBoxFo, data, -1, dsRecursive);
  form().InsertEntry(form().ClBoxFo2, data, -1, dsExclude);
  EXPECT_TRUE(Start());  // excluded in the other list: accepted

  form().ClearFolderList(form().ClBoxFo2);
  form().InsertEntry(form().ClBoxFo2, data, -1, dsSimple);
  ui_.ClearCalls();
  EXPECT_FALSE(Start());
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Fmt(msgDuplicateFolder, {data})});

  form().ClearFolderList(form().ClBoxFo2);
  // After the other list is emptied, the fresh list holds data twice, once recursive and once
  // excluded.
  form().InsertEntry(form().CLBoxFo, data, -1, dsExclude);
  ui_.ClearCalls();
  EXPECT_FALSE(Start());
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Fmt(msgDuplicateFolderSameList, {data})});
}

// The entries are pushed straight into Items, bypassing InsertEntry, so their text reaches the
// checks exactly as written. Each message names the normalised path, for example "./data" and
// "/data//" become data, and sub + "/.." becomes data. In the last case, "data/sub/" and
// "data//sub/." both resolve to sub, so the exclusion applies and the scan starts.
TEST_F(StartScanTest, ChecksCompareNormalisedPaths) {
  const std::string data = Path("data");
  const std::string sub = Path("data/sub");
  struct TEntry {
    bool Library;
    TDirState State;
    std::string Text;  // as a stored list may hold it, put into the list directly
  };
  const struct {
    const char* Name;
    std::vector<TEntry> Entries;
    std::string Box;  // empty: the scan starts
  } cases[] = {
      {"dot segment, one list", {{false, dsRecursive, data}, {false, dsSimple, Path("./data")}},
       Fmt(msgDuplicateFolderSameList, {data})},
      {"doubled slash in the other list", {{false, dsRecursive, data}, {true, dsSimple, Path("/data//")}},
       Fmt(msgDuplicateFolder, {data})},
      {"trailing dot-dot", {{false, dsRecursive, data}, {true, dsSimple, sub + "/.."}}, Fmt(msgDuplicateFolder, {data})},
      {"inside a recursive one", {{false, dsRecursive, data + "/./"}, {true, dsSimple, Path("data//sub")}},
       Fmt(msgFolderIsSubdirOfAnother, {sub, data, 1})},
      {"excluded with other separators", {{false, dsRecursive, data}, {false, dsExclude, Path("data/sub/")},
                                          {true, dsSimple, Path("data//sub/.")}}, ""},
  };
  // Each case starts from two empty lists and a cleared call log, so lists and boxes left by the
  // previous case do not count.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    form().ClearFolderList(form().CLBoxFo);
    form().ClearFolderList(form().ClBoxFo2);
    for (const TEntry& entry : c.Entries) {
      (entry.Library ? form().ClBoxFo2 : form().CLBoxFo).Items.push_back({entry.Text, entry.State});
    }
    ui_.ClearCalls();
    // A case should start exactly when it expects no box.
    EXPECT_EQ(Start(), c.Box.empty());
    EXPECT_EQ(BoxTexts(), c.Box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Box});
  }
}

// The same archive twice in the fresh list is reduced to one entry, and no duplicate message is
// shown. The same archive also placed in the other list stops the start with msgDuplicateCatfile.
TEST_F(StartScanTest, SameArchiveTwice) {
  const std::string zip = Zip("a.zip");
  form().InsertEntry(form().CLBoxFo, zip, -1, dsArchive);
  form().InsertEntry(form().CLBoxFo, zip, -1, dsArchive);
  EXPECT_TRUE(Start());
  EXPECT_EQ(form().CLBoxFo.Count(), 1);  // dropped silently
  // Other boxes may appear; only the duplicate message must be absent.
  for (const auto& text : BoxTexts()) EXPECT_NE(text, Fmt(msgDuplicateCatfile, {zip}));

  form().InsertEntry(form().ClBoxFo2, zip, -1, dsArchive);
  ui_.ClearCalls();
  EXPECT_FALSE(Start());
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Fmt(msgDuplicateCatfile, {zip})});
}

// A missing catalogue and a missing folder sit in the other list, while the fresh list has a valid
// folder.
TEST_F(StartScanTest, MissingEntriesAskAndOkRemovesThem) {
  const std::string gone = Path("gone.twc"), missing = Path("missing");
  form().InsertEntry(form().CLBoxFo, Path("data"), -1, dsRecursive);
  form().InsertEntry(form().ClBoxFo2, gone, -1, dsArchive);
  form().InsertEntry(form().ClBoxFo2, missing, -1, dsSimple);

  // Passive mode cancels at the first missing entry without showing a box, and both entries stay
  // in the list.
  form().SetExecMode(TTwMessages::ExecModePassive);  // unattended: cancel, nothing removed
  EXPECT_FALSE(Start());
  EXPECT_EQ(form().ClBoxFo2.Count(), 2);
  EXPECT_TRUE(ui_.Boxes().empty());

  form().SetExecMode(TTwMessages::ExecModeDefault);
  // With OK, one box is shown per missing entry, in list order. Each OK removes that entry, and
  // the start goes on with the other list empty.
  ui_.SetBoxAnswer(idOK);
  EXPECT_TRUE(Start());
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Fmt(askCatNotFound, {gone}), Fmt(askDirNotFound, {missing})}));
  EXPECT_TRUE(form().ClBoxFo2.Empty());
}

TEST_F(StartScanTest, UnreadableSourcesAreSetInactiveOnOk) {
  // Neither file has a readable format; the first is named as a catalogue and the second as a zip.
  const std::string badCat = MakeFile("bad.twc", "not a catalogue at all");
  const std::string badZip = MakeFile("bad.zip", "not a zip");
  form().InsertEntry(form().CLBoxFo, Path("data"), -1, dsRecursive);
  form().InsertEntry(form().ClBoxFo2, badCat, -1, dsArchive);
  form().InsertEntry(form().ClBoxFo2, badZip, -1, dsArchive);
  // Cancel stops at the first box, the one for badCat, and leaves its state unchanged. The reason
  // filled into the text is not known here, so only the first ten characters of the message,
  // formatted with an empty reason, are matched at position 0.
  ui_.SetBoxAnswer(idCancel);
  EXPECT_FALSE(Start());
  ASSERT_EQ(ui_.Boxes().size(), 1u);
  EXPECT_EQ(ui_.Boxes()[0].Text.find(Fmt(msgFileNotScannedReason, {badCat, ""}).substr(0, 10)), 0u);
  EXPECT_EQ(form().ClBoxFo2.Items[0].State, dsArchive);

  // OK sets each unreadable entry to dsArchiveIgnore and lets the start continue. The zip gets
  // msgFileNotScanned without a reason, and that box is the last one shown.
  ui_.SetBoxAnswer(idOK);
  ui_.ClearCalls();
  EXPECT_TRUE(Start());
  EXPECT_EQ(ui_.Boxes().back().Text, Fmt(msgFileNotScanned, {badZip}));
  EXPECT_EQ(form().ClBoxFo2.Items[0].State, dsArchiveIgnore);
  EXPECT_EQ(form().ClBoxFo2.Items[1].State, dsArchiveIgnore);
}

// A catalogue without checksums cannot serve fingerprints. A catalogue with checksums accepts only
// fingerprints over complete files; byte-by-byte or first-bytes gives msgCatFileRestrictions. A
// zip accepts fingerprints but not fingerprints combined with byte-by-byte. x.RAR is rejected, and
// the message reports it as the lower-case mask "*.rar".
TEST_F(StartScanTest, CatalogueAndArchiveRestrictionsOfContentComparison) {
  const std::string plain = EmptyCatalogue("plain.twc", false);
  const std::string summed = EmptyCatalogue("summed.twc", true);
  const std::string zip = Zip("z.zip");
  const std::string rar = MakeFile("x.RAR", "r");
  form().InsertEntry(form().CLBoxFo, Path("data"), -1, dsRecursive);

  struct TCase {
    std::string Source;
    uint8_t Range;
    uint8_t Methods;
    std::string Message;  // empty: the scan starts
  };
  const TCase cases[] = {
      {plain, crComplete, cmFingerprint, Fmt(msgCatFileNoChecksums, {plain})},
      {summed, crComplete, cmFingerprint, ""},
      {summed, crComplete, cmByteByByte, MsgText(msgCatFileRestrictions)},
      {summed, crFirstBytes, cmFingerprint, MsgText(msgCatFileRestrictions)},
      {zip, crComplete, cmFingerprint, ""},
      {zip, crComplete, cmFingerprint | cmByteByByte, MsgText(msgZipFileRestrictions)},
      {rar, crComplete, cmFingerprint, Fmt(msgFileTypeNotSupported, {"*.rar"})},
  };
  for (const auto& c : cases) {
    form().ClearFolderList(form().ClBoxFo2);
    form().InsertEntry(form().ClBoxFo2, c.Source, -1, dsArchive);
    // The current criterion is copied and only Range, N1 and Methods are changed, so all other
    // fields keep the form's values. N1 is 1 in every row, so only Range and Methods vary from row
    // to row.
    TContentCriterion contentRecord = form().Comp.ContentCriterion();
    contentRecord.Range = c.Range;
    contentRecord.N1 = 1;
    contentRecord.Methods = c.Methods;
    form().Comp.SetCriterion(contentRecord);
    ui_.ClearCalls();
    EXPECT_EQ(Start(), c.Message.empty()) << c.Source;
    if (!c.Message.empty()) {
      EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.Message}) << c.Source;
      // On failure the offending entry of the other list is selected; it is the only entry, hence
      // index 0.
      EXPECT_EQ(form().ClBoxFo2.ItemIndex, 0);  // pointed at
    }
  }
}

// Scanning inside archives with byte-by-byte comparison gives the zip restriction message. The
// focus then goes to the box that turned archive scanning on.
TEST_F(StartScanTest, ScanningInsideArchivesNeedsFingerprintsOfWholeFiles) {
  form().InsertEntry(form().CLBoxFo, Path("data"), -1, dsRecursive);
  form().ScanOptions.SetChecked(TScanBox::CBScanArchives, true);
  TContentCriterion contentRecord = form().Comp.ContentCriterion();
  contentRecord.Methods = cmByteByByte;
  form().Comp.SetCriterion(contentRecord);
  EXPECT_FALSE(Start());
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{MsgText(msgZipFileRestrictions)});
  EXPECT_EQ(form().ScanControl.FocusedControl(), "CBScanArchives");
}

TEST_F(StartScanTest, SizeLimits) {
  form().InsertEntry(form().CLBoxFo, Path("data"), -1, dsRecursive);
  form().ScanOptions.Check(TScanRadio::RBLimitToFilesize);
  // A lower bound that is not a number stops the start with msgInvalidNumber on the scan options
  // page.
  form().ScanOptions.SetSizeText(TSizeBound::Lower, "x1");
  EXPECT_FALSE(Start());
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{MsgText(msgInvalidNumber)});
  EXPECT_EQ(form().ScanControl.ActivePage(), pgScanOptions);

  // The lower bound is 2 with unit index 2, shown as MB, and the upper bound is 100 in its current
  // unit, shown as KB. Because 2 MB exceeds 100 KB, the start asks to swap the two; Cancel stops
  // it.
  form().ScanOptions.SetSizeText(TSizeBound::Lower, "2");
  form().ScanOptions.SetSizeUnit(TSizeBound::Lower, 2);
  form().ScanOptions.SetSizeText(TSizeBound::Upper, "100");
  ui_.ClearCalls();
  ui_.SetBoxAnswer(idCancel);
  EXPECT_FALSE(Start());
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Fmt(askSwapRangeValues, {"2 MB", "100 KB"})});

  // Passive mode answers OK, so values and units trade places: the lower field becomes 100 and the
  // upper unit becomes MB. In bytes, Min is 100 << 10 = 102400 and Max is 2 << 20 = 2097152.
  form().SetExecMode(TTwMessages::ExecModePassive);  // unattended: OK, swapped
  EXPECT_TRUE(Start());
  EXPECT_EQ(form().ScanOptions.ELimitSize1().Text, "100");
  EXPECT_EQ(form().ScanOptions.ComboBoxLimitSizeUnit2().Text(), "MB");
  // The scan was given the bounds as the checks read them, in bytes and in order.
  const std::optional<TScanRequest> request = form().ScanRequest();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->Sizes.Mode, fmLimitTo);
  EXPECT_EQ(request->Sizes.Min, 100u << 10);
  EXPECT_EQ(request->Sizes.Max, 2u << 20);
}

// ScanRequest is read without starting a scan. Each row maps the chosen radio button to a mode and
// the four checked boxes to an OR of attribute flags. The last row, with nothing checked, gives
// mode fmExclude with flags 0.
TEST_F(StartScanTest, TheRequestCarriesTheFiltersAsValues) {
  struct TCase {
    TScanRadio Mode;
    bool ReadOnly, Hidden, Archive, System;
    TAttribSelection Expected;
  };
  const TCase cases[] = {
      {TScanRadio::RBIgnoreAttributes, true, true, true, true,
       {fmIgnore, faReadOnly | faHidden | faArchive | faSystem}},
      {TScanRadio::RBExcludeAttributes, false, true, false, true, {fmExclude, faHidden | faSystem}},
      {TScanRadio::RBLimitToAttributes, true, false, true, false, {fmLimitTo, faReadOnly | faArchive}},
      {TScanRadio::RBExcludeAttributes, false, false, false, false, {fmExclude, 0}},
  };
  for (const TCase& c : cases) {
    form().ScanOptions.Check(c.Mode);
    form().ScanOptions.SetChecked(TScanBox::CheckBoxReadOnly, c.ReadOnly);
    form().ScanOptions.SetChecked(TScanBox::CheckBoxHidden, c.Hidden);
    form().ScanOptions.SetChecked(TScanBox::CheckBoxArchive, c.Archive);
    form().ScanOptions.SetChecked(TScanBox::CheckBoxSystem, c.System);
    const std::optional<TScanRequest> request = form().ScanRequest();
    ASSERT_TRUE(request);
    // Each assertion also prints the other expected field, so a failure shows which row it came
    // from.
    EXPECT_EQ(request->Attributes.Mode, c.Expected.Mode) << c.Expected.Attributes;
    EXPECT_EQ(request->Attributes.Attributes, c.Expected.Attributes) << int(c.Expected.Mode);
  }

  // Only checked masks take part, compiled in list order.
  FillMasks(TMaskListId::CLBoxLiMa, {{"*.txt", true}, {"*.log", false}, {"a*", true}});
  FillMasks(TMaskListId::CLBoxExMa, {{"*.tmp", false}});
  const std::optional<TScanRequest> request = form().ScanRequest();
  ASSERT_TRUE(request);
  // The unchecked "*.log" is left out, so the count is 2. "x.TXT" matches "*.txt" despite the case
  // difference, "a.log" matches "a*", and "x.log" matches neither. The exclude list holds only an
  // unchecked line, so its count is 0.
  EXPECT_EQ(request->LimitMasks.Count(), 2u);
  EXPECT_TRUE(request->LimitMasks.Matches("x.TXT"));
  EXPECT_TRUE(request->LimitMasks.Matches("a.log"));
  EXPECT_FALSE(request->LimitMasks.Matches("x.log"));
  EXPECT_EQ(request->ExcludeMasks.Count(), 0u);
}

// A list read from the settings may hold a mask that never passed the mask check.
TEST_F(StartScanTest, AMalformedCheckedMaskStopsTheStartWithItsText) {
  form().InsertEntry(form().CLBoxFo, Path("data"), -1, dsRecursive);
  // The malformed "[x" is unchecked, so it is not reported. The exclude list holds two malformed
  // checked masks, and only the first, "[a", is named. The form stays Idle afterwards.
  FillMasks(TMaskListId::CLBoxLiMa, {{"*.txt", true}, {"[x", false}});
  FillMasks(TMaskListId::CLBoxExMa, {{"*.ok", true}, {"[a", true}, {"[b", true}});
  EXPECT_FALSE(Start());
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Fmt(msgInvalidMask, {"[a"})});
  EXPECT_EQ(form().ScanControl.ActivePage(), pgScanOptions);
  EXPECT_EQ(form().State(), TFormState::Idle);

  // An unchecked line is no mask at all: it cannot fail the start.
  form().ScanOptions.SetMaskChecked(TMaskListId::CLBoxExMa, 1, false);
  form().ScanOptions.SetMaskChecked(TMaskListId::CLBoxExMa, 2, false);
  ui_.ClearCalls();
  EXPECT_TRUE(Start());
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(StartScanTest, WholeFileContentWithoutExactSizesAsks) {
  form().InsertEntry(form().CLBoxFo, Path("data"), -1, dsRecursive);
  TSizeCriterion sizeRecord = form().Comp.SizeCriterion();
  // A tolerant size criterion together with whole-file content comparison makes the start ask
  // about exact sizes; Cancel stops it.
  sizeRecord.Tolerant = 1;
  form().Comp.SetCriterion(sizeRecord);
  ui_.SetBoxAnswer(idCancel);
  EXPECT_FALSE(Start());
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{MsgText(askUseExactSizeComp)});
  // With the size criterion switched off, the start goes through.
  form().Comp.SetChecked(TCompBox::CBSize, false);
  ui_.SetBoxAnswer(idOK);
  EXPECT_TRUE(Start());
}

TEST_F(StartScanTest, ChecksRunInOrderAndFailuresLeaveTheListsAlone) {
  // Both the criterion question and a missing folder are due: the criterion comes first.
  form().Comp.SetChecked(TCompBox::CBSize, false);
  form().Comp.SetChecked(TCompBox::CBContent, false);
  form().InsertEntry(form().CLBoxFo, Path("data"), -1, dsRecursive);
  form().InsertEntry(form().CLBoxFo, Path("nope"), -1, dsSimple);
  // Queued answers are used in order: Yes goes to the criterion question and Cancel to the missing
  // folder. Because only OK removes an entry, "nope" stays in the list and both entries remain.
  ui_.QueueBoxAnswer(idYes);
  ui_.QueueBoxAnswer(idCancel);
  EXPECT_FALSE(Start());
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{MsgText(askNoCriterionSelected),
                                                  Fmt(askDirNotFound, {Path("nope")})}));
  EXPECT_EQ(form().CLBoxFo.Count(), 2);
  EXPECT_EQ(form().State(), TFormState::Idle);
}

}  // namespace
}  // namespace tw
