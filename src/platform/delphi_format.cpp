/*
 * Formats percent templates: each directive has an optional "n:" argument index, an optional "-",
 * a width, an optional ".precision" and a letter from d u x e f g n s, with "%%" giving a literal
 * percent sign. TFormatter walks the template once, copying literal text and turning each
 * directive into a TSpec, then converts the next argument, whose kind must match the letter. Any
 * mismatch, missing argument or bad directive throws EFormatError. The same walker also runs dry,
 * without arguments, and records the kind that each argument position takes. TemplateArguments and
 * TranslationFits use that record to check a translated template against the built-in one.
 */
#include "platform/delphi_format.h"

#include <charconv>
#include <cmath>
#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "platform/locale_info.h"

namespace tw {
namespace {

// Templates come from language files; a width beyond this is a broken template, not a layout.
constexpr int kMaxWidth = 4096;

// Width and Precision are -1 when not given; Type is the directive letter, already folded to upper
// case.
struct TSpec {
  bool LeftJustify = false;
  int Width = -1;
  int Precision = -1;
  char Type = 0;  // upper case
};

// Number of UTF-8 characters (bytes that do not continue a sequence).
size_t CharCount(std::string_view text) {
  // Counts the bytes whose top two bits are not 10, so a two-byte "é" counts as one character.
  size_t count = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

// The first maxChars UTF-8 characters of text.
std::string_view FirstChars(std::string_view text, size_t maxChars) {
  // Stops at the lead byte of character maxChars+1, so a multi-byte character is never split;
  // maxChars 0 gives an empty view.
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (count == maxChars) return text.substr(0, i);
    ++count;
  }
  return text;
}

// The value a dry run hands to a directive: any value of the kind fits it.
const TFormatArg& StandIn(TArgumentKind kind) {
  static const TFormatArg kInteger(0);
  static const TFormatArg kFloat(0.0);
  static const TFormatArg kText("");
  switch (kind) {
    case TArgumentKind::Float: return kFloat;
    case TArgumentKind::Text: return kText;
    default: return kInteger;
  }
}

// Every kind other than Float and Text, Int and UInt among them, counts as Integer.
TArgumentKind KindOf(const TFormatArg& arg) {
  switch (arg.Kind()) {
    case TFormatArg::TKind::Float: return TArgumentKind::Float;
    case TFormatArg::TKind::Text: return TArgumentKind::Text;
    default: return TArgumentKind::Integer;
  }
}

class TFormatter {
 public:
  TFormatter(std::string_view templ, std::span<const TFormatArg> args) : templ_(templ), args_(args) {}
  // A dry run: no arguments, each directive notes the kind it takes in kinds.
  TFormatter(std::string_view templ, std::vector<TArgumentKind>& kinds) : templ_(templ), kinds_(&kinds) {}

  // specStart_ marks the percent sign of each directive so that error texts can quote it. A lone
  // "%" at the very end reaches ParseSpec, finds no type letter and throws.
  std::string Run() {
    while (pos_ < templ_.size()) {
      const size_t percent = templ_.find('%', pos_);
      if (percent == std::string_view::npos) {
        out_.append(templ_.substr(pos_));
        break;
      }
      out_.append(templ_.substr(pos_, percent - pos_));
      pos_ = percent + 1;
      specStart_ = percent;
      if (pos_ < templ_.size() && templ_[pos_] == '%') {
        out_.push_back('%');
        ++pos_;
        continue;
      }
      Convert(ParseSpec());
    }
    return std::move(out_);
  }

 private:
  [[noreturn]] void Invalid() const {
    throw EFormatError("Format '" + std::string(templ_) + "' invalid or incompatible with argument");
  }
  [[noreturn]] void Missing() const {
    throw EFormatError("No argument for format '" + std::string(SpecText()) + "' in '" +
                       std::string(templ_) + "'");
  }

  std::string_view SpecText() const {
    const size_t end = pos_ < templ_.size() ? pos_ + 1 : templ_.size();
    return templ_.substr(specStart_, end - specStart_);
  }

  char Peek() const { return pos_ < templ_.size() ? templ_[pos_] : '\0'; }

  // The next argument, which must be of the kind the directive takes.
  const TFormatArg& NextArg(TArgumentKind kind) {
    if (kinds_ != nullptr) return NoteKind(kind);
    if (argIndex_ >= args_.size()) Missing();
    const TFormatArg& arg = args_[argIndex_++];
    // The kind must match exactly: a float argument for %d throws, and so does an integer argument
    // for %f.
    if (KindOf(arg) != kind) Invalid();
    return arg;
  }

