#pragma once
// The file-type choice of the common options page and its dialog, and the hooks that let
// saving and deleting the settings register and unregister the types with the desktop.
#include <cstdint>
#include <string>

#include "ui/settings.h"

namespace tw {

class TForm1;

// What the dialog's three boxes show: bits 1, 2 and 3 of the desired flags, all clear
// while registration is off.
struct TRegFiletypesChoice {
  bool ResultList = false;
  bool CatFile = false;
  bool Directory = false;
  bool operator==(const TRegFiletypesChoice&) const = default;
};
TRegFiletypesChoice RegFiletypesChoice(const TForm1& form);
// OK in the dialog: the checked types, registration on when any is checked, off otherwise;
// CBRegFiletypes follows.
void ApplyRegFiletypesChoice(TForm1& form, const TRegFiletypesChoice& choice);
// The page's check box: its state becomes bit 0 of the desired flags.
void CBRegFiletypesClick(TForm1& form);

// The program whose command lines the desktop runs: the window beside the running program
// (the console registers the window too), or the running program when there is none.
std::string WindowProgramPath(const std::string& runningProgram);

// Settings context whose file-type hooks reach the desktop's databases.
TSettingsContext DesktopSettingsContext(TSettingsContext context = TSettingsContext());

}  // namespace tw
