#pragma once
// The Format routine of the message templates: "%" [index ":"] ["-"] [width] ["." precision] type,
// types d u x (integers), e f g n (floating point), s (text); "*" takes width, precision or
// index from the next argument; "%%" is a percent sign. Argument types are strict.
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tw {

class EFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TFormatArg {
 public:
  enum class TKind { Int, UInt, Float, Text };

  TFormatArg(const std::string& text) : kind_(TKind::Text), text_(text) {}
  TFormatArg(std::string_view text) : kind_(TKind::Text), text_(text) {}
  TFormatArg(const char* text) : kind_(TKind::Text), text_(text != nullptr ? text : "") {}
  TFormatArg(char c) : kind_(TKind::Text), text_(1, c) {}
  TFormatArg(double value) : kind_(TKind::Float), float_(value) {}
  TFormatArg(float value) : kind_(TKind::Float), float_(value) {}
  TFormatArg(long double value) : kind_(TKind::Float), float_(static_cast<double>(value)) {}
  // A truth value fits no conversion; better refused when compiling.
  TFormatArg(bool) = delete;

  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  TFormatArg(T value) : bits_(static_cast<uint8_t>(sizeof(T) * 8)) {
    if constexpr (std::is_signed_v<T>) {
      kind_ = TKind::Int;
      int_ = static_cast<int64_t>(value);
    } else {
      kind_ = TKind::UInt;
      uint_ = static_cast<uint64_t>(value);
    }
  }

  TKind Kind() const { return kind_; }
  bool IsInteger() const { return kind_ == TKind::Int || kind_ == TKind::UInt; }
  int64_t AsInt() const { return int_; }
  uint64_t AsUInt() const { return uint_; }
  double AsFloat() const { return float_; }
  const std::string& AsText() const { return text_; }
  // Width of the integer type the value came from (8..64).
  unsigned Bits() const { return bits_; }

 private:
  TKind kind_ = TKind::Int;
  int64_t int_ = 0;
  uint64_t uint_ = 0;
  double float_ = 0;
  std::string text_;
  uint8_t bits_ = 64;
};

// Throws EFormatError when the template does not fit its arguments.
std::string Format(std::string_view templ, std::span<const TFormatArg> args);
std::string Format(std::string_view templ, std::initializer_list<TFormatArg> args);
[[nodiscard]] bool TryFormat(std::string_view templ, std::span<const TFormatArg> args, std::string& out);
[[nodiscard]] bool TryFormat(std::string_view templ, std::initializer_list<TFormatArg> args, std::string& out);

// A text that is put into a template as it stands (a file name may hold "%d"): each percent
// sign doubled, so that formatting gives the text back.
std::string EscapePercent(std::string_view text);
// Whether the template takes an argument somewhere ("%%" takes none).
bool HasConversion(std::string_view templ);

// The kind of value a directive takes: d, u, x and a "*" an integer; e, f, g, n a
// floating-point number; s a text.
enum class TArgumentKind : uint8_t { Unused, Integer, Float, Text };

// What the template takes, by argument index (Unused for an index no directive takes);
// nullopt when it fits no arguments at all (an unknown type, a width past the limit, one
// argument taken as two kinds).
std::optional<std::vector<TArgumentKind>> TemplateArguments(std::string_view templ);

// Whether a translation formats with the arguments the program gives builtIn: every
// argument it takes is one builtIn takes, of the same kind. It may leave arguments out
// (a language may not need the count), but an argument the program does not give, or a
// text where a number comes, would make every use of the text fail.
bool TranslationFits(std::string_view builtIn, std::string_view translated);

}  // namespace tw
