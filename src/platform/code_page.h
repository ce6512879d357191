#pragma once
// Text inside the program is UTF-8; text from elsewhere may be in a legacy code page.
#include <string>
#include <string_view>

namespace tw {

inline constexpr unsigned kLegacyCodePage = 936;
inline constexpr unsigned kUtf8CodePage = 65001;

// Strict: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);
// False for an unknown code page or text that is not valid in it; out is then untouched.
[[nodiscard]] bool ConvertToUtf8(std::string_view text, unsigned codePage, std::string& out);
// False for an unknown code page, invalid UTF-8 or a character the code page lacks.
[[nodiscard]] bool ConvertFromUtf8(std::string_view text, unsigned codePage, std::string& out);
// Valid UTF-8 is kept; anything else is read in the legacy code page, bytes that are not
// valid there becoming U+FFFD. The result is always valid UTF-8.
std::string TextFromOutside(std::string_view text);

}  // namespace tw
