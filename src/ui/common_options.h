#pragma once
// The rules of the common options page: the language box and its load button, the display
// options of the result list (colour boxes, size unit, seconds, path shortening), the
// miscellaneous boxes and the settings storage. The window only shows these controls and
// calls the handlers below; what follows from a change lives here.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "messages/language_file.h"
#include "messages/languages.h"
#include "ui/controls.h"
#include "ui/option_table.h"
#include "ui/settings.h"

namespace tw {

class TForm1;

// ---------------------------------------------------------------- language

// The start-up decision made known to the window: the box lists the entries, the chosen one
// is selected and in use, and its ID is what the settings store keeps.
void FillLanguageBox(TForm1& form, const TLanguageChoice& choice);
// The selection changed: the load button is enabled exactly when the entry is not the
// language in use.
void CBLanguageChange(TForm1& form, int index);

enum class TLoadLangOutcome {
  Nothing,   // the button had nothing to do (the entry is in use, or the restart was declined)
  Loaded,    // the file's texts are in use; File holds it for the window's captions
  Kept,      // the build question kept the texts in use (Cancel or the download page)
  Refused,   // the file is damaged: the texts in use stay, the user was told
  Restart,   // the built-in texts: the program starts again with RestartArguments and closes
};

struct TLoadLangResult {
  TLoadLangOutcome Outcome = TLoadLangOutcome::Nothing;
  TLanguageFile File;
  std::vector<std::string> RestartArguments;
};

// The load button. dataFolder holds the language files; openWebPage shows the download page
// when the build question asks for it. The fixed restart question is asked for the built-in
// entry (unattended runs answer No).
TLoadLangResult BtnLoadLangClick(TForm1& form, const std::string& dataFolder, const TOpenWebPage& openWebPage = {});

// The texts the window composes from the catalogue after another language came into use:
// the items of the colour and size unit boxes and the status line.
void RebuildCatalogueTexts(TForm1& form);

// ---------------------------------------------------------------- result list appearance

inline constexpr int kColourEntryCount = 20;
enum : int { ceDefault = 0, ceCustom = 1 };

// The colour an entry of a box stands for (0x00BBGGRR, or the default marker).
int32_t ColourEntryValue(const TForm1& form, int box, int entry);
// Items from the catalogue, each box set to its stored colour.
void FillColourBoxes(TForm1& form);
// The first entry holding colour is selected; when none holds it, the custom entry takes it.
void SetColourBox(TForm1& form, int box, int32_t colour);
// An entry other than the custom one was chosen.
void CBListColourChange(TForm1& form, int box, int entry);
// The colour dialog of the custom entry closed: with a colour on OK, without on Cancel
// (the box shows again the entry of the colour it had).
void CustomColourChosen(TForm1& form, int box, std::optional<int32_t> colour);

// Items of the size unit box: the seven units and the best fitting unit.
void FillSizeUnitBox(TForm1& form);
void CBFilesizeDisplayUnitChange(TForm1& form, int index);

// A check box of the page was clicked: its mark and what follows from it.
void SetCommonCheckBox(TForm1& form, TCommonBox box, bool checked);
// The same by the box's window name; false when the name is not one of them.
bool SetCommonCheckBox(TForm1& form, std::string_view name, bool checked);

// The result list's font was chosen in the font dialog.
void SetResultFont(TForm1& form, const std::string& name, int size, uint8_t style);

// ---------------------------------------------------------------- the result list's pop-up menu
// Its display items are the page's controls by another way in: the size units go through
// CBFilesizeDisplayUnitChange, the three switches through SetCommonCheckBox, so the page
// and the list hear of them the same way.

// popBgColors: the common options page, with the colour box of the focused row's class as
// the focused control (CBListLight when no row has the focus).
void PopBgColorsClick(TForm1& form, int focusedRow);

// The font dialog opened from the pop-up menu has an Apply button: a font applied there is
// in use at once, and Cancel puts back the font the list had when the dialog opened.
class TResultFontTrial {
 public:
  explicit TResultFontTrial(TForm1& form);
  void Apply(const std::string& name, int size, uint8_t style) const;
  void Cancel() const;

 private:
  TForm1& form_;
  TFontSettings before_;
};

// ---------------------------------------------------------------- settings storage

// Deletes the stored settings (with the question about the older edition's settings).
void ButtonDelRegClick(TForm1& form);

}  // namespace tw