  // One argument taken as two kinds fits no list of arguments.
  const TFormatArg& NoteKind(TArgumentKind kind) {
    std::vector<TArgumentKind>& kinds = *kinds_;
    // The list grows with Unused up to a position that "n:" may have set beyond its end, so "%2:s"
    // alone records Unused, Unused, Text.
    if (argIndex_ >= kinds.size()) kinds.resize(argIndex_ + 1, TArgumentKind::Unused);
    // A position that already has another kind throws. The same kind twice is accepted, as in
    // "%0:d %0:d".
    if (kinds[argIndex_] != TArgumentKind::Unused && kinds[argIndex_] != kind) Invalid();
    kinds[argIndex_++] = kind;
    return StandIn(kind);
  }

  // Digits or "*" (taken from the next argument); nothing when neither is there.
  std::optional<int> ParseNumber() {
    // "*" takes an integer argument. An unsigned value is capped at kMaxWidth+1 before the cast to
    // int64, so a huge value fails the range check instead of turning negative.
    if (Peek() == '*') {
      ++pos_;
      const TFormatArg& arg = NextArg(TArgumentKind::Integer);
      if (arg.Kind() == TFormatArg::TKind::Int) return CheckedNumber(arg.AsInt());
      return CheckedNumber(static_cast<int64_t>(std::min<uint64_t>(arg.AsUInt(), kMaxWidth + 1)));
    }
    if (Peek() < '0' || Peek() > '9') return std::nullopt;
    int64_t value = 0;
    while (Peek() >= '0' && Peek() <= '9') {
      // Digits saturate at kMaxWidth+1, so "%99999999999d" throws instead of overflowing.
      value = std::min<int64_t>(value * 10 + (Peek() - '0'), kMaxWidth + 1);
      ++pos_;
    }
    return CheckedNumber(value);
  }

  int CheckedNumber(int64_t value) const {
    if (value > kMaxWidth || value < -kMaxWidth) Invalid();
    return static_cast<int>(value);
  }

  TSpec ParseSpec() {
    TSpec spec;
    std::optional<int> number = ParseNumber();
    // A number followed by ":" is an argument index. It moves argIndex_, and later directives
    // carry on from there, so "%1:s %s" takes arguments 1 and then 2.
    if (number && Peek() == ':') {
      if (*number < 0) Invalid();
      argIndex_ = static_cast<size_t>(*number);
      ++pos_;
      number.reset();
    }
    // "-" is taken only when no number came first, so "%-5s" is justified left while "%5-s" fails
    // on the type letter "-".
    if (!number && Peek() == '-') {
      spec.LeftJustify = true;
      ++pos_;
    }
    if (!number) number = ParseNumber();
    // Only a "*" width can be negative here: with -6, "%*d" pads to 6 on the right.
    if (number && *number < 0) {
      // A negative width from "*" justifies to the left, as in C.
      spec.LeftJustify = true;
      number = -*number;
    }
    spec.Width = number.value_or(-1);
    if (Peek() == '.') {
      ++pos_;
      const std::optional<int> precision = ParseNumber();
      // A "." with no digits means precision 0. A negative "*" precision becomes -1 and is then
      // treated as not given.
      spec.Precision = !precision ? 0 : std::max(*precision, -1);
    }
    const char type = Peek();
    if (type == '\0') Invalid();
    ++pos_;
    spec.Type = (type >= 'a' && type <= 'z') ? static_cast<char>(type - 'a' + 'A') : type;
    return spec;
  }

  void Convert(const TSpec& spec) {
    switch (spec.Type) {
      case 'D': return Emit(spec, FormatDecimal(spec, NextInteger()));
      case 'U': return Emit(spec, FormatUnsigned(spec, NextInteger()));
      case 'X': return Emit(spec, FormatHex(spec, NextInteger()));
      // Defaults: 15 significant digits for e and g, 2 decimals for f and n.
      case 'E': return Emit(spec, FormatExponent(NextFloat(), spec.Precision < 0 ? 15 : spec.Precision));
      case 'F': return Emit(spec, FormatFixed(NextFloat(), spec.Precision < 0 ? 2 : spec.Precision));
      case 'G': return Emit(spec, FormatGeneral(NextFloat(), spec.Precision < 0 ? 15 : spec.Precision));
      case 'N': return Emit(spec, FormatThousandsSafe(NextFloat(), spec.Precision < 0 ? 2 : spec.Precision));
      case 'S': return Emit(spec, FormatText(spec, NextText()));
      default: Invalid();
    }
  }

