#pragma once
// The states of the window's controls, without any widgets: the window only shows and
// edits these, so every rule about them lives in the model.
#include <string>
#include <vector>

namespace tw {

// The two colours an input field switches between: window colour while it can be edited,
// button-face colour while the program is busy or the field does not apply.
enum class TColorRole { clWindow, clBtnFace };

struct TControl {
  bool Enabled = true;
};

struct TButton : TControl {};

struct TCheckBox : TControl {
  bool Checked = false;
};

struct TRadioButton : TControl {
  bool Checked = false;
};

struct TLabel : TControl {
  std::string Caption;
  TColorRole Color = TColorRole::clBtnFace;
};

struct TEdit : TControl {
  std::string Text;
  TColorRole Color = TColorRole::clWindow;
  bool Focused = false;
  bool Selected = false;  // whole text selected
};

struct TComboBox : TControl {
  std::vector<std::string> Items;
  int ItemIndex = -1;
  TColorRole Color = TColorRole::clWindow;

  std::string Text() const {
    if (ItemIndex < 0 || ItemIndex >= static_cast<int>(Items.size())) return {};
    return Items[static_cast<size_t>(ItemIndex)];
  }
};

struct TMenuItem : TControl {};

}  // namespace tw
