#pragma once
// Every stored option once: its control's window name, the name of its value in the settings
// store, how it is kept, its default, its caption and when its control can be used. Loading,
// saving, the defaults, the enabling after a state change and the common options page's
// check boxes all come from these rows; adding a check box to the common options page is
// one TCommonBox and one row.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/registry.h"

namespace tw {

// The check boxes of the common options page, by their window names.
enum class TCommonBox : uint8_t {
  CheckBoxStatus,
  CBFindEmptyDirs,
  CBHideExtensions,
  CBDisplaySecs,
  CBAltPathShortening,
  CheckBoxSaveReg,
  CBSaveWindowPos,
  CBSaveResultListColumns,
  CBRegFiletypes,
};
inline constexpr size_t kCommonBoxCount = 9;

enum class TOptionKind : uint8_t {
  Box,           // a check box kept as dword 1 or 0 under its own name: read and written here
  BoxInValue,    // a check box carried by a bit of another row's value (that row's own code)
  BoxNotStored,  // a check box that tells whether the store is written at all
  Number,        // a dword: the index of a box's item or radio button, an ID (own code)
  Flags,         // a dword of bits (own code)
  Record,        // a byte block of fixed size (own code)
  Text,          // a string (own code)
  List,          // the texts or the states of a list as one string (own code)
};

// The window states in which a control can be used (TFormState): idle, or also while the
// program scans or works on files.
enum TOptionStates : uint8_t {
  osIdle = 0x01,
  osBusy = 0x06,  // scanning and file operations
  osAlways = osIdle | osBusy,
};

// Where a check box of the common options page sits.
enum class TCommonGroup : uint8_t { None, Misc, Storage, StorageSub, Display };

inline constexpr int32_t kNoDefault = INT32_MIN;

struct TOptionRow {
  std::string_view Component;  // the window name of the control; empty for what has none
  std::string_view ValueName;  // under kSettingsKey; for BoxInValue the value carrying it
  TOptionKind Kind;
  TRegDataType Type;
  size_t Size;                 // of a Record
  int32_t Default;             // the value before anything is read; kNoDefault: its own code
  std::string_view CaptionKey; // in a language file; empty when the control has no caption
  std::string_view Caption;    // the built-in caption
  uint8_t EnabledIn;           // TOptionStates
  // Common options page check boxes only.
  int Box = -1;                // TCommonBox
  int EnabledBy = -1;          // TCommonBox that must be checked for this one to be usable
  TCommonGroup Group = TCommonGroup::None;
  bool CaptionLineBreaks = false;  // "\n" in the language file's caption is a line break

  bool Stored() const { return Kind != TOptionKind::BoxInValue && Kind != TOptionKind::BoxNotStored; }
  TCommonBox CommonBox() const { return static_cast<TCommonBox>(Box); }
};

// In the order the values are written.
std::span<const TOptionRow> OptionRows();
// The row of a component or a value name; null when there is none.
const TOptionRow* OptionRowOfComponent(std::string_view component);
const TOptionRow* OptionRowOfValue(std::string_view valueName);
// The row of a common options page check box.
const TOptionRow& CommonBoxRow(TCommonBox box);

}  // namespace tw
