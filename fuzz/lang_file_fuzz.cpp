// Feeds arbitrary bytes to the language-file reader and the command line's language
// switch. A file that is accepted must have a usable header and only valid UTF-8 values.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "messages/language_file.h"
#include "messages/languages.h"
#include "platform/code_page.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  tw::TLanguageFile file;
  if (file.Parse(bytes) == tw::TLanguageFileStatus::Ok) {
    if (file.Id() <= 0 || file.Id() > 0xFFFF || file.Language().empty()) __builtin_trap();
    for (const char* key : {"language", "ID", "build", "strError", "askDeleteFiles"}) {
      if (!tw::IsValidUtf8(file.Value(key)) || !tw::IsValidUtf8(file.Text(key))) __builtin_trap();
    }
  }
  static const std::vector<tw::TLangFile> entries{{0, "", "chinese [zh]"}, {1033, "en.twl", "english [en]"}};
  const int32_t id = tw::LangFromCommandLine(bytes, entries);
  if (id != -1 && id != 0 && id != 1033) __builtin_trap();
  return 0;
}
