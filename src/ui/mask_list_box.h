#pragma once
// A check list of file-name masks (limit to / exclude); only checked masks take part in a scan.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/filters.h"
#include "ui/controls.h"

namespace tw {

// One line of a check list box.
struct TCheckListLine {
  std::string Text;
  bool Checked = false;
};

class TMaskListBox : public TControl {
 public:
  std::vector<TCheckListLine> Items;
  int ItemIndex = -1;
  TColorRole Color = TColorRole::clWindow;

  int Count() const { return static_cast<int>(Items.size()); }
  bool Empty() const { return Items.empty(); }
  int IndexOf(std::string_view mask) const;
  std::span<const TCheckListLine> Lines() const { return Items; }
  // Lower-cases the mask; an existing one takes the check mark and moves to the end. A
  // new one selects the first item when none was selected.
  void Add(std::string_view mask, bool checked);
  void AddChecked(std::string_view mask) { Add(mask, true); }
  void Delete(int index);
  void Clear();
  void UncheckAll();
  // The checked masks compiled, in list order. False, with the first malformed checked
  // mask in badMask and out untouched, when one does not compile (a list read from the
  // settings may hold one); unchecked lines are never compiled.
  bool CheckedMasks(TMaskList& out, std::string& badMask) const;
};

// Whether t is a bare extension such as ".bak" that the user most likely meant as "*.bak".
bool LooksLikeBareExtension(std::string_view text);
// The mask a dropped file gives: "*" plus its extension, or with whole its name.
std::string MaskForDroppedFile(std::string_view path, bool wholeName);

}  // namespace tw
