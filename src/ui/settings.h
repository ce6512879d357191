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

namespace tw {

class TForm1;
class TFolderList;
class TMaskListBox;

inline constexpr std::string_view kSettingsKey = "\\Software\\Quillmoor\\Twinsift Pro";
inline constexpr std::string_view kOlderSettingsKey = "\\Software\\Quillmoor\\Twinsift";
inline constexpr std::string_view kMakerKey = "\\Software\\Quillmoor";
inline constexpr std::string_view kUninstallKey = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Twinsift Pro";
inline constexpr std::string_view kOlderUninstallKey = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Twinsift";

inline constexpr std::string_view kVersionText = "2.1.0.104";
inline constexpr int kVersionMajor = 2;
inline constexpr int kVersionMinor = 1;
inline constexpr int kVersionBuild = 104;

// A stored colour that stands for the box's default colour.
inline constexpr int32_t kDefaultListColour = 0x20000000;
inline constexpr uint32_t kDefaultRegFiletypes = 7;
inline constexpr int kBestFittingUnitIndex = 7;
inline constexpr std::string_view kPlainFontName = "MS Sans Serif";

enum : uint8_t { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };

struct TWindowBounds {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  bool operator==(const TWindowBounds&) const = default;
};

// What the desktop and the window's design tell a restored position.
struct TDesktopMetrics {
  TWindowBounds WorkArea{0, 0, 1920, 1080};
  int32_t MinWidth = 112;
  int32_t MinHeight = 27;
  int32_t CaptionHeight = 23;
  int32_t CaptionButtonWidth = 23;
  int32_t SmallIconWidth = 16;
  int32_t DesignWidth = 696;
  int32_t DesignHeight = 488;
};

// Font style bits.
enum : uint8_t { fsBold = 0x01, fsItalic = 0x02, fsUnderline = 0x04, fsStrikeOut = 0x08 };

struct TFontSettings {
  std::string Name = "SimSun";
  uint8_t Style = 0;
  int Size = 9;
  bool operator==(const TFontSettings&) const = default;
};

inline constexpr int kResultColumnCount = 5;

struct TColumnLayout {
  std::array<uint8_t, kResultColumnCount> Order{0, 1, 2, 3, 4};  // column index at each position
  std::array<uint16_t, kResultColumnCount> Widths{138, 138, 66, 84, 76};
  bool operator==(const TColumnLayout&) const = default;
};

struct TWindowSettings {
  uint8_t WindowState = wsNormal;
  TWindowBounds Bounds;  // the normal (restored) position
  bool PositionRestored = false;
  TFontSettings ResultFont;
  std::array<int32_t, 4> ListColours{kDefaultListColour, kDefaultListColour, kDefaultListColour,
                                     kDefaultListColour};
  TColumnLayout Columns;
  // The check-by-criteria dialog's recent masks; the dialog takes them over when it is made.
  std::vector<std::string> RecentFileMasks;
  std::vector<std::string> RecentPathMasks;
  bool CheckByCriteriaDialogExists = false;
  uint32_t RegFiletypesAtStart = 0;
  uint32_t RegFiletypes = kDefaultRegFiletypes;
  int32_t LanguageId = 0;  // 0: the built-in language
  bool operator==(const TWindowSettings&) const = default;
};

// Where and for whom the settings are kept.
struct TSettingsContext {
  THiveFiles Hives = DefaultHiveFiles();
  std::string ProgramPath;  // empty: the running program
  bool LanguageOnCommandLine = false;
  bool MayRegisterFiletypes = true;  // any user registers for himself
  TDesktopMetrics Desktop;
  std::string SystemFolder = "/usr/";
  std::string ProgramsFolder = "/opt/";
  // File-type registration (its own subsystem): applying the difference when saving,
  // undoing what was in force at start when deleting.
  std::function<void(uint32_t atStart, uint32_t current)> ApplyFiletypes;
  std::function<void(uint32_t atStart)> UndoFiletypes;
};

// The exclusion masks a first start adds: the first plays the part of the libraries.
inline constexpr std::array<std::string_view, 4> kFirstStartMasks{"*.so", "*.so.*", "*.ko", "*.o"};

struct TFirstStartJobs {
  bool AddMasks = true;
  bool CheckFirstMask = true;
  bool CheckOtherMasks = true;
  bool AddFolders = true;
  bool operator==(const TFirstStartJobs&) const = default;
};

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
