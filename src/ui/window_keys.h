#pragma once
// Keys the window takes wherever the focus is, before the focused control sees them. A
// front end turns its key event into a TListKey, asks WindowKeyDown, and does the one thing
// the answer leaves to the view.
#include <cstdint>

#include "ui/result_page.h"

namespace tw {

class TForm1;

// What the view has to do after a window key.
enum class TWindowKeyStep : uint8_t {
  None,
  ToggleMaximized,  // F11: maximise the window, or restore it
  RefreshRows,      // a scan started: rows may come
  ListKey,          // a key of the result list pressed elsewhere on its page: the list's KeyDown takes it
};

struct TWindowKeyOutcome {
  bool Taken = false;  // false: the focused control handles the key
  TWindowKeyStep Next = TWindowKeyStep::None;
  bool operator==(const TWindowKeyOutcome&) const = default;
};

// F11 maximises, Alt+R runs a scan (taken even while Run cannot be used), Escape cancels what
// runs while Cancel can be used, and on the result page the list's page-wide Ctrl keys reach
// the list when it does not have the focus (listFocused).
TWindowKeyOutcome WindowKeyDown(TForm1& form, const TListKey& key, bool listFocused);

}  // namespace tw
