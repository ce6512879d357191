/*
 * Drives the window's folder lists CLBoxFo (the fresh list) and ClBoxFo2 (the library list), and
 * its mask lists, through the FormTest fixture. The fixture's MakeFolder, MakeFile and Path place
 * test files under one folder, and its ui_ records message boxes and dialogs and supplies their
 * answers. Folder tests cover how adds and drops normalise paths, refuse duplicates, reconcile
 * nested recursive entries across both lists and pick states. Mask tests cover how typed, dropped
 * and pending mask texts are checked, corrected and added. Results are read back from list items,
 * recorded boxes and button enabling.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ui/form_fixture.h"

namespace tw {
namespace {

class FolderListsTest : public FormTest {
 protected:
  // Copies the items so that whole lists can be compared in one EXPECT_EQ.
  std::vector<TFolderEntry> Entries(const TFolderList& list) const { return list.Items; }
};

// A recursive folder whose subfolder is already listed is accepted with a notice. It is stored as
// dsSimple, and the listed subfolder keeps its own state.
TEST_F(FolderListsTest, ExistingSubfolderMakesTheNewRecursiveFolderSimple) {
  const std::string data = MakeFolder("Data");
  const std::string old = MakeFolder("Data/Old");
  ASSERT_TRUE(form().AddFolder(form().CLBoxFo, old, kAtEnd, TIfListed::Refuse, dsSimple));
  ASSERT_TRUE(form().AddFolder(form().CLBoxFo, data, kAtEnd, TIfListed::Refuse, dsRecursive));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Fmt(msgExistingFolderIsSubdirOfNew, {old, data})});
  EXPECT_EQ(Entries(form().CLBoxFo), (std::vector<TFolderEntry>{{old, dsSimple}, {data, dsSimple}}));
}

// A folder inside a recursive entry of the other list is added as dsIgnore with a notice. Once
// that folder is also an exclusion in the other list, no notice appears and the requested
// dsRecursive is kept.
TEST_F(FolderListsTest, FolderInsideARecursiveOneIsAddedInactiveUnlessExcludedThere) {
  const std::string data = MakeFolder("Data");
  const std::string old = MakeFolder("Data/Old");
  ASSERT_TRUE(form().AddFolder(form().ClBoxFo2, data, kAtEnd, TIfListed::Refuse, dsRecursive));
  ASSERT_TRUE(form().AddFolder(form().CLBoxFo, old, kAtEnd, TIfListed::Refuse, dsRecursive));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Fmt(msgNewFolderIsSubdirOfExisting, {old, data})});
  EXPECT_EQ(form().CLBoxFo.Items.back().State, dsIgnore);

  // Only the fresh list is cleared, so Data stays recursive in the library list for the second
  // half.
  form().ClearFolderList(form().CLBoxFo);
  ui_.ClearCalls();
  ASSERT_TRUE(form().AddFolder(form().ClBoxFo2, old, kAtEnd, TIfListed::Refuse, dsExclude));
  ASSERT_TRUE(form().AddFolder(form().CLBoxFo, old, kAtEnd, TIfListed::Refuse, dsRecursive));
  EXPECT_TRUE(ui_.Boxes().empty());
  EXPECT_EQ(form().CLBoxFo.Items.back().State, dsRecursive);
}

TEST_F(FolderListsTest, DuplicateFoldersAreRefusedUnlessOneIsAnExclusionInTheOtherList) {
  const std::string data = MakeFolder("Data");
  ASSERT_TRUE(form().AddFolder(form().CLBoxFo, data, kAtEnd, TIfListed::Refuse, dsRecursive));
  // A trailing slash does not make a new path, so the library list refuses it and stays empty.
  EXPECT_FALSE(form().AddFolder(form().ClBoxFo2, data + "/", kAtEnd, TIfListed::Refuse, dsSimple));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Fmt(msgAlreadyInList, {data})});
  EXPECT_TRUE(form().ClBoxFo2.Empty());

  ui_.ClearCalls();
  // An exclusion of a folder that the other list scans is the one duplicate allowed.
  EXPECT_TRUE(form().AddFolder(form().ClBoxFo2, data, kAtEnd, TIfListed::Refuse, dsExclude));
  EXPECT_TRUE(ui_.Boxes().empty());

  // The same list holding it inactive still refuses it.
  const std::string other = MakeFolder("Other");
  ASSERT_TRUE(form().AddFolder(form().CLBoxFo, other, kAtEnd, TIfListed::Refuse, dsIgnore));
  EXPECT_FALSE(form().AddFolder(form().CLBoxFo, other, kAtEnd, TIfListed::Refuse, dsRecursive));
  EXPECT_EQ(ui_.Boxes().back().Text, Fmt(msgAlreadyInList, {other}));
}

// TIfListed::Replace takes the entry out of the other list and adds it here in the new state, with
// no message.
TEST_F(FolderListsTest, ReplaceDropsTheOldEntry) {
  const std::string data = MakeFolder("Data");
  ASSERT_TRUE(form().AddFolder(form().CLBoxFo, data, kAtEnd, TIfListed::Refuse, dsSimple));
  ASSERT_TRUE(form().AddFolder(form().ClBoxFo2, data, kAtEnd, TIfListed::Replace, dsRecursive));
  EXPECT_TRUE(form().CLBoxFo.Empty());
  EXPECT_EQ(Entries(form().ClBoxFo2), (std::vector<TFolderEntry>{{data, dsRecursive}}));
  EXPECT_TRUE(ui_.Boxes().empty());
}

TEST_F(FolderListsTest, PathsAreStoredWithoutTrailingSlashExceptTheRoot) {
  const std::string data = MakeFolder("Data");
  // Repeated trailing slashes are all removed, while the root keeps its single slash.
  ASSERT_TRUE(form().AddFolder(form().CLBoxFo, data + "//", kAtEnd, TIfListed::Refuse, dsSimple));
  ASSERT_TRUE(form().AddFolder(form().ClBoxFo2, "/", kAtEnd, TIfListed::Refuse, dsExclude));
  EXPECT_EQ(form().CLBoxFo.Items[0].Text, data);
  EXPECT_EQ(form().ClBoxFo2.Items[0].Text, "/");
  EXPECT_TRUE(form().ButtonRemoveFo.Enabled);

  // A folder that does not exist is refused with msgDirNotFound, and nothing is added.
  EXPECT_FALSE(form().AddFolder(form().CLBoxFo, Path("missing"), kAtEnd, TIfListed::Refuse, dsSimple));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Fmt(msgDirNotFound, {Path("missing")})});
}

TEST_F(FolderListsTest, EveryPathEnteringAListIsMadeAbsoluteAndNormalised) {
  const std::string data = MakeFolder("Data");
  // Relative paths resolve against the process's working folder, so the test moves into Data and
  // moves back at the end.
  const std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(data);
  // The last row resolves to Data even though the folder it steps through does not exist.
  const struct {
    const char* Typed;
    std::string Stored;
  } table[] = {
      {".", data},
      {"./sub/..", data},
      {"..//Data/.", data},
      {"../missing/../Data", data},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.Typed);
    form().ClearFolderList(form().CLBoxFo);
    ASSERT_TRUE(form().AddFolder(form().CLBoxFo, row.Typed, kAtEnd, TIfListed::Refuse, dsRecursive));
    EXPECT_EQ(form().CLBoxFo.Items.at(0).Text, row.Stored);
    // The same place typed another way is the same entry.
    ui_.ClearCalls();
    // The stored folder typed with trailing slashes is found as the same entry and refused.
    EXPECT_FALSE(form().AddFolder(form().CLBoxFo, data + "//", kAtEnd, TIfListed::Refuse, dsRecursive));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Fmt(msgAlreadyInList, {data})});
  }
  // Stored entries and catalogue files come in the same way.
  form().ClearFolderList(form().CLBoxFo);
  // Insert normalises its text too, and needs no existing folder: Data/y is never made.
  form().CLBoxFo.Insert(-1, {"./x/../y//", dsIgnore});
  EXPECT_EQ(form().CLBoxFo.Items.at(0).Text, data + "/y");
  const std::string catalogue = MakeFile("Data/c.twc", "");
  // A relative catalogue path is resolved the same way, against Data.
  ASSERT_TRUE(form().AddCatFile(form().ClBoxFo2, "./c.twc", kAtEnd, TIfListed::Refuse, dsArchive));
  EXPECT_EQ(form().ClBoxFo2.Items.at(0).Text, catalogue);
  std::filesystem::current_path(saved);
}

TEST_F(FolderListsTest, InsertPositionAndSelection) {
  const std::string a = MakeFolder("a"), b = MakeFolder("b"), c = MakeFolder("c");
  ASSERT_TRUE(form().AddFolder(form().CLBoxFo, a, kAtEnd, TIfListed::Refuse, dsSimple));
  ASSERT_TRUE(form().AddFolder(form().CLBoxFo, b, kAtEnd, TIfListed::Refuse, dsSimple));
  // Position 0 inserts in front of the listed entries, where kAtEnd appends.
  ASSERT_TRUE(form().AddFolder(form().CLBoxFo, c, 0, TIfListed::Refuse, dsSimple));
  EXPECT_EQ(form().CLBoxFo.Items[0].Text, c);
  EXPECT_EQ(form().CLBoxFo.Items[1].Text, a);
  EXPECT_EQ(form().CLBoxFo.ItemIndex, 1);  // the first entry stays selected
  EXPECT_EQ(form().CLBoxFo.TopIndex, 0);   // the new one was scrolled into view
}

// A catalogue that does not exist is refused with msgCatNotFound. An archive is listed as
// dsArchive and refused as a duplicate in the other list. TIfListed::Replace then moves it there.
TEST_F(FolderListsTest, CatalogueAndArchiveFiles) {
  const std::string zip = MakeFile("x.zip", "PK");
  EXPECT_FALSE(form().AddCatFile(form().ClBoxFo2, Path("none.twc"), kAtEnd, TIfListed::Refuse));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Fmt(msgCatNotFound, {Path("none.twc")})});
  ASSERT_TRUE(form().AddCatFile(form().CLBoxFo, zip, kAtEnd, TIfListed::Refuse));
  EXPECT_FALSE(form().AddCatFile(form().ClBoxFo2, zip, kAtEnd, TIfListed::Refuse));
  EXPECT_EQ(ui_.Boxes().back().Text, Fmt(msgAlreadyInList, {zip}));
  ASSERT_TRUE(form().AddCatFile(form().ClBoxFo2, zip, kAtEnd, TIfListed::Replace));
  EXPECT_TRUE(form().CLBoxFo.Empty());
  EXPECT_EQ(Entries(form().ClBoxFo2), (std::vector<TFolderEntry>{{zip, dsArchive}}));
}

TEST_F(FolderListsTest, DroppedPaths) {
  const std::string folder = MakeFolder("drop");
  const std::string zip = MakeFile("A.ZIP", "PK");
  const std::string text = MakeFile("notes.txt", "x");
  const std::string link = Path("link");
  // The link points at the drop folder, so whether it is accepted depends on its target.
  std::filesystem::create_directory_symlink(folder, link);

  struct TCase {
    std::string Path;
    bool Accepted;
  };
  // Folders, links to folders and archives are accepted, including the upper-case A.ZIP. Plain
  // text files and paths that do not exist are refused.
  for (const TCase& c : {TCase{folder, true}, TCase{zip, true}, TCase{text, false}, TCase{link, true},
                         TCase{Path("gone"), false}}) {
    EXPECT_EQ(TForm1::CanAcceptDroppedPath(c.Path), c.Accepted) << c.Path;
  }
  // dmExclude stores the folder as an exclusion. dmAdd stores a folder as dsRecursive and an
  // archive as dsArchive. Position -1 appends and 0 inserts in front.
  EXPECT_TRUE(form().AddDroppedPath(form().CLBoxFo, folder, -1, dmExclude));
  // This second listing of the folder is allowed because the fresh list holds it as an exclusion.
  EXPECT_TRUE(form().AddDroppedPath(form().ClBoxFo2, link, -1, dmAdd));  // the link's target
  EXPECT_TRUE(form().AddDroppedPath(form().CLBoxFo, zip, 0, dmAdd));
  EXPECT_FALSE(form().AddDroppedPath(form().CLBoxFo, text, -1, dmAdd));
  EXPECT_EQ(Entries(form().CLBoxFo), (std::vector<TFolderEntry>{{zip, dsArchive}, {folder, dsExclude}}));
  EXPECT_EQ(Entries(form().ClBoxFo2), (std::vector<TFolderEntry>{{folder, dsRecursive}}));
}

TEST_F(FolderListsTest, RemoveSelectsTheNextEntryOrFirstSelectsOne) {
  const std::string a = MakeFolder("a"), b = MakeFolder("b"), c = MakeFolder("c");
  for (const auto& p : {a, b}) ASSERT_TRUE(form().AddFolder(form().CLBoxFo, p, kAtEnd, TIfListed::Refuse, dsSimple));
  ASSERT_TRUE(form().AddFolder(form().ClBoxFo2, c, kAtEnd, TIfListed::Refuse, dsSimple));
  // Neither list has a selection before the first click.
  form().CLBoxFo.ItemIndex = -1;
  form().ClBoxFo2.ItemIndex = -1;
  form().ButtonRemoveFoClick();  // nothing selected: the first fresh entry gets selected
  EXPECT_EQ(form().CLBoxFo.Count(), 2);
  EXPECT_EQ(form().CLBoxFo.ItemIndex, 0);
  // The click removes the selected a and leaves row 0, now b, selected.
  form().ButtonRemoveFoClick();
  EXPECT_EQ(Entries(form().CLBoxFo), (std::vector<TFolderEntry>{{b, dsSimple}}));
  EXPECT_EQ(form().CLBoxFo.ItemIndex, 0);
  form().ButtonRemoveFoClick();
  EXPECT_TRUE(form().CLBoxFo.Empty());
  EXPECT_TRUE(form().ButtonRemoveFo.Enabled);  // the library list still has an entry
  // Selecting in the library list makes the next click remove c there; with both lists empty, the
  // button turns off.
  form().SelectFolderEntry(form().ClBoxFo2, 0);
  form().ButtonRemoveFoClick();
  EXPECT_FALSE(form().ButtonRemoveFo.Enabled);
}

// Stepping backwards cycles a folder through dsRecursive, dsSimple, dsIgnore, dsExclude and back,
// and forwards runs the other way, so one forward step from dsRecursive gives dsExclude. A
// catalogue entry only toggles between dsArchive and dsArchiveIgnore. Each step sets
// FolderStateHint to the new state's hint.
TEST_F(FolderListsTest, StateIconSteps) {
  const std::string a = MakeFolder("a");
  const std::string zip = MakeFile("z.zip", "PK");
  ASSERT_TRUE(form().AddFolder(form().CLBoxFo, a, kAtEnd, TIfListed::Refuse, dsRecursive));
  ASSERT_TRUE(form().AddCatFile(form().CLBoxFo, zip, kAtEnd, TIfListed::Refuse));
  std::vector<TDirState> backwards;
  for (int i = 0; i < 4; ++i) {
    form().StepFolderState(form().CLBoxFo, 0, false);
    backwards.push_back(form().CLBoxFo.Items[0].State);
  }
  EXPECT_EQ(backwards, (std::vector<TDirState>{dsSimple, dsIgnore, dsExclude, dsRecursive}));
  form().StepFolderState(form().CLBoxFo, 0, true);
  EXPECT_EQ(form().CLBoxFo.Items[0].State, dsExclude);
  EXPECT_EQ(form().FolderStateHint, Str(hntDirExclude));
  form().StepFolderState(form().CLBoxFo, 1, true);
  EXPECT_EQ(form().CLBoxFo.Items[1].State, dsArchiveIgnore);
  form().StepFolderState(form().CLBoxFo, 1, false);
  EXPECT_EQ(form().CLBoxFo.Items[1].State, dsArchive);
  EXPECT_EQ(form().FolderStateHint, Str(hntCatSimple));
}

TEST_F(FolderListsTest, MoveBetweenListsAndDeactivate) {
  const std::string a = MakeFolder("a"), b = MakeFolder("b");
  ASSERT_TRUE(form().AddFolder(form().CLBoxFo, a, kAtEnd, TIfListed::Refuse, dsSimple));
  ASSERT_TRUE(form().AddFolder(form().CLBoxFo, b, kAtEnd, TIfListed::Refuse, dsRecursive));
  // Row 1 moves to the end of the library list with its state, leaving one entry behind.
  form().MoveFolderEntry(form().CLBoxFo, 1, form().ClBoxFo2, -1);
  EXPECT_EQ(Entries(form().ClBoxFo2), (std::vector<TFolderEntry>{{b, dsRecursive}}));
  EXPECT_EQ(form().CLBoxFo.Count(), 1);
  // DeactivateFolders acts only on the list it is given; the moved folder becomes dsIgnore.
  form().DeactivateFolders(form().ClBoxFo2);
  EXPECT_EQ(form().ClBoxFo2.Items[0].State, dsIgnore);
}

TEST_F(FolderListsTest, DeactivatingKeepsCataloguesApartFromFolders) {
  // An inactive catalogue must stay a catalogue: turned into an inactive folder, switching
  // it back on would walk the catalogue file as a folder.
  const struct {
    TDirState Before;
    TDirState After;
  } cases[] = {
      {dsSimple, dsIgnore},  {dsRecursive, dsIgnore},      {dsExclude, dsIgnore},
      {dsIgnore, dsIgnore},  {dsArchive, dsArchiveIgnore}, {dsArchiveIgnore, dsArchiveIgnore},
  };
  std::vector<TFolderEntry> expected;
  for (const auto& c : cases) {
    // Names are made from each state's value only to keep the six entries distinct.
    const std::string text = "/entry" + std::to_string(static_cast<int>(c.Before));
    // InsertEntry takes the text as given, so these paths need not exist.
    form().InsertEntry(form().ClBoxFo2, text, kAtEnd, c.Before);
    expected.push_back({text, c.After});
  }
  form().InsertEntry(form().CLBoxFo, "/fresh.twc", kAtEnd, dsArchive);
  form().DeactivateFolders(form().ClBoxFo2);
  EXPECT_EQ(Entries(form().ClBoxFo2), expected);
  // The other list is left alone.
  EXPECT_EQ(Entries(form().CLBoxFo), (std::vector<TFolderEntry>{{"/fresh.twc", dsArchive}}));
}

// The drop position counts rows before the dragged entry is taken out, so dropping row 0 at 2
// lands A just before C. The right button changes the state as DroppedEntryState does, so C
// becomes dsRecursive and B becomes dsExclude. A position past the end appends.
TEST_F(FolderListsTest, DroppedEntriesArriveWhereAndHowTheDropSays) {
  // Fresh list: A simple, B recursive, C exclusion; library list: L recursive.
  const struct {
    const char* Label;
    bool ToLibrary;
    int Row;
    int Position;
    bool RightButton;
    std::vector<TFolderEntry> Fresh;
    std::vector<TFolderEntry> Library;
  } cases[] = {
      {"down the same list, before C", false, 0, 2, false,
       {{"/B", dsRecursive}, {"/A", dsSimple}, {"/C", dsExclude}}, {{"/L", dsRecursive}}},
      {"up the same list with the right button", false, 2, 0, true,
       {{"/C", dsRecursive}, {"/A", dsSimple}, {"/B", dsRecursive}}, {{"/L", dsRecursive}}},
      {"to the end of the other list with the right button", true, 1, kAtEnd, true,
       {{"/A", dsSimple}, {"/C", dsExclude}}, {{"/L", dsRecursive}, {"/B", dsExclude}}},
      {"past the end of the other list", true, 0, 7, false,
       {{"/B", dsRecursive}, {"/C", dsExclude}}, {{"/L", dsRecursive}, {"/A", dsSimple}}},
  };
  for (const auto& c : cases) {
    form().ClearFolderList(form().CLBoxFo);
    form().ClearFolderList(form().ClBoxFo2);
    form().InsertEntry(form().CLBoxFo, "/A", kAtEnd, dsSimple);
    form().InsertEntry(form().CLBoxFo, "/B", kAtEnd, dsRecursive);
    form().InsertEntry(form().CLBoxFo, "/C", kAtEnd, dsExclude);
    form().InsertEntry(form().ClBoxFo2, "/L", kAtEnd, dsRecursive);
    TFolderList& to = c.ToLibrary ? form().ClBoxFo2 : form().CLBoxFo;
    form().MoveDroppedFolderEntry(form().CLBoxFo, c.Row, to, c.Position, c.RightButton);
    EXPECT_EQ(Entries(form().CLBoxFo), c.Fresh) << c.Label;
    EXPECT_EQ(Entries(form().ClBoxFo2), c.Library) << c.Label;
  }

  // Entries from elsewhere are copied in their order at the drop position.
  form().InsertDroppedEntries(form().ClBoxFo2, {{"/X", dsExclude}, {"/Y", dsSimple}}, 1, true);
  EXPECT_EQ(Entries(form().ClBoxFo2), (std::vector<TFolderEntry>{
                                          {"/L", dsRecursive}, {"/X", dsRecursive}, {"/Y", dsExclude}, {"/A", dsSimple}}));
}

// With an entry selected in the library list, the folder dialog opens at that entry's path. The
// chosen folder joins the same list in the same dsExclude state.
TEST_F(FolderListsTest, AddFolderDialogUsesTheSelectedEntrysListAndState) {
  const std::string a = MakeFolder("a"), b = MakeFolder("b");
  ASSERT_TRUE(form().AddFolder(form().ClBoxFo2, a, kAtEnd, TIfListed::Refuse, dsExclude));
  form().SelectFolderEntry(form().ClBoxFo2, 0);
  ui_.QueueFolder(b);
  form().ButtonAddFoClick();
  ASSERT_EQ(ui_.FolderDialogs().size(), 1u);
  EXPECT_EQ(ui_.FolderDialogs()[0].first, Str(lblAddFolderCpt));
  EXPECT_EQ(ui_.FolderDialogs()[0].second, a);
  EXPECT_EQ(Entries(form().ClBoxFo2), (std::vector<TFolderEntry>{{a, dsExclude}, {b, dsExclude}}));

  ui_.QueueFolder(std::nullopt);  // cancelled
  form().ButtonAddFoClick();
  EXPECT_EQ(form().ClBoxFo2.Count(), 2);
}

// With nothing selected, the catalogue dialog starts in the folder of the archive already listed
// and offers three filters. The chosen file lands in the library list as dsArchive.
TEST_F(FolderListsTest, AddCatalogueDialogStartsAtTheLastListedArchive) {
  const std::string zip = MakeFile("arch/one.zip", "PK");
  const std::string twc = MakeFile("cats/two.twc", "x");
  ASSERT_TRUE(form().AddCatFile(form().CLBoxFo, zip, kAtEnd, TIfListed::Refuse));
  form().CLBoxFo.ItemIndex = -1;
  ui_.QueueOpenFile(twc);
  form().ButtonAddCatClick();
  ASSERT_EQ(ui_.OpenDialogs().size(), 1u);
  const TFileDialogOptions options = ui_.OpenDialogs()[0];
  EXPECT_EQ(options.title, Str(lblAddCatfileCpt));
  EXPECT_EQ(options.initialPath, Path("arch/"));
  ASSERT_EQ(options.filters.size(), 3u);
  EXPECT_EQ(options.filters[0], Str(lblAllSupportedFilter) + " (*.twc, *.zip)|*.twc;*.zip");
  EXPECT_EQ(options.filters[2], Str(lblArchiveFilter) + "|*.zip");
  EXPECT_EQ(Entries(form().ClBoxFo2), (std::vector<TFolderEntry>{{twc, dsArchive}}));
}

// ---- masks

struct TCorrectMaskCase {
  // The answer the question box returns.
  int Answer;
  // The texts the CLBoxExMa list holds afterwards.
  std::vector<std::string> Items;
  // The text left in the edit box afterwards.
  std::string EditAfter;
};

// A bare ".bak" raises askCorrectMask. Yes stores "*.bak" and No stores ".bak"; after either, the
// edit box is empty. Cancel stores nothing and keeps the text for editing. ".tar.gz", with a
// second dot, is added as typed without a question.
TEST_F(FolderListsTest, BareExtensionAsksWhetherToAddAStar) {
  const TCorrectMaskCase cases[] = {
      {idYes, {"*.bak"}, ""},
      {idNo, {".bak"}, ""},
      {idCancel, {}, ".bak"},
  };
  for (const auto& c : cases) {
    form().ScanOptions.ClearMasks(TMaskListId::CLBoxExMa);
    ui_.ClearCalls();
    ui_.SetBoxAnswer(c.Answer);
    form().ScanOptions.SetMaskText(TMaskListId::CLBoxExMa, ".bak");
    form().ButtonAddExMaClick();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Fmt(askCorrectMask, {".bak"})});
    std::vector<std::string> items;
    for (const auto& line : form().ScanOptions.CLBoxExMa().Items) items.push_back(line.Text);
    EXPECT_EQ(items, c.Items) << c.Answer;
    EXPECT_EQ(form().ScanOptions.EditExMa().Text, c.EditAfter);
  }
  form().ScanOptions.SetMaskText(TMaskListId::CLBoxExMa, ".tar.gz");
  ui_.ClearCalls();
  form().ButtonAddExMaClick();
  EXPECT_TRUE(ui_.Boxes().empty());
  EXPECT_EQ(form().ScanOptions.CLBoxExMa().Items.back().Text, ".tar.gz");
}

TEST_F(FolderListsTest, UnattendedBareExtensionIsKeptAsTyped) {
  // In passive mode, no question is shown and the bare extension is stored unchanged.
  form().SetExecMode(TTwMessages::ExecModePassive);
  form().ScanOptions.SetMaskText(TMaskListId::CLBoxLiMa, ".doc");
  form().ButtonAddLiMaClick();
  EXPECT_TRUE(ui_.Boxes().empty());
  ASSERT_EQ(form().ScanOptions.CLBoxLiMa().Count(), 1);
  EXPECT_EQ(form().ScanOptions.CLBoxLiMa().Items[0].Text, ".doc");
}

// Re-adding "*.bak" after "*.BAK" was stored and unchecked makes no third entry. The one mask, in
// lower case, moves to the end, checked and selected.
TEST_F(FolderListsTest, MaskAddedTwiceEndsCheckedAtTheEndInLowerCase) {
  form().ScanOptions.SetMaskText(TMaskListId::CLBoxLiMa, "*.BAK");
  form().ButtonAddLiMaClick();
  form().ScanOptions.SetMaskText(TMaskListId::CLBoxLiMa, "*.txt");
  form().ButtonAddLiMaClick();
  form().ScanOptions.SetMaskChecked(TMaskListId::CLBoxLiMa, 0, false);
  form().ScanOptions.SetMaskText(TMaskListId::CLBoxLiMa, "*.bak");
  form().ButtonAddLiMaClick();
  ASSERT_EQ(form().ScanOptions.CLBoxLiMa().Count(), 2);
  EXPECT_EQ(form().ScanOptions.CLBoxLiMa().Items[1].Text, "*.bak");
  EXPECT_TRUE(form().ScanOptions.CLBoxLiMa().Items[1].Checked);
  EXPECT_TRUE(form().ScanOptions.ButtonRemoveLiMa().Enabled);
  EXPECT_EQ(form().ScanOptions.CLBoxLiMa().ItemIndex, 1);  // the selection moved with its mask

  // An invalid pattern is refused with msgInvalidMask and left in the edit box for correcting.
  form().ScanOptions.SetMaskText(TMaskListId::CLBoxLiMa, "[a");
  form().ButtonAddLiMaClick();
  EXPECT_EQ(ui_.Boxes().back().Text, Fmt(msgInvalidMask, {"[a"}));
  EXPECT_EQ(form().ScanOptions.CLBoxLiMa().Count(), 2);
  EXPECT_EQ(form().ScanOptions.EditLiMa().Text, "[a");
}

TEST_F(FolderListsTest, DroppedFilesBecomeMasks) {
  // Without the flag, each dropped file gives a mask for its extension, and a name without an
  // extension gives none. With the flag, each name is added whole, and an invalid one is refused
  // with a message.
  form().DropFilesOnMaskList(TMaskListId::CLBoxExMa, {"/x/report.doc", "/x/notes"}, false);
  ASSERT_EQ(form().ScanOptions.CLBoxExMa().Count(), 1);
  EXPECT_EQ(form().ScanOptions.CLBoxExMa().Items[0].Text, "*.doc");
  form().ScanOptions.ClearMasks(TMaskListId::CLBoxExMa);
  form().DropFilesOnMaskList(TMaskListId::CLBoxExMa, {"/x/report.doc", "/x/notes", "/x/[bad"}, true);
  std::vector<std::string> items;
  for (const auto& line : form().ScanOptions.CLBoxExMa().Items) items.push_back(line.Text);
  EXPECT_EQ(items, (std::vector<std::string>{"report.doc", "notes"}));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Fmt(msgInvalidMask, {"[bad"})});
}

TEST_F(FolderListsTest, RemoveAndEditMasks) {
  // AddMask's third argument sets the item's check mark, as the unchecked "*.Z" below shows.
  for (const char* mask : {"*.a", "*.b"}) ASSERT_TRUE(form().AddMask(TMaskListId::CLBoxLiMa, mask, true, true));
  form().ScanOptions.SelectMask(TMaskListId::CLBoxLiMa, -1);
  // With nothing selected, Remove deletes nothing and selects the first mask.
  form().ButtonRemoveMaskClick(TMaskListId::CLBoxLiMa);
  EXPECT_EQ(form().ScanOptions.CLBoxLiMa().Count(), 2);
  EXPECT_EQ(form().ScanOptions.CLBoxLiMa().ItemIndex, 0);
  form().ButtonRemoveMaskClick(TMaskListId::CLBoxLiMa);
  EXPECT_EQ(form().ScanOptions.CLBoxLiMa().Items[0].Text, "*.b");
  // EditMask moves the mask back into the edit box and out of the list, and the now empty list
  // disables its Remove button.
  form().EditMask(TMaskListId::CLBoxLiMa, 0);
  EXPECT_EQ(form().ScanOptions.EditLiMa().Text, "*.b");
  EXPECT_TRUE(form().ScanOptions.CLBoxLiMa().Empty());
  EXPECT_FALSE(form().ScanOptions.ButtonRemoveLiMa().Enabled);

  // Called directly with these arguments, AddMask refuses the invalid "[z" without showing a box.
  EXPECT_FALSE(form().AddMask(TMaskListId::CLBoxLiMa, "[z", true, true));
  EXPECT_TRUE(ui_.Boxes().empty());
  EXPECT_TRUE(form().AddMask(TMaskListId::CLBoxLiMa, "*.Z", false, false));
  EXPECT_FALSE(form().ScanOptions.CLBoxLiMa().Items[0].Checked);
}

TEST_F(FolderListsTest, PendingMaskTextIsOfferedForAdding) {
  // Texts typed but never added are offered in order, the CLBoxLiMa list first. Yes adds "*.jpg",
  // and No leaves "*.tmp" in its edit box.
  form().ScanOptions.SetMaskText(TMaskListId::CLBoxLiMa, "*.jpg");
  form().ScanOptions.SetMaskText(TMaskListId::CLBoxExMa, "*.tmp");
  ui_.QueueBoxAnswer(idYes);
  ui_.QueueBoxAnswer(idNo);
  form().CheckPendingMasks();
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Fmt(askAddMask, {"*.jpg"}), Fmt(askAddMask, {"*.tmp"})}));
  EXPECT_EQ(form().ScanOptions.CLBoxLiMa().Count(), 1);
  EXPECT_TRUE(form().ScanOptions.CLBoxExMa().Empty());
  EXPECT_EQ(form().ScanOptions.EditExMa().Text, "*.tmp");

  form().SetExecMode(TTwMessages::ExecModePassive);  // unattended: Yes
  ui_.ClearCalls();
  // In passive mode the pending "*.tmp" is added without a question.
  form().CheckPendingMasks();
  EXPECT_TRUE(ui_.Boxes().empty());
  EXPECT_EQ(form().ScanOptions.CLBoxExMa().Count(), 1);
}

}  // namespace
}  // namespace tw
