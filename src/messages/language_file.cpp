/*
 * Reads and parses language files of key=value lines into a map keyed by lower-case key. Read
 * checks the size before loading the bytes and hands them to Parse. Parse rejects binary or
 * oversize input, drops a UTF-8 byte order mark, and converts non-UTF-8 text from the legacy code
 * page named by the raw ID line. It then keeps the first value of each key and checks the header
 * keys. The map is cleared first and filled only when those checks pass; the lookups lower-case
 * the key the same way the parser did.
 */
#include "messages/language_file.h"

#include <algorithm>
#include <charconv>

#include "platform/code_page.h"
#include "platform/file_io.h"

namespace tw {

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    // Only ASCII letters change; bytes of multi-byte characters stay as they are, so keys match
    // case-insensitively only in their ASCII part.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// NUL and the other C0 controls do not occur in a text file (tab, CR, LF and the old
// end-of-file mark aside); one is enough to call the file binary.
bool LooksBinary(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 && b != '\t' && b != '\r' && b != '\n' && b != 0x1A;
  });
}

bool HasHugeLine(std::string_view bytes) {
  size_t start = 0;
  // The condition is "<=", so text after the last line break is measured too; a file ending in a
  // line break checks one final empty line. A CR before the LF counts towards the length.
  while (start <= bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    if (end - start > kMaxLangLineLength) return true;
    start = end + 1;
  }
  return false;
}

// The raw bytes of the first "ID=" line, read before the text's code page is known:
// header keys and digits are ASCII in every code page a language file may use.
int32_t RawId(std::string_view bytes) {
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    // Lines may end in CR LF or in LF alone.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t eq = line.find('=');
    // Only the first line whose key is "id", in any letter case, counts; if its value is no valid
    // number, the result is 0.
    if (eq != std::string_view::npos && Lower(line.substr(0, eq)) == "id") {
      int64_t id = 0;
      // Non-numeric or out-of-range IDs give 0, which LegacyCodePageOfLanguage maps to
      // kLegacyCodePage.
      return ParseWholeNumber(line.substr(eq + 1), id) && id > 0 && id <= 0xFFFF ? static_cast<int32_t>(id) : 0;
    }
    start = end + 1;
  }
  return 0;
}

}  // namespace

bool ParseWholeNumber(std::string_view text, int64_t& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.remove_suffix(1);
  if (text.empty()) return false;
  // from_chars accepts a leading minus but no plus, so "+42" fails while " 42 " gives 42; an
  // overflowing number gives an error and fails.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Requiring the parse to reach the end rejects "42x", where from_chars would stop after the
  // digits.
  return error == std::errc() && end == text.data() + text.size();
}

std::string ExpandLineBreaks(std::string_view value) {
  std::string text;
  text.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    // A backslash not followed by n, or at the very end, is copied as it is; a doubled backslash
    // before n still gives one backslash followed by CR LF.
    if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == 'n') {
      text += "\r\n";
      ++i;
    } else {
      text += value[i];
    }
  }
  return text;
}

unsigned LegacyCodePageOfLanguage(int32_t languageId) {
  switch (languageId) {
    // Traditional-script Chinese identifiers are matched whole first, because their primary
    // language 0x04 would otherwise give 936.
    case 1028: case 3076: case 5124: return 950;  // Chinese in traditional script
    default: break;
  }
  // The low ten bits are the primary language, so 2052 (0x804) gives 0x04 and 936, while 1033
  // (0x409) gives 0x09 and the default 1252.
  switch (languageId & 0x3FF) {
    case 0x04: return 936;   // Chinese
    case 0x11: return 932;   // Japanese
    case 0x12: return 949;   // Korean
    case 0x1E: return 874;   // Thai
    case 0x2A: return 1258;  // Vietnamese
    case 0x05: case 0x0E: case 0x15: case 0x18: case 0x1A: case 0x1B: case 0x1C: case 0x24:
      return 1250;           // Central European
    case 0x02: case 0x19: case 0x22: case 0x23: case 0x2F: return 1251;  // Cyrillic
    case 0x08: return 1253;  // Greek
    case 0x1F: return 1254;  // Turkish
    case 0x0D: return 1255;  // Hebrew
    case 0x01: case 0x20: case 0x29: return 1256;  // Arabic script
    case 0x25: case 0x26: case 0x27: return 1257;  // Baltic
    // Identifier 0, which RawId gives when no usable ID line exists, falls back to
    // kLegacyCodePage.
    case 0: return kLegacyCodePage;
    default: return 1252;    // Western European
  }
}

