#pragma once
// What the four advanced comparison dialogs share: the keys that step a number field, the
// unit boxes, the enabling of a choice's controls and where a dialog opens.
#include <initializer_list>
#include <string>
#include <vector>

#include "ui/controls.h"
#include "ui/input_checks.h"

namespace tw {

// The keys that step a number field; the spin button steps by its own amount.
enum class TStepKey { Up, Down, PageUp, PageDown };

inline bool StepsUp(TStepKey key) { return key == TStepKey::Up || key == TStepKey::PageUp; }
// Page keys step by ten, arrow keys by one (units for size fields, numbers for integer fields).
inline int StepOf(TStepKey key) { return key == TStepKey::PageUp || key == TStepKey::PageDown ? 10 : 1; }

// The unit boxes of the dialogs: "B", "KB", "M", "GB", "TB", "PB", "EB" with "KB" selected.
TComboBox MakeDialogUnitBox();
TComboBox MakeChoiceBox(const char* first, const char* second);

// Enables the controls that belong to a choice; edit fields and combo boxes take the window
// colour while they can be used and the button-face colour while they cannot.
void EnableChoice(std::initializer_list<TControl*> controls, std::initializer_list<TEdit*> edits,
                  std::initializer_list<TComboBox*> boxes, bool on);

// Checks one of a group of radio buttons and clears the others.
void CheckRadio(TRadioButton& chosen, std::initializer_list<TRadioButton*> group);

// Where a dialog opens: its top left corner at the advanced button's top right corner, moved
// left or up so that it stays inside the screen's work area.
struct TScreenRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
};
struct TScreenPoint {
  int X = 0;
  int Y = 0;
};
TScreenPoint PlaceAdvDialog(TScreenPoint buttonTopRight, int width, int height, const TScreenRect& workArea);

// Shows a field for a message and remembers its name for the view, which moves the focus there.
class TFieldNames {
 public:
  void Add(const TEdit& field, std::string name) { names_.push_back({&field, std::move(name)}); }
  std::string NameOf(const TEdit& field) const;

 private:
  struct TEntry {
    const TEdit* Field;
    std::string Name;
  };
  std::vector<TEntry> names_;
};

}  // namespace tw
