#pragma once
// File-name masks: "*" any run of characters, "?" one character, "[a-z]" one character of a set,
// "[!x]" one character outside a set. Matching ignores letter case, non-ASCII letters included,
// and works on UTF-8 characters, so "?" never stops in the middle of one.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

class EMaskError : public std::runtime_error {
 public:
  explicit EMaskError(const std::string& what) : std::runtime_error(what) {}
};

// Bytes that do not form a valid UTF-8 sequence decode one at a time to a value above the
// Unicode range, so a stray byte is still "one character" and only ever equals itself.
inline constexpr char32_t kInvalidByteBase = 0x110000;

// Decodes the character at pos and advances pos past it; pos must be below text.size().
char32_t DecodeUtf8(std::string_view text, size_t& pos);

// Appends the UTF-8 bytes of a code point below kInvalidByteBase.
void AppendUtf8(std::string& out, char32_t c);

// Simple case folding (to lower case) of one code point; characters without a case stay as they are.
char32_t FoldCase(char32_t c);

// The text with every character folded; invalid bytes are kept as they are.
std::string FoldCaseUtf8(std::string_view text);

// Number of characters (an invalid byte counts as one).
size_t Utf8Length(std::string_view text);

class TMask {
 public:
  // Throws EMaskError when the mask is malformed (an unclosed or empty set, a reversed range).
  explicit TMask(std::string_view mask);

  bool Matches(std::string_view name) const;
  const std::string& Text() const { return text_; }

 private:
  enum class TKind : uint8_t { Literal, AnyChar, AnyRun, Set };
  struct TRange {
    char32_t Low;
    char32_t High;
    char32_t FoldedLow;  // the bounds folded, so "[A-Z]" also takes "q"
    char32_t FoldedHigh;
  };
  struct TToken {
    TKind Kind;
    bool Negated = false;
    char32_t Char = 0;      // folded, for Literal
    size_t FirstRange = 0;  // into ranges_, for Set
    size_t RangeCount = 0;
  };

  size_t ParseSet(std::string_view mask, size_t pos);
  // kAsciiName: every byte of the name is below 0x80, so each is one character and folds
  // by the ASCII table; the outcome is the one the general decoding gives.
  template <bool kAsciiName>
  bool MatchesName(std::string_view name) const;
  bool TokenMatches(const TToken& token, char32_t c, char32_t folded) const;
  bool SetMatches(const TToken& token, char32_t c, char32_t folded) const;

  std::string text_;
  std::vector<TToken> tokens_;
  std::vector<TRange> ranges_;
};

// True when the mask compiles. An empty mask compiles (it matches only an empty name);
// callers that need a non-empty mask test for that themselves.
bool IsValidMask(std::string_view mask);

}  // namespace tw
