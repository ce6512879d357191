#pragma once
// A language file: "key=value" lines holding every catalogue text under its key, the
// window's captions and three header keys (language, ID, build).
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tw {

inline constexpr int kLanguageBuild = 104;
// A complete file is some 60 KB; anything far beyond is not a language file.
inline constexpr size_t kMaxLangFileSize = 4u << 20;
// No catalogue text comes near this; a longer line means the file is not what it claims.
inline constexpr size_t kMaxLangLineLength = 64u << 10;

enum class TLanguageFileStatus {
  Ok,
  IoError,     // could not be read; the error code says why
  TooLarge,    // over kMaxLangFileSize
  NotText,     // binary bytes, no "key=value" line at all, a huge line, or text no code page reads
  NoHeader,    // "language" empty or missing, "ID" not a whole number above 0, or no "build"
};

class TLanguageFile {
 public:
  // Reads the file whole. A file that is not valid UTF-8 is read in the legacy code page
  // of the language its "ID" names. On any status but Ok the object stays empty.
  TLanguageFileStatus Read(const std::string& path, int64_t& errorCode);
  TLanguageFileStatus Parse(std::string_view bytes);

  // The value of the first line whose text before its first "=" equals key, letter case
  // ignored; the value is not trimmed. Empty when the file has no such line.
  const std::string& Value(std::string_view key) const;
  bool Has(std::string_view key) const;
  // Value with every two-character "\n" turned into CR LF.
  std::string Text(std::string_view key) const;

  const std::string& Language() const { return Value("language"); }
  int32_t Id() const { return id_; }
  // The "build" value read as a number; 0 when it is not one.
  int Build() const { return build_; }
  bool Empty() const { return values_.empty(); }

 private:
  std::unordered_map<std::string, std::string> values_;  // lower-case key -> value
  int32_t id_ = 0;
  int build_ = 0;
};

// "\n" (backslash, n) becomes CR LF.
std::string ExpandLineBreaks(std::string_view value);
// The legacy code page of a language identifier (936 for Simplified Chinese, 1252 for
// Western languages, ...), judged by its primary language.
unsigned LegacyCodePageOfLanguage(int32_t languageId);
// A decimal whole number with nothing else around it; false otherwise.
bool ParseWholeNumber(std::string_view text, int64_t& value);

}  // namespace tw
