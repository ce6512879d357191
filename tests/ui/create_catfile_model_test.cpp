/*
 * Checks the catalogue dialog's model and the window's catalogue writer. TCreateCatfileModel is
 * built from counts of selected and checked entries, and narrows the entry choice to what exists.
 * It turns its boxes and path mode into TCatFileOptions, and its Confirm asks the user interface
 * for a target file until one is chosen. The host test runs CreateCatfile through a
 * TFormCatfileHost subclass whose ProcessMessages, called as each entry is written, records the
 * progress bar and window state and can press Cancel partway.
 */
#include "ui/create_catfile_model.h"

#include <gtest/gtest.h>

#include <string>

#include "messages/message_catalogue.h"
#include "results/catfile_creator.h"
#include "results/catfile_creator_helpers.h"
#include "results/result_list_helpers.h"
#include "ui/form1.h"
#include "ui/form_catfile_host.h"
#include "ui/form_fixture.h"

namespace tw {
namespace {

using testing::Chain;

// A choice that names entries is kept only when at least one such entry exists. Otherwise, and for
// a value that is no known choice such as 7, the model falls back to all entries. With two
// selected and none checked, ceSelectedEntries stays but ceCheckedEntries becomes ceAllEntries.
TEST(CreateCatfileModel, EntryChoicesAreOfferedOnlyWhenThereAreSuchEntries) {
  struct TCase {
    int Selected, Checked;
    uint8_t Chosen, Expected;
  };
  const TCase cases[] = {
      {0, 0, ceSelectedEntries, ceAllEntries}, {0, 0, ceCheckedEntries, ceAllEntries},
      {2, 0, ceSelectedEntries, ceSelectedEntries}, {2, 0, ceCheckedEntries, ceAllEntries},
      {0, 1, ceCheckedEntries, ceCheckedEntries}, {1, 1, 7, ceAllEntries},
  };
  for (const TCase& c : cases) {
    TCreateCatfileModel model(c.Selected, c.Checked);
    EXPECT_EQ(model.SelectedEnabled, c.Selected > 0);
    EXPECT_EQ(model.CheckedEnabled, c.Checked > 0);
    model.SetEntrySelection(c.Chosen);
    EXPECT_EQ(model.EntrySelection, c.Expected) << c.Selected << " " << c.Checked << " " << int(c.Chosen);
  }
}

TEST(CreateCatfileModel, OptionsFollowTheChoices) {
  TCreateCatfileModel model(1, 1);
  // Defaults: all entries, both kinds of data, paths below the deepest common folder.
  TCatFileOptions options = model.Options("/work/");
  EXPECT_EQ(options.EntrySelection, ceAllEntries);
  EXPECT_EQ(options.DataFlags, cdfDirAttributes | cdfChecksums);
  EXPECT_EQ(options.PathMode, cpmNeeded);
  EXPECT_FALSE(model.BasePathEnabled());
  EXPECT_EQ(options.BasePath, "");

  struct TCase {
    bool Attributes, Checksums;
    uint8_t PathMode;
    std::string Base;
    uint8_t Flags;
    std::string ExpectedBase;
  };
  // Flags follow the two boxes. A base path is emitted only in cpmBelowBase, made absolute against
  // the Options argument, normalised and ended with a slash: "disc/./a/../b" under "/work/"
  // becomes "/work/disc/b/", while an empty base becomes "/". In cpmComplete the typed base is
  // dropped.
  const TCase cases[] = {
      {false, true, cpmComplete, "/mnt/foo", cdfChecksums, ""},
      {true, false, cpmBelowBase, "/mnt/foo", cdfDirAttributes, "/mnt/foo/"},
      {false, false, cpmBelowBase, "disc/./a/../b", 0, "/work/disc/b/"},
      {true, true, cpmBelowBase, "", cdfDirAttributes | cdfChecksums, "/"},
  };
  for (const TCase& c : cases) {
    model.Attributes = c.Attributes;
    model.Checksums = c.Checksums;
    model.SetPathMode(c.PathMode);
    model.BasePath = c.Base;
    options = model.Options("/work/");
    EXPECT_EQ(options.DataFlags, c.Flags) << c.Base;
    EXPECT_EQ(options.PathMode, c.PathMode) << c.Base;
    EXPECT_EQ(options.BasePath, c.ExpectedBase) << c.Base;
    EXPECT_EQ(model.BasePathEnabled(), c.PathMode == cpmBelowBase);
  }
}

TEST(CreateCatfileModel, OkWithoutAFileAsksForOneAndACancelledChoiceKeepsTheDialogOpen) {
  // Resets the message catalogue to its built-in texts, so the placeholder, title and filter
  // compare against fixed strings.
  TTwCatalogue::Instance().ResetToBuiltIn();
  TFakeUserInterface ui;
  TCreateCatfileModel model(0, 0);
  EXPECT_EQ(model.FileNameText(), "(点击按钮选择目标)");
  // A cancelled save dialog leaves FileName unset and makes Confirm return false, so the dialog
  // stays open.
  ui.QueueSaveFile(std::nullopt);
  EXPECT_FALSE(model.Confirm(ui));
  ui.QueueSaveFile("/tmp/disc.twc");
  EXPECT_TRUE(model.Confirm(ui));
  EXPECT_EQ(model.FileName, "/tmp/disc.twc");
  EXPECT_EQ(model.FileNameText(), "/tmp/disc.twc");
  // A file chosen: OK asks no more.
  EXPECT_TRUE(model.Confirm(ui));
  // Only two dialogs were opened, the cancelled one and the accepted one; the third Confirm opened
  // none.
  ASSERT_EQ(ui.SaveDialogs().size(), 2u);
  const TFileDialogOptions asked = ui.SaveDialogs()[0];
  EXPECT_EQ(asked.title, "保存分类文件到...");
  ASSERT_EQ(asked.filters.size(), 1u);
  EXPECT_EQ(asked.filters[0], "Twinsift 分类文件 (.twc)|*.twc");
  EXPECT_EQ(asked.defaultExtension, "twc");
}

// Writing a catalogue from the window: the bar moves entry by entry, Cancel stops the walk,
// and the window is idle again afterwards.
class FormCatfileHostTest : public FormTest {};

// The window's host, with the person pressing Cancel while the entry cancelAt is written.
class TCancellingHost : public TFormCatfileHost {
 public:
  TCancellingHost(TForm1& form, int cancelAt) : TFormCatfileHost(form), form_(form), cancelAt_(cancelAt) {}
  // Runs the window's own message handling first, then records what the window shows mid-write.
  // Positions.size() counts the calls, so cancelAt_ 0 never matches and the walk finishes, while 2
  // presses Cancel during the second entry.
  void ProcessMessages() override {
    TFormCatfileHost::ProcessMessages();
    Positions.push_back(form_.ScanControl.ProgressBar1Position());
    States.push_back(form_.State());
    if (static_cast<int>(Positions.size()) == cancelAt_) form_.ButtonCancelClick();
  }
  std::vector<int> Positions;
  std::vector<TFormState> States;

