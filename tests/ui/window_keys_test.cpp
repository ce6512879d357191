// Keys the window takes wherever the focus is: F11, Alt+R, Escape, and the result list's
// page-wide keys pressed elsewhere on its page.
#include "ui/window_keys.h"

#include <gtest/gtest.h>

#include "ui/form_fixture.h"

namespace tw {
namespace {

class WindowKeysTest : public FormTest {
 protected:
  // Builds a named key; each modifier is off unless passed.
  static TListKey Named(TListKeyName name, bool ctrl = false, bool shift = false, bool alt = false) {
    TListKey key;
    key.Name = name;
    key.Ctrl = ctrl;
    key.Shift = shift;
    key.Alt = alt;
    return key;
  }
  // Builds a character key with the given modifiers.
  static TListKey Char(char c, bool ctrl, bool shift, bool alt) {
    TListKey key = Named(TListKeyName::Character, ctrl, shift, alt);
    key.Char = c;
    return key;
  }
  // Pairs the taken flag with the follow-up step; the step defaults to None.
  static TWindowKeyOutcome Outcome(bool taken, TWindowKeyStep next = TWindowKeyStep::None) { return {taken, next}; }
};

// F11 toggles maximising on any page, but Ctrl+F11 is not taken. Ctrl+A on the result page is
// handed to the list only when the list lacks focus. Keys the list handles alone, and Alt with
// Shift+R, are left untouched. None of the rows starts work or shows a box.
TEST_F(WindowKeysTest, KeysThatNeedNoWorkAnswerWhatTheViewDoes) {
  const struct {
    const char* Label;
    TListKey Key;
    int Page;
    bool ListFocused;
    TWindowKeyOutcome Expected;
  } cases[] = {
      {"F11", Named(TListKeyName::F11), pgScanOptions, false, Outcome(true, TWindowKeyStep::ToggleMaximized)},
      {"Ctrl+F11", Named(TListKeyName::F11, true), pgTwinsift, false, Outcome(false)},
      {"Escape with nothing to cancel", Named(TListKeyName::Escape), pgTwinsift, false, Outcome(false)},
      {"Ctrl+A on the result page", Char('A', true, false, false), pgTwinsift, false,
       Outcome(false, TWindowKeyStep::ListKey)},
      {"Ctrl+A with the list in focus", Char('A', true, false, false), pgTwinsift, true, Outcome(false)},
      {"Ctrl+A on another page", Char('A', true, false, false), pgCommonOptions, false, Outcome(false)},
      {"Ctrl+G, a key of the list alone", Char('G', true, false, false), pgTwinsift, false, Outcome(false)},
      {"Alt+Shift+R", Char('R', false, true, true), pgTwinsift, false, Outcome(false)},
  };
  for (const auto& c : cases) {
    form().ScanControl.SetActivePage(c.Page);
    EXPECT_EQ(WindowKeyDown(form(), c.Key, c.ListFocused), c.Expected) << c.Label;
  }
  EXPECT_FALSE(form().Busy());
  EXPECT_TRUE(ui_.Boxes().empty());
}

TEST_F(WindowKeysTest, AltRRunsAScanOnlyWhileRunCanBeUsed) {
  MakeFile("r/a", "same");
  MakeFile("r/b", "same");
  ASSERT_TRUE(form().AddFolder(form().CLBoxFo, Path("r"), kAtEnd, TIfListed::Refuse, dsRecursive));
  const TListKey altR = Char('R', false, false, true);

  // During a file operation Alt+R is taken but starts nothing. When Idle it starts a scan and asks
  // for the rows to be refreshed; the two identical files then give two rows.
  form().FormStateChange(TFormState::FileOperation);
  EXPECT_EQ(WindowKeyDown(form(), altR, false), Outcome(true));
  EXPECT_FALSE(form().ScanRunning());
  form().FormStateChange(TFormState::Idle);

  EXPECT_EQ(WindowKeyDown(form(), altR, false), Outcome(true, TWindowKeyStep::RefreshRows));
  EXPECT_TRUE(form().ScanRunning());
  ASSERT_TRUE(loop_.PumpUntil([&] { return !form().ScanRunning(); }));
  EXPECT_EQ(form().ResultList().Count(), 2);
}

TEST_F(WindowKeysTest, EscapeAsksToCancelRunningWork) {
  // Escape during work is taken and asks to abort; Yes marks the form aborted. Shift+Escape is not
  // taken and shows no box.
  form().FormStateChange(TFormState::FileOperation);
  ui_.SetBoxAnswer(idYes);
  EXPECT_EQ(WindowKeyDown(form(), Named(TListKeyName::Escape), false), Outcome(true));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{MsgText(askReallyAbort)});
  EXPECT_TRUE(form().Aborted());
  // Shift+Escape is no cancel.
  ui_.ClearCalls();
  EXPECT_EQ(WindowKeyDown(form(), Named(TListKeyName::Escape, false, true), false), Outcome(false));
  EXPECT_TRUE(ui_.Boxes().empty());
  // The form is set back to Idle so the test does not end with work marked as running.
  form().FormStateChange(TFormState::Idle);
}

}  // namespace
}  // namespace tw
