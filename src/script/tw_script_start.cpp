/*
 * Imports a result file given as the first argument, then parses the whole command line into one
 * item queued on the root and runs it there. After a failed parse nothing runs, unless the line's
 * on-error list already waits for a scan.
 */
#include "script/tw_script_start.h"

#include <sys/stat.h>

#include <memory>
#include <utility>

#include "results/result_file.h"
#include "script/tw_scr_parent.h"
#include "script/tw_script_host.h"

namespace tw {

namespace {

// Only an existing regular file that is not a switch and has the result-file extension counts.
bool IsResultFileArgument(const std::string& argument) {
  if (argument.empty() || argument.front() == '-') return false;
  struct stat st {};
  if (::stat(argument.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return HasResultFileExtension(argument);
}

}  // namespace

TStartupResult StartScript(TTwScrParent& root, TTwScriptHost& host, const std::string& commandLine,
                           const std::vector<std::string>& arguments) {
  TStartupResult result;
  if (!arguments.empty() && IsResultFileArgument(arguments.front())) {
    // A failed import is only reported; the command line is still parsed and run.
    result.ImportFailed = !ImportResults(host.Results(), arguments.front());
  }
  auto line = std::make_unique<TTwCommandLine>(&host);
  if (!line->ParseCommandLine(commandLine)) {
    result.ParseFailed = true;
    result.ScriptResult = srFailed;
    // An on-error command started a scan: the root waits for it and runs the rest.
    if (line->WaitingOnError()) {
      root.Append(std::move(line));
      root.HoldWaiting();
    }
    return result;
  }
  root.Append(std::move(line));
  result.ScriptResult = root.Execute();
  return result;
}

}  // namespace tw
