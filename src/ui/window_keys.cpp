/*
 * Maps a few keys to window-wide actions before the focused control sees them, and tells the view
 * what it must still do.
 */
#include "ui/window_keys.h"

#include "ui/form1.h"

namespace tw {

namespace {

bool NoModifier(const TListKey& key) { return !key.Ctrl && !key.Shift && !key.Alt; }

TWindowKeyOutcome Taken(TWindowKeyStep next = TWindowKeyStep::None) { return {true, next}; }

}  // namespace

TWindowKeyOutcome WindowKeyDown(TForm1& form, const TListKey& key, bool listFocused) {
  if (key.Name == TListKeyName::F11 && NoModifier(key)) return Taken(TWindowKeyStep::ToggleMaximized);
  if (key.Name == TListKeyName::Character && key.Char == 'R' && key.Alt && !key.Ctrl && !key.Shift) {
    // Alt+R is still taken while Run is disabled, so the focused control never receives it.
    if (!form.ScanControl.Enabled(TScanButton::ButtonRun)) return Taken();
    form.ButtonRunClick();
    return Taken(TWindowKeyStep::RefreshRows);
  }
  if (key.Name == TListKeyName::Escape && NoModifier(key) && form.ScanControl.Enabled(TScanButton::ButtonCancel)) {
    form.ButtonCancelClick();
    return Taken();
  }
  // The key is reported as not taken, yet the view passes it to the list's KeyDown because the
  // list lacks the focus.
  if (form.ScanControl.ActivePage() == pgTwinsift && !listFocused && IsPageWideListKey(key)) {
    return {false, TWindowKeyStep::ListKey};
  }
  return {};
}

}  // namespace tw
