#pragma once
// The shared checks of number, size, date and mask fields. Every check can run silently
// (no message, no focus change) or with messages; a failed check keeps the field's stored
// value at its last valid content.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ui/controls.h"

namespace tw {

// A size bound: the text shows Bytes shifted right by 10 per unit step of its unit box.
struct TSizeEdit : TEdit {
  uint64_t Bytes = 0;
};

struct TIntEdit : TEdit {
  int32_t Value = 0;
};

// Keeps a file time taken as it was typed, without time-zone conversion.
struct TDateEdit : TEdit {
  uint64_t Time = 0;
};

// Brings a field into view before a message about it (its page, for instance); the check
// itself focuses the field and selects its text.
using TShowField = std::function<void(TEdit&)>;

bool CheckSizeField(TSizeEdit& field, const TComboBox& unit, bool silent, int64_t minimum,
                    const TShowField& show = {});
void StepSizeField(TSizeEdit& field, const TComboBox& unit, bool up, int64_t minimum, int64_t step);

bool CheckIntField(TIntEdit& field, bool silent, int32_t minimum, int32_t maximum,
                   const TShowField& show = {});
void StepIntField(TIntEdit& field, bool up, int32_t step, int32_t maximum, int32_t minimum);

// In order (possibly after the swap the user agreed to): true.
bool CheckIntRange(TIntEdit& lower, TIntEdit& upper, const TShowField& show = {});
bool CheckSizeRange(TSizeEdit& lower, TComboBox& lowerUnit, TSizeEdit& upper, TComboBox& upperUnit,
                    const TShowField& show = {});

struct TDateParts {
  int Year = 0;
  int Month = 0;
  int Day = 0;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
};

// The user's regional date and time format first, then year-month-day with an optional time.
bool ParseDateText(std::string_view text, TDateParts& parts);
bool CheckDateText(std::string_view text, bool silent, uint64_t& fileTime);
bool CheckDateField(TDateEdit& field, bool silent, const TShowField& show = {});

// An empty text is invalid without a message.
bool CheckMask(std::string_view text, bool silent);
bool CheckMask(TEdit& field, bool silent, const TShowField& show = {});

// "10k", "3 MB", "512": digits, optional spaces, an optional unit letter b k m g t p e.
bool ParseSizeWithUnit(std::string_view text, uint64_t& bytes);

// The unit box's index, 0 (B) when it holds none.
int UnitIndex(const TComboBox& unit);
// The unit box of a size bound: "B" .. "EB", "KB" selected.
TComboBox MakeSizeUnitBox();

}  // namespace tw
