#pragma once
// The folder lists of the scan options page (fresh and library): entries with their
// states, selection, and the rules that guard adding folders, catalogues and archives.
#include <string>
#include <string_view>
#include <vector>

#include "engine/directories.h"
#include "ui/controls.h"

namespace tw {

struct TFolderEntry {
  std::string Text;  // folder without trailing "/" (the root stays "/"), or a file path
  TDirState State = dsRecursive;
  bool operator==(const TFolderEntry&) const = default;
};

class TFolderList : public TControl {
 public:
  std::vector<TFolderEntry> Items;
  int ItemIndex = -1;  // the selected entry, -1 for none
  int TopIndex = 0;    // the entry scrolled into view last
  TColorRole Color = TColorRole::clWindow;

  int Count() const { return static_cast<int>(Items.size()); }
  bool Empty() const { return Items.empty(); }
  // Exact comparison: Linux names are case-sensitive.
  int IndexOf(std::string_view text) const;
  bool HasActiveFreshEntry() const;  // an entry in state simple, recursive or archive
  void Insert(int position, TFolderEntry entry);  // -1: at the end; the text is normalised
  void Delete(int index);                         // keeps the selection on a sensible entry
  void Clear();
  void Select(int index);  // selects and scrolls into view
};

bool IsActiveState(TDirState state);
bool IsFolderState(TDirState state);
// Whether folder lies inside outer: outer's text followed by "/" begins folder's text.
bool FolderLiesInside(std::string_view folder, std::string_view outer);
// Whether list excludes folder: an exclusion entry equal to it or holding it.
bool CoveredByExclusion(const TFolderList& list, std::string_view folder);
// A path as the list keeps it: absolute (from the working folder), without "." and ".."
// segments or doubled separators, and without a trailing "/" unless it is the root.
std::string NormalisedFolderText(std::string_view path);

// Steps of the state icon: a left click goes backwards, a right click or Space forwards;
// catalogue and archive entries toggle between scan and inactive.
TDirState NextFolderState(TDirState state, bool forward);
// The catalogue index of the hint shown after a state change.
int StateHintIndex(TDirState state);

}  // namespace tw
