/*
 * Builds the pieces the advanced dialogs share: preset combo boxes, the enabling of a choice's
 * controls as a group, exclusive radio groups, placement inside the work area and a lookup from
 * field to name.
 */
#include "ui/adv_dialog_fields.h"

#include <algorithm>

namespace tw {

TComboBox MakeDialogUnitBox() {
  TComboBox box;
  box.Items = {"B", "KB", "M", "GB", "TB", "PB", "EB"};
  // Index 1 is "KB".
  box.ItemIndex = 1;
  return box;
}

TComboBox MakeChoiceBox(const char* first, const char* second) {
  TComboBox box;
  box.Items = {first, second};
  box.ItemIndex = 0;
  return box;
}

void EnableChoice(std::initializer_list<TControl*> controls, std::initializer_list<TEdit*> edits,
                  std::initializer_list<TComboBox*> boxes, bool on) {
  // Edit fields and combo boxes also get the colour; plain controls only change Enabled.
  const TColorRole colour = on ? TColorRole::clWindow : TColorRole::clBtnFace;
  for (TControl* control : controls) control->Enabled = on;
  for (TEdit* edit : edits) {
    edit->Enabled = on;
    edit->Color = colour;
  }
  for (TComboBox* box : boxes) {
    box->Enabled = on;
    box->Color = colour;
  }
}

void CheckRadio(TRadioButton& chosen, std::initializer_list<TRadioButton*> group) {
  // If chosen is not in the group, every button in the group is cleared and chosen is left
  // untouched.
  for (TRadioButton* button : group) button->Checked = button == &chosen;
}

TScreenPoint PlaceAdvDialog(TScreenPoint buttonTopRight, int width, int height, const TScreenRect& workArea) {
  TScreenPoint at = buttonTopRight;
  const int right = workArea.Left + workArea.Width;
  const int bottom = workArea.Top + workArea.Height;
  // With a right edge of 1920 and a width of 400, an X of 1700 becomes 1520; a point that already
  // fits is kept.
  if (at.X + width > right) at.X = right - width;
  if (at.Y + height > bottom) at.Y = bottom - height;
  return at;
}

std::string TFieldNames::NameOf(const TEdit& field) const {
  // Matches by address, so only that very control is found; an unknown field gets an empty string,
  // and the first entry wins when a field was added twice.
  const auto found = std::find_if(names_.begin(), names_.end(), [&](const TEntry& e) { return e.Field == &field; });
  return found != names_.end() ? found->Name : std::string();
}

}  // namespace tw
