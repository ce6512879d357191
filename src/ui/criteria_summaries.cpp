/*
 * Builds the summary label text for each criterion record from catalogue strings. Templates with
 * numbers are filled through Fill, so a language template that does not fit still shows. Unit
 * indexes pass through ShownUnit before a unit word is picked, and the occurrence byte through
 * OccurrenceText, so every record value, even an invalid one, gives some text.
 */
#include "ui/criteria_summaries.h"

#include <vector>

#include "engine/size_units.h"
#include "messages/message_catalogue.h"
#include "platform/delphi_format.h"

namespace tw {

namespace {

// The unit words of the summaries are the same in every language.
constexpr const char* kSizeUnitWords[] = {"B", "kB", "MB", "GB", "TB", "PB", "EB"};
constexpr const char* kContentUnitWords[] = {"bytes", "kbytes", "Mbytes", "Gbytes", "Tbytes", "Pbytes", "Ebytes"};

// An invalid unit is shown as bytes, which also keeps the index inside both unit word arrays.
int ShownUnit(uint8_t unit) { return IsValidSizeUnit(unit) ? unit : 0; }

// A summary must never fail to show: a language's template that does not fit its
// arguments is shown as it stands.
std::string Fill(const std::string& templ, std::initializer_list<TFormatArg> args) {
  std::string out;
  return TryFormat(templ, args, out) ? out : templ;
}

// The occurrence byte as text: an ASCII character as itself, a stray byte of another code
// page as the replacement character, so the label stays valid UTF-8.
std::string OccurrenceText(uint8_t c) {
  // A zero byte gives empty text rather than putting a terminator inside the label.
  if (c == 0) return {};
  if (c >= 0x80) return "\xEF\xBF\xBD";
  return std::string(1, static_cast<char>(c));
}

}  // namespace

std::string NameCriterionSummary(const TNameCriterion& record) {
  std::string text;
  switch (record.Mode) {
    case nmCharsNToN:
      text = Fill(Str(strAFNNToN), {record.N1, record.N2});
      break;
    case nmFirstChars:
      text = Fill(Str(strAFNFirst), {record.N1});
      break;
    case nmLastChars:
      text = Fill(Str(strAFNLast), {record.N1});
      break;
    case nmBeforeFirst:
    case nmAfterFirst:
    case nmBeforeLast:
    case nmAfterLast:
      // The four occurrence modes use consecutive catalogue keys: nmAfterLast takes
      // strAFNBeforeFirst plus its distance from nmBeforeFirst. The keys must therefore lie in the
      // same order as the modes.
      text = Fill(Str(strAFNBeforeFirst + (record.Mode - nmBeforeFirst)), {OccurrenceText(record.C)});
      break;
    default:
      // Mode 2 and unknown modes compare the complete name.
      text = Str(strAFNComplete);
      break;
  }
  return text + Str(record.IgnoreCase != 0 ? strAFNIgnoreCase : strAFNCaseSensitive);
}

std::string SizeCriterionSummary(const TSizeCriterion& record) {
  if (record.Tolerant == 0) return Str(strASExactly);
  const int unit = ShownUnit(record.Unit);
  // The tolerance is stored in bytes and shown in the record's unit. With Unit 1, for example, the
  // converted number is followed by kB.
  return "± " + std::to_string(BytesToUnit(record.Tolerance, unit)) + " " + kSizeUnitWords[unit];
}

std::string DateCriterionSummary(const TDateCriterion& record) {
  if (record.Complete != 0) {
    if (record.MayDiffer == 0) return Str(strADComplete) + Str(strADExactly);
    // MayDiffer adds the tolerance in days; without it the dates must match exactly.
    return Str(strADComplete) + ", ± " + std::to_string(record.ToleranceDays) + " " + Str(strADDays);
  }
  std::vector<int> names;
  if ((record.Parts & dpTime) != 0) names.push_back(strADTime);
  if ((record.Parts & dpDay) != 0) names.push_back(strADDay);
  if ((record.Parts & dpMonth) != 0) names.push_back(strADMonth);
  if ((record.Parts & dpYear) != 0) names.push_back(strADYear);
  std::string text = Str(strADOnly_);
  // The parts are joined as a list: one part alone, two parts with the catalogue's and-word
  // between them, three as in time, day and month. With no parts set, only the fixed words before
  // and after remain.
  for (size_t i = 0; i < names.size(); ++i) {
    if (i == 0) {
      text += Str(names[i]);
    } else if (i + 1 < names.size()) {
      text += ", " + Str(names[i]);
    } else {
      text += Str(strAD_and_) + Str(names[i]);
    }
  }
  return text + Str(strAD_Only);
}

std::string ContentCriterionSummary(const TContentCriterion& record) {
  const int unit = ShownUnit(record.Unit);
  std::string text;
  switch (record.Range) {
    case crNToN:
    case crNToNFromEnd:
      text = std::string(kContentUnitWords[unit]) + " " + std::to_string(BytesToUnit(record.N1, unit)) + " " +
             Str(strACTo) + " " + std::to_string(BytesToUnit(record.N2, unit));
      if (record.Range == crNToNFromEnd) text += Str(strACFromEnd);
      break;
    case crFirstBytes:
    case crLastBytes:
      text = Str(record.Range == crFirstBytes ? strACFirst : strACLast) + " " +
             std::to_string(BytesToUnit(record.N1, unit)) + " " + kContentUnitWords[unit];
      break;
    default:
      text = Str(strACComplete);
      break;
  }
  // With no method set the record gets the strACPiM suffix. Otherwise one suffix is added for each
  // set method bit, and both are added when both bits are set.
  if (record.Methods == 0) return text + Str(strACPiM);
  if ((record.Methods & cmFingerprint) != 0) text += Str(strACCRC);
  if ((record.Methods & cmByteByByte) != 0) text += Str(strACBpB);
  return text;
}

}  // namespace tw