  const TFormatArg& NextInteger() { return NextArg(TArgumentKind::Integer); }
  double NextFloat() { return NextArg(TArgumentKind::Float).AsFloat(); }
  const std::string& NextText() { return NextArg(TArgumentKind::Text).AsText(); }

  static std::string ZeroPadded(std::string digits, int precision) {
    // For integers the precision is a minimum digit count. The sign is added after the padding, so
    // -42 with "%.5d" gives "-00042".
    if (precision > 0 && digits.size() < static_cast<size_t>(precision)) {
      digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
    }
    return digits;
  }

  // A negative value shown unsigned reads as the two's complement of its own type's width.
  static uint64_t UnsignedBits(const TFormatArg& arg) {
    if (arg.Kind() == TFormatArg::TKind::UInt) return arg.AsUInt();
    const auto value = static_cast<uint64_t>(arg.AsInt());
    // The check avoids a shift by 64. If Bits() is 8, then -1 gives 255 with %u and FF with %x.
    if (arg.Bits() >= 64) return value;
    return value & ((uint64_t{1} << arg.Bits()) - 1);
  }

  static std::string FormatDecimal(const TSpec& spec, const TFormatArg& arg) {
    if (arg.Kind() == TFormatArg::TKind::UInt) {
      return ZeroPadded(std::to_string(arg.AsUInt()), spec.Precision);
    }
    const int64_t value = arg.AsInt();
    // The negation is done in unsigned arithmetic, so the magnitude of INT64_MIN does not
    // overflow.
    const uint64_t magnitude =
        value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string digits = ZeroPadded(std::to_string(magnitude), spec.Precision);
    return value < 0 ? "-" + digits : digits;
  }

  static std::string FormatUnsigned(const TSpec& spec, const TFormatArg& arg) {
    return ZeroPadded(std::to_string(UnsignedBits(arg)), spec.Precision);
  }

  static std::string FormatHex(const TSpec& spec, const TFormatArg& arg) {
    char buffer[24];
    // 24 bytes hold the 16 hex digits of any 64-bit value.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, UnsignedBits(arg), 16);
    std::string digits(buffer, result.ptr);
    for (char& c : digits) {
      if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    }
    return ZeroPadded(std::move(digits), spec.Precision);
  }

  static std::string NonFinite(double value) {
    if (std::isnan(value)) return "NAN";
    return value < 0 ? "-INF" : "INF";
  }

  // to_chars is independent of the C locale; the user's decimal separator is put in after.
  static std::string Localised(std::string text) {
    const size_t point = text.find('.');
    // Only the first "." is replaced; to_chars writes at most one.
    if (point != std::string::npos) text.replace(point, 1, DecimalSeparator());
    return text;
  }

  static std::string ToChars(double value, std::chars_format format, int precision) {
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    if (result.ec != std::errc()) return {};
    return std::string(buffer, result.ptr);
  }

  static std::string FormatFixed(double value, int decimals) {
    if (!std::isfinite(value)) return NonFinite(value);
    return Localised(FixedDecimal(value, std::min(decimals, 18)));
  }

  static std::string FormatThousandsSafe(double value, int decimals) {
    if (!std::isfinite(value)) return NonFinite(value);
    return FormatThousands(value, std::min(decimals, 18));
  }

  // "1.23450000000000E+003": the mantissa with precision digits, a sign and three exponent digits.
  static std::string FormatExponent(double value, int precision) {
    if (!std::isfinite(value)) return NonFinite(value);
    // Precision counts mantissa digits, so to_chars gets one fewer decimal. 0.5 with "%.3e" gives
    // "5.00e-01", which is padded here to "5.00E-001".
    precision = std::clamp(precision, 1, 18);
    std::string text = ToChars(value, std::chars_format::scientific, precision - 1);
    const size_t e = text.find('e');
    if (e == std::string::npos) return Localised(text);
    std::string mantissa = text.substr(0, e);
    const char sign = text[e + 1];
    std::string exponent = text.substr(e + 2);
    if (exponent.size() < 3) exponent.insert(0, 3 - exponent.size(), '0');
    return Localised(mantissa) + "E" + sign + exponent;
  }