TLanguageFileStatus TLanguageFile::Read(const std::string& path, int64_t& errorCode) {
  values_.clear();
  errorCode = 0;
  TFileHandle file;
  uint64_t size = 0;
  // Each failing step passes its platform error code out through errorCode and returns IoError.
  if (const uint32_t error = OpenForRead(path, file); error != 0) {
    errorCode = error;
    return TLanguageFileStatus::IoError;
  }
  if (const uint32_t error = FileSize(file, size); error != 0) {
    errorCode = error;
    return TLanguageFileStatus::IoError;
  }
  // Judged before reading, so a huge file is never pulled into memory.
  if (size > kMaxLangFileSize) return TLanguageFileStatus::TooLarge;
  std::string bytes(static_cast<size_t>(size), '\0');
  size_t got = 0;
  if (const uint32_t error = ReadAt(file, bytes.data(), bytes.size(), 0, got); error != 0) {
    errorCode = error;
    return TLanguageFileStatus::IoError;
  }
  // If fewer bytes were read than the size said, the unread zero bytes are dropped; LooksBinary
  // would otherwise take them for binary.
  bytes.resize(got);
  return Parse(bytes);
}

TLanguageFileStatus TLanguageFile::Parse(std::string_view bytes) {
  values_.clear();
  id_ = 0;
  build_ = 0;
  // Checked again so that Parse, called directly, keeps the same limit as Read.
  if (bytes.size() > kMaxLangFileSize) return TLanguageFileStatus::TooLarge;
  if (LooksBinary(bytes) || HasHugeLine(bytes)) return TLanguageFileStatus::NotText;
  // The byte order mark is removed after the binary check and before the UTF-8 test, so a marked
  // UTF-8 file reads as UTF-8.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  std::string text;
  if (IsValidUtf8(bytes)) {
    text.assign(bytes);
  } else if (!ConvertToUtf8(bytes, LegacyCodePageOfLanguage(RawId(bytes)), text)) {
    return TLanguageFileStatus::NotText;
  }

  std::unordered_map<std::string, std::string> values;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    // start moves past the LF before the line is trimmed, so a last line without a break ends the
    // loop.
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t eq = line.find('=');
    // Lines without "=" are skipped; a line "=x" stores "x" under the empty key.
    if (eq == std::string_view::npos) continue;
    // The first line of a key wins.
    values.try_emplace(Lower(line.substr(0, eq)), line.substr(eq + 1));
  }
  // values_ stays cleared here and on every later failure, so Empty() is true after any status but
  // Ok.
  if (values.empty()) return TLanguageFileStatus::NotText;

  auto find = [&](const char* key) { return values.find(key); };
  const auto language = find("language");
  const auto id = find("id");
  const auto build = find("build");
  int64_t idValue = 0;
  // A language value of only spaces counts as given; build only has to be present at this point.
  if (language == values.end() || language->second.empty() || id == values.end() ||
      !ParseWholeNumber(id->second, idValue) || idValue <= 0 || idValue > 0xFFFF ||
      build == values.end()) {
    return TLanguageFileStatus::NoHeader;
  }
  int64_t buildValue = 0;
  // A build that is not a number from 0 to 0x7FFFFFFF becomes 0 rather than refusing the file, so
  // it never equals kLanguageBuild.
  if (!ParseWholeNumber(build->second, buildValue) || buildValue < 0 || buildValue > 0x7FFFFFFF) buildValue = 0;
  values_ = std::move(values);
  id_ = static_cast<int32_t>(idValue);
  build_ = static_cast<int>(buildValue);
  return TLanguageFileStatus::Ok;
}

const std::string& TLanguageFile::Value(std::string_view key) const {
  // A static empty string lets a missing key return a reference that outlives the call.
  static const std::string kEmpty;
  const auto it = values_.find(Lower(key));
  return it == values_.end() ? kEmpty : it->second;
}

// Has tells a key given with an empty value apart from a missing one, which Value cannot.
bool TLanguageFile::Has(std::string_view key) const { return values_.contains(Lower(key)); }

std::string TLanguageFile::Text(std::string_view key) const { return ExpandLineBreaks(Value(key)); }

}  // namespace tw
