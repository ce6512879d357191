#pragma once
// Selection of result rows and moving the focus between groups.
//
// The view owns the selection and each entry's reSelected flag mirrors it. These operations
// ask the view to change the selection and keep the mirror in step themselves, so they work
// the same with a view that reports changes back, with one that does not, and with none.
// Each takes the list's lock.
#include "results/result_list.h"

namespace tw {

enum : int { smSelectAll = 0, smSelectNone = 1, smInvert = 2 };
enum : int { seSelect = 0, seDeselect = 1, seToggle = 2 };

// smSelectAll, smSelectNone or smInvert.
void SetSelection(TResultList& list, int mode);
// seSelect, seDeselect or seToggle on one row; rows outside the list are ignored.
void SelectEntry(TResultList& list, int index, int mode);
// Adds every row of the group holding row index to the selection.
void SelectSet(TResultList& list, int index);

// Focus moves from oldRow to newRow. Selection mode 1, or 0 while Ctrl is not held, makes
// newRow the selection (a lone selected oldRow is simply deselected); mode 2 leaves the
// selection alone. keepHeight (Scroll Lock) scrolls so newRow stands where oldRow stood,
// from the top of the list when oldRow was row 0; otherwise newRow is scrolled into view.
void MoveFocus(TResultList& list, int newRow, int oldRow, int selectionMode, bool keepHeight,
               bool ctrlHeld);
// To the first row of the group above the focused row's position (the focused row's own
// group when it is not its first row). No focus counts as row 0; row 0 stays where it is.
void MoveToPreviousGroup(TResultList& list, bool keepHeight, bool ctrlHeld);
// To the first row of the next group; nothing at the last group.
void MoveToNextGroup(TResultList& list, bool keepHeight, bool ctrlHeld);

}  // namespace tw
