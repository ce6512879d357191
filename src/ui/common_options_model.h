#pragma once
// The state of the common options page, kept private: its check boxes, its combo boxes (the
// language, the result list's colours, the size unit), its buttons, the language files the
// language box lists, the colours of the colour boxes' custom entries and the settings
// store's presence. Every change goes through a setter that announces it (fcCommon for
// marks, items and selections, fcState for enablings), so no caller has to remember a
// notice. What follows from a click (the status line, the store's sub-options, file-type
// registration, loading a language) is in common_options.h.
//
// One object for the whole page rather than one for its boxes and another for the rest: the
// buttons' enabling follows the boxes and the store (btnRegFiletypes the storage box,
// ButtonDelReg the store's presence), and all of it is one area of notices.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "messages/languages.h"
#include "ui/controls.h"
#include "ui/form_changes.h"
#include "ui/option_table.h"
#include "ui/settings_values.h"

namespace tw {

// The combo boxes of the page, by their window names.
enum class TCommonCombo : uint8_t {
  CBLanguage,
  CBListLight,
  CBListLightChecked,
  CBListDark,
  CBListDarkChecked,
  CBFilesizeDisplayUnit,
};
inline constexpr size_t kCommonComboCount = 6;
// The four colour boxes in the order of the stored colours.
inline constexpr std::array<TCommonCombo, 4> kColourCombos{TCommonCombo::CBListLight, TCommonCombo::CBListLightChecked,
                                                           TCommonCombo::CBListDark, TCommonCombo::CBListDarkChecked};

// The buttons of the page, by their window names.
enum class TCommonButton : uint8_t { btnLoadLang, BtnResultFont, btnRegFiletypes, ButtonDelReg, btnHelp };
inline constexpr size_t kCommonButtonCount = 5;

class TCommonOptions {
 public:
  // notifier must outlive this.
  explicit TCommonOptions(TFormNotifier& notifier) : notifier_(notifier) {}
  TCommonOptions(const TCommonOptions&) = delete;
  TCommonOptions& operator=(const TCommonOptions&) = delete;

  bool Checked(TCommonBox box) const { return Box(box).Checked; }
  bool Enabled(TCommonBox box) const { return Box(box).Enabled; }
  void SetChecked(TCommonBox box, bool checked);
  void SetEnabled(TCommonBox box, bool enabled);

  // The defaults of the rows, before a store is read; CBRegFiletypes is checked where the
  // user may register file types.
  void SetDefaults(bool mayRegisterFiletypes);
  // After a state change: each control usable in the states its row names (a combo box has
  // the window's colour while usable); when idle, the load button while the language box
  // selects another language than the one in use, the registration button while the
  // settings are saved and the delete button while they exist.
  void ApplyState(bool busy);
  // When idle: each box that depends on another is usable while that one is checked.
  void ApplyDependencies();

  // Whether the program's key exists in the store (the delete button follows it).
  bool SettingsExist() const { return settingsExist_; }
  void SetSettingsExist(bool exist);

  // Items, ItemIndex, Enabled and Color of a combo box.
  const TComboBox& Combo(TCommonCombo combo) const { return Box(combo); }
  // New items; the selection stays as it is.
  void SetComboItems(TCommonCombo combo, std::vector<std::string> items);
  void SetComboIndex(TCommonCombo combo, int index);

  bool ButtonEnabled(TCommonButton button) const { return buttons_[static_cast<size_t>(button)].Enabled; }
  void SetButtonEnabled(TCommonButton button, bool enabled);

  // The entries of CBLanguage, in its order, and the index of the language loaded.
  const std::vector<TLangFile>& LanguageFiles() const { return languageFiles_; }
  int LanguageInUse() const { return languageInUse_; }
  // The box lists files with index selected (the first when index is none of them) and in use.
  void SetLanguageFiles(std::vector<TLangFile> files, int index);
  void SetLanguageInUse(int index);

  // The colour of a colour box's custom entry (0x00BBGGRR; the default marker until one
  // was chosen); box counts in kColourCombos.
  int32_t CustomListColour(size_t box) const { return customColours_[box]; }
  void SetCustomListColour(size_t box, int32_t colour);

 private:
  const TCheckBox& Box(TCommonBox box) const { return boxes_[static_cast<size_t>(box)]; }
  TCheckBox& Box(TCommonBox box) { return boxes_[static_cast<size_t>(box)]; }
  const TComboBox& Box(TCommonCombo combo) const { return combos_[static_cast<size_t>(combo)]; }
  TComboBox& Box(TCommonCombo combo) { return combos_[static_cast<size_t>(combo)]; }
  TButton& Button(TCommonButton button) { return buttons_[static_cast<size_t>(button)]; }
  void ApplyStateToControls(bool busy);

  TFormNotifier& notifier_;
  std::array<TCheckBox, kCommonBoxCount> boxes_{};
  std::array<TComboBox, kCommonComboCount> combos_{};
  std::array<TButton, kCommonButtonCount> buttons_{};
  std::vector<TLangFile> languageFiles_;
  int languageInUse_ = -1;
  std::array<int32_t, kColourCombos.size()> customColours_{kDefaultListColour, kDefaultListColour,
                                                           kDefaultListColour, kDefaultListColour};
  bool settingsExist_ = false;
};

}  // namespace tw
