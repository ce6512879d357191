#pragma once
// What the settings hold, without the store that reads and writes them: the keys and the
// version, the window's own values and where the settings are kept. The main window holds
// these and owns its store by a pointer, so it needs no more of the store than this.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace tw {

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

class TSettings;

}  // namespace tw

// The store is freed where it is complete, so that an owner may hold it by a pointer to a
// type it has only declared.
template <>
struct std::default_delete<tw::TSettings> {
  void operator()(tw::TSettings* settings) const noexcept;
};
