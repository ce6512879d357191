#pragma once
// The help: HTML pages installed with the program in help/<language code>/ of the data
// folder, one topic for each help context of the window and its dialogs.
#include <string>
#include <string_view>

namespace tw {

struct THelpTopic {
  int Context = 0;
  const char* Page = "index.html";
  const char* Anchor = "";  // empty: the top of the page
};

// The topic of a help context; 0 and unknown contexts give the table of contents.
THelpTopic HelpTopic(int context);

// The help folder for a language code ("en", "zh"), ending in "/": the language's own pages,
// else the English ones, else the Chinese ones; empty when no help is installed.
std::string HelpFolder(const std::string& dataFolder, std::string_view languageCode);

// The address a browser opens for a context ("file:///.../compare.html#size"); empty when no
// help is installed.
std::string HelpTopicAddress(const std::string& dataFolder, std::string_view languageCode, int context);

}  // namespace tw
