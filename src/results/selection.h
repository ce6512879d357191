#pragma once
// Selection of result rows and moving the focus between groups.
//
// The view owns the selection and each entry's reSelected flag mirrors it. These operations
// ask the view to change the selection and keep the mirror in step themselves, so they work
// the same with a view that reports changes back, with one that does not, and with none.
// Each takes the list's lock.
#include "results/result_list.h"

namespace tw {

// What happens to the selection of every row (the keys' numbers 0, 1, 2).
enum class TSelectionMode : uint8_t { SelectAll = 0, SelectNone = 1, Invert = 2 };
// What happens to the selection of one row.
enum class TSelectMode : uint8_t { Select = 0, Deselect = 1, Toggle = 2 };
// Whether the selection moves along with the focus: unless Ctrl is held, always, or never.
enum class TFocusSelection : uint8_t { UnlessCtrl = 0, Always = 1, Never = 2 };

void SetSelection(TResultList& list, TSelectionMode mode);
// Rows outside the list are ignored.
void SelectEntry(TResultList& list, int index, TSelectMode mode);
// Adds every row of the group holding row index to the selection.
void SelectSet(TResultList& list, int index);

// Focus moves from oldRow to newRow. When the selection moves along, newRow becomes the
// selection (a lone selected oldRow is simply deselected). keepHeight (Scroll Lock) scrolls
// so newRow stands where oldRow stood, from the top of the list when oldRow was row 0;
// otherwise newRow is scrolled into view.
void MoveFocus(TResultList& list, int newRow, int oldRow, TFocusSelection selection, bool keepHeight,
               bool ctrlHeld);
// To the first row of the group above the focused row's position (the focused row's own
// group when it is not its first row). No focus counts as row 0; row 0 stays where it is.
void MoveToPreviousGroup(TResultList& list, bool keepHeight, bool ctrlHeld);
// To the first row of the next group; nothing at the last group.
void MoveToNextGroup(TResultList& list, bool keepHeight, bool ctrlHeld);

}  // namespace tw