 private:
  TForm1& form_;
  int cancelAt_;
};

TEST_F(FormCatfileHostTest, ProgressMovesWithEachEntryAndCancelKeepsAWholeCatalogueOfWhatWasWritten) {
  TResultList& list = form().ResultList();
  list.AddSet(Chain({{"f0", Path("d/"), 10}, {"f1", Path("d/"), 10}}));
  list.AddSet(Chain({{"f2", Path("d/"), 10}, {"f3", Path("d/"), 10}}));
  list.PublishAddedRows();
  TCatFileOptions options;
  options.FileName = Path("part.twc");
  options.DataFlags = 0;

  struct TCase {
    int CancelAt;
    std::vector<int> Positions;
    size_t Files;
  };
  // Two sets of two files give a bar maximum of 4. Cancelling at the second call stops after two
  // positions and leaves a catalogue of two files.
  const TCase cases[] = {{0, {1, 2, 3, 4}, 4}, {2, {1, 2}, 2}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.CancelAt);
    ui_.ClearCalls();
    ui_.SetBoxAnswer(idYes);
    TCancellingHost host(form(), c.CancelAt);
    ASSERT_TRUE(CreateCatfile(list, 0, options, host));
    EXPECT_EQ(host.Positions, c.Positions);
    for (TFormState state : host.States) EXPECT_EQ(state, TFormState::FileOperation);
    EXPECT_EQ(form().State(), TFormState::Idle);
    EXPECT_FALSE(form().Aborted());
    EXPECT_EQ(form().ScanControl.ProgressBar1Max(), 4);
    // A box appears only after a cancel, and SetBoxAnswer makes it answer Yes.
    EXPECT_EQ(BoxTexts().size(), c.CancelAt > 0 ? 1u : 0u);
    EXPECT_EQ(testing::ReadCatalogue(options.FileName).Files.size(), c.Files);
    // Nothing half-written is left beside it.
    std::vector<std::string> names;
    // Only the finished catalogue may remain in the test folder.
    for (const auto& entry : std::filesystem::directory_iterator(Path(""))) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"part.twc"});
  }
}

}  // namespace
}  // namespace tw
