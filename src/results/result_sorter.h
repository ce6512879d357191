#pragma once
// Ordering the result list: regrouping the whole display by a key, sorting inside the
// groups, and the requests of the main window (radio buttons, column headers, the
// "sortby" and "groupby" commands) that start them.
//
// Everything here runs on the main thread while no scan runs and takes no lock.
#include <cstdint>
#include <span>

#include "platform/user_interface.h"
#include "results/result_list.h"

namespace tw {

// Sorts items[lo..hi] (inclusive) by key. The order of entries that compare equal is part
// of what the user sees and what a saved list holds, so this is one particular Hoare-style
// quicksort, not a library sort: it is not stable, and its outcome for equal keys must
// never change. Ranges outside the span are ignored.
void QuickSortEntries(std::span<TResultEntry*> items, int lo, int hi, uint8_t key);

// Sorts the list by key (0..7, 0x80 descending). Asking for the key of the last sort again
// in ascending order reverses it instead. With regroup the whole display is reordered and
// the shading recomputed; key 5 ascending rebuilds the display from the set chains in the
// order the files were found. Without regroup each group is sorted on its own and keeps
// its place and shade. The view's selection follows the entries.
void Sort(TResultList& list, uint8_t key, bool regroup);

// The main window's sort request. Returns false, changing nothing, for lists of fewer than
// two entries and for the CRC32 key (either direction) when scanCriteria lacks the
// fingerprint bit 0x10, because then no entry carries a CRC32 value. Otherwise shows the
// wait cursor (ui may be null), sorts, keeps the focused entry focused at the same height
// in the view, and redraws. After a regroup the caller checks the radio button
// GroupRadioKey(key) without running its click handler.
bool RequestSort(TResultList& list, uint8_t key, bool regroup, uint8_t scanCriteria,
                 TUserInterface* ui);

// The group-by radio button that shows a group key: the name-length key shows as the name
// button, the path-length key as the path button.
uint8_t GroupRadioKey(uint8_t key);

// Key bytes of the window's controls. Radio tags are 0 name .. 5 duplicate sets; with
// Shift the name and path buttons ask for the length keys; a right click sorts descending.
uint8_t RadioSortKey(uint8_t tag, bool shift, bool rightClick);
// Column headers 0 name .. 4 CRC32; Shift on the name and path headers asks for the lengths.
uint8_t HeaderSortKey(int column, bool shift);

}  // namespace tw
