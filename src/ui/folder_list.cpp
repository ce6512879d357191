/*
 * Holds the entries of one folder list in a vector, with a selected index and a scroll index that
 * Insert, Delete, Clear and Select keep within the list's bounds. Every inserted text goes through
 * NormalisedFolderText, so IndexOf's exact comparison matches entries however they were typed. The
 * free functions classify entry states, test by text prefix whether one folder lies inside
 * another, and step a state icon through its cycle.
 */
#include "ui/folder_list.h"

#include <algorithm>

#include "messages/message_catalogue.h"
#include "platform/path_names.h"

namespace tw {

int TFolderList::IndexOf(std::string_view text) const {
  for (int i = 0; i < Count(); ++i) {
    if (Items[static_cast<size_t>(i)].Text == text) return i;
  }
  return -1;
}

bool TFolderList::HasActiveFreshEntry() const {
  return std::any_of(Items.begin(), Items.end(), [](const TFolderEntry& e) { return IsActiveState(e.State); });
}

void TFolderList::Insert(int position, TFolderEntry entry) {
  // Any position outside 0..Count(), including kAtEnd (-1), appends.
  if (position < 0 || position > Count()) position = Count();
  // Whatever way an entry comes in (typed, dropped, stored, scripted), one place has one text.
  entry.Text = NormalisedFolderText(entry.Text);
  Items.insert(Items.begin() + position, std::move(entry));
  // The selection follows its entry: with ItemIndex 2, inserting at 1 makes it 3. No selection
  // (-1) stays -1.
  if (ItemIndex >= position) ++ItemIndex;
}

void TFolderList::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  Items.erase(Items.begin() + index);
  // After deleting the selected entry, the entry that moved into its place is selected, or else
  // the new last entry. With entries 0..2, deleting selected 2 gives min(2, 1) = 1. When the list
  // becomes empty, the result is -1, meaning no selection.
  if (ItemIndex > index) {
    --ItemIndex;
  } else if (ItemIndex == index) {
    ItemIndex = std::min(index, Count() - 1);
  }
  // The scroll index stays within 0..Count()-1, and is 0 for an empty list.
  TopIndex = std::clamp(TopIndex, 0, std::max(0, Count() - 1));
}

void TFolderList::Clear() {
  Items.clear();
  ItemIndex = -1;
  TopIndex = 0;
}

void TFolderList::Select(int index) {
  if (index < 0 || index >= Count()) return;
  ItemIndex = index;
  TopIndex = index;
}

bool IsActiveState(TDirState state) { return state == dsSimple || state == dsRecursive || state == dsArchive; }

// Depends on the declaration order of TDirState: only states declared at or before dsIgnore count
// as folders.
bool IsFolderState(TDirState state) { return state <= dsIgnore; }

bool FolderLiesInside(std::string_view folder, std::string_view outer) {
  while (!outer.empty() && outer.back() == '/') outer.remove_suffix(1);
  // The separator check keeps "/ab" from lying inside "/a". The length check means "/a/" does not
  // lie inside "/a" either.
  return folder.size() > outer.size() + 1 && folder.substr(0, outer.size()) == outer && folder[outer.size()] == '/';
}

bool CoveredByExclusion(const TFolderList& list, std::string_view folder) {
  return std::any_of(list.Items.begin(), list.Items.end(), [&](const TFolderEntry& e) {
    if (e.State != dsExclude) return false;
    // Exclusion texts are normalised again here, but folder is compared as given, so callers pass
    // it already normalised.
    const std::string excluded = NormalisedFolderText(e.Text);
    return excluded == folder || FolderLiesInside(folder, excluded);
  });
}

std::string NormalisedFolderText(std::string_view path) { return AbsolutePath(path); }

// Forward runs simple, recursive, exclude, ignore and back to simple; backward runs the same cycle
// in reverse. The two archive states swap whatever the direction.
TDirState NextFolderState(TDirState state, bool forward) {
  switch (state) {
    case dsArchive:
      return dsArchiveIgnore;
    case dsArchiveIgnore:
      return dsArchive;
    case dsSimple:
      return forward ? dsRecursive : dsIgnore;
    case dsRecursive:
      return forward ? dsExclude : dsSimple;
    case dsExclude:
      return forward ? dsIgnore : dsRecursive;
    case dsIgnore:
      return forward ? dsSimple : dsExclude;
  }
  // A value outside the listed enumerators comes back unchanged.
  return state;
}

int StateHintIndex(TDirState state) {
  switch (state) {
    case dsSimple:
      return hntDirSimple;
    case dsRecursive:
      return hntDirRecursive;
    case dsExclude:
      return hntDirExclude;
    case dsIgnore:
      return hntDirIgnore;
    case dsArchive:
      return hntCatSimple;
    case dsArchiveIgnore:
      return hntCatIgnore;
  }
  return hntDirSimple;
}

}  // namespace tw