  // The shortest of fixed and scientific for precision significant digits, without trailing zeros.
  static std::string FormatGeneral(double value, int precision) {
    if (!std::isfinite(value)) return NonFinite(value);
    precision = std::clamp(precision, 1, 18);
    std::string text = ToChars(value, std::chars_format::general, precision);
    const size_t e = text.find('e');
    if (e == std::string::npos) return Localised(text);
    std::string mantissa = text.substr(0, e);
    const char sign = text[e + 1];
    std::string exponent = text.substr(e + 2);
    // Leading zeros of the exponent are removed while one digit always stays, and "+" is dropped:
    // 1e20 with %g gives "1E20", and 1e-5 gives "1E-5".
    exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
    return Localised(mantissa) + "E" + (sign == '-' ? "-" : "") + exponent;
  }

  static std::string FormatText(const TSpec& spec, const std::string& text) {
    // Precision cuts the text to that many characters; the width padding is added afterwards in
    // Emit.
    if (spec.Precision < 0) return text;
    return std::string(FirstChars(text, static_cast<size_t>(spec.Precision)));
  }

  void Emit(const TSpec& spec, const std::string& text) {
    const size_t length = CharCount(text);
    // Width counts characters, not bytes; text already wider than the width is kept whole.
    const size_t width = spec.Width > 0 ? static_cast<size_t>(spec.Width) : 0;
    const size_t padding = width > length ? width - length : 0;
    if (!spec.LeftJustify) out_.append(padding, ' ');
    out_.append(text);
    if (spec.LeftJustify) out_.append(padding, ' ');
  }

  std::string_view templ_;
  std::span<const TFormatArg> args_;
  std::vector<TArgumentKind>* kinds_ = nullptr;
  size_t pos_ = 0;
  size_t specStart_ = 0;
  size_t argIndex_ = 0;
  std::string out_;
};

}  // namespace

std::string Format(std::string_view templ, std::span<const TFormatArg> args) {
  return TFormatter(templ, args).Run();
}

std::string Format(std::string_view templ, std::initializer_list<TFormatArg> args) {
  return Format(templ, std::span<const TFormatArg>(args.begin(), args.size()));
}

// Only EFormatError is caught, and out is assigned only on success.
bool TryFormat(std::string_view templ, std::span<const TFormatArg> args, std::string& out) {
  try {
    out = Format(templ, args);
    return true;
  } catch (const EFormatError&) {
    return false;
  }
}

bool TryFormat(std::string_view templ, std::initializer_list<TFormatArg> args, std::string& out) {
  return TryFormat(templ, std::span<const TFormatArg>(args.begin(), args.size()), out);
}

// Every "%" is doubled, so the text comes out of Format unchanged.
std::string EscapePercent(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    escaped += c;
    if (c == '%') escaped += '%';
  }
  return escaped;
}

// Each "%%" pair is stepped over. Any other percent sign counts as a conversion, even one at the
// very end with no letter after it.
bool HasConversion(std::string_view templ) {
  for (size_t i = 0; i < templ.size(); ++i) {
    if (templ[i] != '%') continue;
    if (i + 1 < templ.size() && templ[i + 1] == '%') {
      ++i;
      continue;
    }
    return true;
  }
  return false;
}

// nullopt when the template is invalid or uses one position as two kinds.
std::optional<std::vector<TArgumentKind>> TemplateArguments(std::string_view templ) {
  std::vector<TArgumentKind> kinds;
  try {
    TFormatter(templ, kinds).Run();
  } catch (const EFormatError&) {
    return std::nullopt;
  }
  return kinds;
}

// Each position that the translation uses must have the same kind in the built-in template;
// positions the translation leaves Unused are free. With the built-in "%d %s", the translation
// "%1:s" fits but "%s" does not. A translation that fails to parse never fits.
bool TranslationFits(std::string_view builtIn, std::string_view translated) {
  const std::optional<std::vector<TArgumentKind>> given = TemplateArguments(builtIn);
  const std::optional<std::vector<TArgumentKind>> taken = TemplateArguments(translated);
  if (!taken) return false;
  // A built-in text that is no template is never formatted: its translation is shown as it is.
  if (!given) return true;
  for (size_t i = 0; i < taken->size(); ++i) {
    const TArgumentKind kind = (*taken)[i];
    if (kind == TArgumentKind::Unused) continue;
    if (i >= given->size() || (*given)[i] != kind) return false;
  }
  return true;
}

}  // namespace tw
