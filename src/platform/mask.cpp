/*
 * Compiles a file-name mask into a flat list of tokens, with the ranges of every set kept in one
 * shared vector, and matches names against it one character at a time. DecodeUtf8 splits mask and
 * name into code points and gives each byte of a malformed sequence its own value from
 * kInvalidByteBase up. FoldCase lowers letters through fixed per-block tables. Literals and set
 * bounds are folded once when the mask is built, and names are folded as they are read. Matches
 * checks whether the name is pure ASCII and then runs one of two instances of the same
 * backtracking matcher.
 */
#include "platform/mask.h"

#include <cstring>

namespace tw {

namespace {

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Consumes exactly one byte, so the bytes after a bad lead are each decoded afresh; 0xFF becomes
// kInvalidByteBase + 0xFF.
char32_t InvalidByte(std::string_view text, size_t& pos) {
  const auto b = static_cast<unsigned char>(text[pos]);
  ++pos;
  return kInvalidByteBase + b;
}

// Length of the sequence a lead byte starts, 0 when it cannot start one.
size_t SequenceLength(unsigned char lead) {
  // 0xC0 and 0xC1 could only start overlong two-byte forms, and 0xF5 and up would exceed U+10FFFF,
  // so they start nothing; a stray continuation byte 0x80..0xBF also gets 0.
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Lower minus upper is +1 for the pairs of the Latin, Greek and Cyrillic blocks
// that alternate upper/lower; parity tells which of the two a code point is.
char32_t FoldAlternating(char32_t c, char32_t first, char32_t last) {
  if (c < first || c > last) return c;
  // With first 0x100, 0x100 has an even offset and gives 0x101, while 0x101 has an odd offset and
  // stays.
  return ((c - first) % 2 == 0) ? c + 1 : c;
}

bool InRange(char32_t c, char32_t first, char32_t last) { return c >= first && c <= last; }

char32_t FoldLatin(char32_t c) {
  if (InRange(c, 0xC0, 0xDE) && c != 0xD7) return c + 0x20;
  // 0x130 lies inside the 0x100..0x137 run, where parity alone would give 0x131, so it is tested
  // before that run.
  if (c == 0x130) return U'i';
  if (c == 0x178) return 0xFF;
  if (c == 0x17F) return U's';
  if (InRange(c, 0x100, 0x137)) return FoldAlternating(c, 0x100, 0x137);
  if (InRange(c, 0x139, 0x148)) return FoldAlternating(c, 0x139, 0x148);
  if (InRange(c, 0x14A, 0x177)) return FoldAlternating(c, 0x14A, 0x177);
  if (InRange(c, 0x179, 0x17E)) return FoldAlternating(c, 0x179, 0x17E);
  if (InRange(c, 0x1CD, 0x1DC)) return FoldAlternating(c, 0x1CD, 0x1DC);
  if (InRange(c, 0x1DE, 0x1EF)) return FoldAlternating(c, 0x1DE, 0x1EF);
  if (InRange(c, 0x1F8, 0x21F)) return FoldAlternating(c, 0x1F8, 0x21F);
  if (InRange(c, 0x222, 0x233)) return FoldAlternating(c, 0x222, 0x233);
  if (InRange(c, 0x246, 0x24F)) return FoldAlternating(c, 0x246, 0x24F);
  if (c == 0x1E9E) return 0xDF;
  if (InRange(c, 0x1E00, 0x1E95)) return FoldAlternating(c, 0x1E00, 0x1E95);
  if (InRange(c, 0x1EA0, 0x1EFF)) return FoldAlternating(c, 0x1EA0, 0x1EFF);
  return c;
}

char32_t FoldGreek(char32_t c) {
  // 0x3A2 is excluded so that nothing folds onto 0x3C2, which itself folds to 0x3C3.
  if (InRange(c, 0x391, 0x3AB) && c != 0x3A2) return c + 0x20;
  if (c == 0x3C2) return 0x3C3;  // final sigma compares as sigma
  if (c == 0x386) return 0x3AC;
  // 0x388..0x38A go to 0x3AD..0x3AF, and 0x38E and 0x38F go to 0x3CD and 0x3CE.
  if (InRange(c, 0x388, 0x38A)) return c + 0x25;
  if (c == 0x38C) return 0x3CC;
  if (InRange(c, 0x38E, 0x38F)) return c + 0x3F;
  if (InRange(c, 0x3D8, 0x3EF)) return FoldAlternating(c, 0x3D8, 0x3EF);
  return c;
}

char32_t FoldCyrillicArmenian(char32_t c) {
  // 0x400..0x40F go to 0x450..0x45F, 0x410..0x42F move up 0x20, and 0x531..0x556 move up 0x30.
  if (InRange(c, 0x400, 0x40F)) return c + 0x50;
  if (InRange(c, 0x410, 0x42F)) return c + 0x20;
  if (InRange(c, 0x460, 0x481)) return FoldAlternating(c, 0x460, 0x481);
  if (InRange(c, 0x48A, 0x4BF)) return FoldAlternating(c, 0x48A, 0x4BF);
  // 0x4C0 pairs with 0x4CF, outside the alternating run 0x4C1..0x4CE that follows.
  if (c == 0x4C0) return 0x4CF;
  if (InRange(c, 0x4C1, 0x4CE)) return FoldAlternating(c, 0x4C1, 0x4CE);
  if (InRange(c, 0x4D0, 0x52F)) return FoldAlternating(c, 0x4D0, 0x52F);
  if (InRange(c, 0x531, 0x556)) return c + 0x30;
  return c;
}

char32_t FoldOther(char32_t c) {
  if (InRange(c, 0x10A0, 0x10C5)) return c - 0x10A0 + 0x2D00;  // Georgian
  if (InRange(c, 0x2160, 0x216F)) return c + 0x10;             // Roman numerals
  if (InRange(c, 0x24B6, 0x24CF)) return c + 0x1A;             // circled letters
  if (InRange(c, 0x2C00, 0x2C2F)) return c + 0x30;             // Glagolitic
  if (InRange(c, 0xFF21, 0xFF3A)) return c + 0x20;             // full-width Latin
  if (InRange(c, 0x10400, 0x10427)) return c + 0x28;           // Deseret
  return c;
}

bool IsAscii(std::string_view text) {
  size_t i = 0;
  // Eight bytes at a time: the word has a high bit set wherever a byte is 0x80 or above. memcpy
  // reads without alignment demands, and byte order does not matter because every byte is tested
  // alike.
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    if (word & 0x8080808080808080u) return false;
  }
  // The remaining size % 8 bytes, one by one.
  for (; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
  }
  return true;
}

}  // namespace

char32_t DecodeUtf8(std::string_view text, size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  const size_t length = SequenceLength(lead);
  if (length == 1) {
    ++pos;
    return lead;
  }
  // A sequence cut off by the end of the text, such as a lone 0xE2 as the last byte, counts as one
  // invalid byte.
  if (length == 0 || length > text.size() - pos) return InvalidByte(text, pos);
  // Keeps the payload bits of the lead (0x1F for two-byte leads, 0x0F for three, 0x07 for four);
  // 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 0xE9.
  char32_t c = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(text[pos + i]);
    // Only the lead is consumed, so the offending byte is decoded again on the next call.
    if (!IsContinuation(b)) return InvalidByte(text, pos);
    c = (c << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values above the Unicode range are not characters.
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // E0 80 80 decodes to 0, below 0x800, and ED A0 80 decodes to 0xD800, a surrogate; each yields
  // one invalid byte.
  if (c < kSmallest[length] || c > 0x10FFFF || InRange(c, 0xD800, 0xDFFF)) {
    return InvalidByte(text, pos);
  }
  pos += length;
  return c;
}

char32_t FoldCase(char32_t c) {
  // Anything outside the listed blocks goes to FoldOther, which returns unknown code points and
  // invalid-byte values unchanged.
  if (c < 0x80) return (c >= U'A' && c <= U'Z') ? c + 0x20 : c;
  if (c < 0x250 || InRange(c, 0x1E00, 0x1EFF)) return FoldLatin(c);
  if (InRange(c, 0x370, 0x3FF)) return FoldGreek(c);
  if (InRange(c, 0x400, 0x58F)) return FoldCyrillicArmenian(c);
  return FoldOther(c);
}

void AppendUtf8(std::string& out, char32_t c) {
  // The lead byte marks the length in its high bits and each continuation byte carries six bits;
  // 0xE9 becomes 0xC3 0xA9.
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string FoldCaseUtf8(std::string_view text) {
  std::string out;
  // Folding can change a character's byte length (0x130 folds to the one-byte 'i'), so the
  // reservation is only an estimate.
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t start = pos;
    const char32_t c = DecodeUtf8(text, pos);
    // Invalid bytes are copied raw because their values lie above the range AppendUtf8 encodes.
    if (c >= kInvalidByteBase) {
      out += text[start];
      continue;
    }
    AppendUtf8(out, FoldCase(c));
  }
  return out;
}

size_t Utf8Length(std::string_view text) {
  size_t count = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    // Each call advances pos by at least one byte, so the loop ends; "é" counts as 1 and so does a
    // lone 0xFF.
    DecodeUtf8(text, pos);
    ++count;
  }
  return count;
}

TMask::TMask(std::string_view mask) : text_(mask) {
  size_t pos = 0;
  // '*', '?' and '[' are tested as single bytes because ASCII bytes never occur inside a
  // multi-byte sequence; every other character, a lone ']' included, becomes a literal.
  while (pos < mask.size()) {
    const char ch = mask[pos];
    if (ch == '*') {
      ++pos;
      // A run of stars means the same as one; keeping one keeps matching linear.
      if (tokens_.empty() || tokens_.back().Kind != TKind::AnyRun) tokens_.push_back({TKind::AnyRun});
    } else if (ch == '?') {
      ++pos;
      tokens_.push_back({TKind::AnyChar});
    } else if (ch == '[') {
      pos = ParseSet(mask, pos + 1);
    } else {
      TToken token{TKind::Literal};
      // Folding now means matching only has to compare this with the name character's folded form.
      token.Char = FoldCase(DecodeUtf8(mask, pos));
      tokens_.push_back(token);
    }
  }
}

// Reads a set from just after its "[" up to and including its "]"; returns the position after it.
size_t TMask::ParseSet(std::string_view mask, size_t pos) {
  TToken token{TKind::Set};
  // The token records where its run of ranges starts in the shared ranges_ vector and how long
  // that run is.
  token.FirstRange = ranges_.size();
  // '!' negates only right after '['; anywhere later it is an ordinary member.
  if (pos < mask.size() && mask[pos] == '!') {
    token.Negated = true;
    ++pos;
  }
  while (pos < mask.size() && mask[pos] != ']') {
    // '[' inside a set is a member; only ']' ends the set.
    const char32_t low = DecodeUtf8(mask, pos);
    char32_t high = low;
    // A "-" right before the closing "]" is an ordinary member of the set.
    if (pos + 1 < mask.size() && mask[pos] == '-' && mask[pos + 1] != ']') {
      ++pos;
      high = DecodeUtf8(mask, pos);
    }
    if (high < low) throw EMaskError("reversed range in mask \"" + text_ + "\"");
    const char32_t foldedLow = FoldCase(low);
    const char32_t foldedHigh = FoldCase(high);
    ranges_.push_back({low, high, foldedLow, foldedHigh});
  }
  if (pos >= mask.size()) throw EMaskError("unclosed \"[\" in mask \"" + text_ + "\"");
  token.RangeCount = ranges_.size() - token.FirstRange;
  // "[]" and "[!]" arrive here with no ranges and throw.
  if (token.RangeCount == 0) throw EMaskError("empty set in mask \"" + text_ + "\"");
  tokens_.push_back(token);
  return pos + 1;
}

bool TMask::SetMatches(const TToken& token, char32_t c, char32_t folded) const {
  for (size_t i = 0; i < token.RangeCount; ++i) {
    const TRange& range = ranges_[token.FirstRange + i];
    if (c >= range.Low && c <= range.High) return true;
    // Reversed folded bounds are skipped: in "[Z-a]" they fold to 'z' and 'a', so only the raw
    // range 0x5A..0x61 counts. In "[A-Z]", 'q' passes through the folded bounds 'a'..'z'.
    if (range.FoldedLow <= range.FoldedHigh && folded >= range.FoldedLow && folded <= range.FoldedHigh) {
      return true;
    }
  }
  return false;
}

bool TMask::TokenMatches(const TToken& token, char32_t c, char32_t folded) const {
  switch (token.Kind) {
    case TKind::AnyChar:
      return true;
    case TKind::Literal:
      return folded == token.Char;
    case TKind::Set:
      // Negated flips the result: for "[!a-c]", 'b' gives true != true, which is false.
      return SetMatches(token, c, folded) != token.Negated;
    // Stars are handled in MatchesName and never reach this switch.
    case TKind::AnyRun:
      break;
  }
  return false;
}

// Greedy matching that, on a mismatch, lets the last "*" take one more character.
// Each "*" only ever resumes from the latest one, so the cost stays name length times mask length.
bool TMask::Matches(std::string_view name) const {
  // Most names are plain ASCII; they need no decoding and no table of foldings.
  return IsAscii(name) ? MatchesName<true>(name) : MatchesName<false>(name);
}

template <bool kAsciiName>
bool TMask::MatchesName(std::string_view name) const {
  // t indexes tokens_ and pos is a byte offset into name; starToken equal to tokens_.size() means
  // no '*' yet, otherwise it and starPos hold the latest '*' and where it began absorbing.
  size_t t = 0;
  size_t pos = 0;
  size_t starToken = tokens_.size();
  size_t starPos = 0;
  while (pos < name.size()) {
    // A '*' first takes nothing; its place is remembered and matching goes on with the token after
    // it.
    if (t < tokens_.size() && tokens_[t].Kind == TKind::AnyRun) {
      starToken = t++;
      starPos = pos;
      continue;
    }
    // Both a mismatch and name left over after the last token fall through to the retry below.
    if (t < tokens_.size()) {
      size_t next = pos;
      char32_t c;
      char32_t folded;
      if constexpr (kAsciiName) {
        c = static_cast<unsigned char>(name[next++]);
        folded = (c >= U'A' && c <= U'Z') ? c + 0x20 : c;
      } else {
        c = DecodeUtf8(name, next);
        folded = FoldCase(c);
      }
      if (TokenMatches(tokens_[t], c, folded)) {
        ++t;
        pos = next;
        continue;
      }
    }
    // With no earlier '*' there is nothing to retry: mask "a" against "ab" fails here once 'a' is
    // consumed.
    if (starToken == tokens_.size()) return false;
    if constexpr (kAsciiName) {
      ++starPos;
    } else {
      // The star takes one more whole character, so a retry never starts inside a UTF-8 sequence.
      // For "*.txt" on "a.txt", '.' fails on 'a', the star takes 'a', and matching resumes at pos
      // 1.
      DecodeUtf8(name, starPos);
    }
    pos = starPos;
    t = starToken + 1;
  }
  while (t < tokens_.size() && tokens_[t].Kind == TKind::AnyRun) ++t;
  // Trailing stars were skipped above, so any token still left, as with mask "abc?" on "abc",
  // means no match.
  return t == tokens_.size();
}

bool IsValidMask(std::string_view mask) {
  try {
    // The compiled mask is discarded; only whether construction throws matters.
    TMask compiled(mask);
    return true;
  } catch (const EMaskError&) {
    return false;
  }
}

}  // namespace tw
