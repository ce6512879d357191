#pragma once
// How a window's command line starts: a result list named first is opened, then the whole
// line runs as a script.
#include <string>
#include <vector>

namespace tw {

class TTwScriptHost;
class TTwScrParent;

struct TStartupResult {
  bool ImportFailed = false;  // a result file given first could not be loaded
  bool ParseFailed = false;
  int ScriptResult = 1;       // the root's Execute result after a good parse
};

// The window's first showing: a result file named by the first argument (not a switch,
// an existing file ending in ".twr") is imported first; then the whole command line is
// parsed into one command line queued in root and run.
TStartupResult StartScript(TTwScrParent& root, TTwScriptHost& host, const std::string& commandLine,
                           const std::vector<std::string>& arguments);

}  // namespace tw
