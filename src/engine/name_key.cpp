#include "engine/name_key.h"

#include <algorithm>
#include <cstring>

#include "platform/mask.h"

namespace tw {

namespace {

// Byte position after n more characters from pos, or the end of the text.
size_t SkipChars(std::string_view text, size_t pos, size_t n) {
  while (n > 0 && pos < text.size()) {
    DecodeUtf8(text, pos);
    --n;
  }
  return pos;
}

size_t CountFrom(int32_t n) { return n > 0 ? static_cast<size_t>(n) : 0; }

// The occurrence character is one byte: below 0x80 it is that ASCII character, above it can
// only stand for a stray byte that is not part of any UTF-8 sequence. Matching decoded
// characters keeps a multi-byte character from being split at one of its bytes.
char32_t OccurrenceChar(uint8_t c) { return c < 0x80 ? char32_t{c} : kInvalidByteBase + c; }

struct TOccurrences {
  size_t FirstAt = std::string_view::npos;
  size_t FirstEnd = 0;
  size_t LastAt = std::string_view::npos;
  size_t LastEnd = 0;
};

TOccurrences FindOccurrences(std::string_view name, uint8_t c) {
  const char32_t wanted = OccurrenceChar(c);
  TOccurrences found;
  size_t pos = 0;
  while (pos < name.size()) {
    const size_t at = pos;
    if (DecodeUtf8(name, pos) != wanted) continue;
    if (found.FirstAt == std::string_view::npos) {
      found.FirstAt = at;
      found.FirstEnd = pos;
    }
    found.LastAt = at;
    found.LastEnd = pos;
  }
  return found;
}

std::string_view KeyPart(std::string_view name, const TNameWork& criterion) {
  switch (criterion.Mode) {
    case nmCharsNToN: {
      // Position 1 is the first character; a stored position below it counts as 1.
      const size_t n1 = std::max<size_t>(CountFrom(criterion.N1), 1);
      const size_t n2 = CountFrom(criterion.N2);
      const size_t begin = SkipChars(name, 0, n1 - 1);
      const size_t count = n2 >= n1 ? n2 - n1 + 1 : 0;
      return name.substr(begin, SkipChars(name, begin, count) - begin);
    }
    case nmFirstChars:
      return name.substr(0, SkipChars(name, 0, CountFrom(criterion.N1)));
    case nmLastChars: {
      const size_t length = Utf8Length(name);
      const size_t keep = CountFrom(criterion.N1);
      return keep >= length ? name : name.substr(SkipChars(name, 0, length - keep));
    }
    case nmBeforeFirst:
    case nmAfterFirst:
    case nmBeforeLast:
    case nmAfterLast: {
      const TOccurrences found = FindOccurrences(name, criterion.C);
      if (found.FirstAt == std::string_view::npos) return name;
      if (criterion.Mode == nmBeforeFirst) return name.substr(0, found.FirstAt);
      if (criterion.Mode == nmAfterFirst) return name.substr(found.FirstEnd);
      if (criterion.Mode == nmBeforeLast) return name.substr(0, found.LastAt);
      return name.substr(found.LastEnd);
    }
    default:
      return name;
  }
}

}  // namespace

std::string MakeNameKey(std::string_view name, const TNameWork& criterion) {
  const std::string_view part = KeyPart(name, criterion);
  if (criterion.IgnoreCase) return FoldCaseUtf8(part);
  return std::string(part);
}

bool NameIsItsOwnKey(const TNameWork& criterion) {
  return criterion.Mode == nmComplete && !criterion.IgnoreCase;
}

std::string_view EnsureNameKey(TFileInfos& record, const TNameWork& criterion) {
  if (NameIsItsOwnKey(criterion)) return record.Name;
  if (!record.NameKey) {
    const std::string key = MakeNameKey(record.Name, criterion);
    auto stored = std::make_unique<char[]>(key.size() + 1);
    std::memcpy(stored.get(), key.data(), key.size());
    stored[key.size()] = '\0';
    record.NameKey = std::move(stored);
  }
  return std::string_view(record.NameKey.get());
}

}  // namespace tw
