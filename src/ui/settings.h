#pragma once
// The user's settings in the registry: read into the main window's controls while the window
// is made, written from them when it closes, deleted on request. What the window shows but
// the model does not hold yet (position, columns, colours, the result font, recent masks)
// lives in TWindowSettings so that it round-trips all the same.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"
#include "ui/settings_values.h"

namespace tw {

class TForm1;
class TFolderList;
class TMaskListBox;

// List encodings of the stored values.
std::string JoinFolderTexts(const TFolderList& list);
std::string FolderStateDigits(const TFolderList& list);
void FillFolderList(TFolderList& list, std::string_view texts, std::string_view digits);
std::string JoinMasks(const TMaskListBox& list);
std::string MaskCheckMarks(const TMaskListBox& list);
void FillMaskList(TMaskListBox& list, std::string_view masks, std::string_view marks);
// Each item followed by CR LF; reading keeps at most maxItems.
std::string JoinLines(const std::vector<std::string>& items);
std::vector<std::string> SplitLines(std::string_view text, size_t maxItems = SIZE_MAX);

// The 17 bytes of Comm_WindowPos and the 16 of Comm_ResListCols.
std::string EncodeWindowPos(bool store, uint8_t state, const TWindowBounds& bounds);
std::string EncodeColumns(bool store, const TColumnLayout& columns);
// A restored position kept on the desktop.
TWindowBounds PlaceRestoredWindow(TWindowBounds bounds, const TDesktopMetrics& desktop);

// The enabling that follows CheckBoxSaveReg: the two sub-options, and file-type registration
// when the user may register.
void ApplySaveRegBox(TForm1& form, bool mayRegisterFiletypes = true);
// The script's nosavereg: nothing is written when the window closes.
void UncheckSaveReg(TForm1& form, bool mayRegisterFiletypes = true);

class TSettings {
 public:
  TSettings(TForm1& form, TWindowSettings& window, TSettingsContext context);

  // Runs while the window is made: start-up defaults, then whatever is stored.
  void Load();
  // The pending first-start jobs; the last step of the window's start-up.
  void RunFirstStartJobs();
  // When the window closes: everything, when CheckBoxSaveReg is checked. The Windows error
  // of writing the settings, 0 when they were written or nothing was to be written.
  uint32_t Save();
  // ButtonDelReg.
  void ButtonDelRegClick();
  void CheckBoxSaveRegClick();
  // The script's nosavereg: nothing is written when the window closes.
  void UncheckSaveReg();

  const TSettingsContext& Context() const { return context_; }
  const std::string& ProgramPath() const { return programPath_; }

 private:
  void SetStartDefaults();
  void ReadSettings(TRegistry& reg);
  void ReadBoxes(const TRegistry& reg);
  void ReadCriteria(const TRegistry& reg);
  void ReadFilters(const TRegistry& reg);
  void ReadSizes(const TRegistry& reg);
  void ReadLists(const TRegistry& reg);
  void ReadCommon(const TRegistry& reg);
  void ReadWindow(const TRegistry& reg);
  void ImportOlderSettings(TRegistry& reg);
  void ImportOlderSizes(const TRegistry& reg);
  void MarkSettingsExist();
  void FindMistypedValues(const TRegistry& reg);
  void ReportUnreadable(const TRegistry& reg) const;

  void WriteSettings(TRegistry& reg) const;
  void WriteOwnValue(TRegistry& reg, std::string_view name) const;
  void WriteUninstallEntry() const;

  TForm1& form_;
  TWindowSettings& window_;
  TSettingsContext context_;
  std::string programPath_;
  TFirstStartJobs jobs_;
  bool languageFound_ = false;
  // Stored values of another type or size than the program writes: not used, and put back
  // as they were when the settings are saved, so that the user can mend them.
  std::vector<TRegValue> mistyped_;
};

}  // namespace tw
