#pragma once
// The last line of defence: an exception that nothing caught (in any thread) and a fatal
// signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) end in the exception report, written to
// standard error and to a file, and the program ends with exit status 1.
#include <exception>
#include <string>

#include "messages/exception_report.h"

namespace tw {

// $XDG_STATE_HOME/twinsift-pro/ (default ~/.local/state/twinsift-pro/), ending in "/".
std::string DefaultCrashReportFolder();

// Installs the terminate handler and the signal handlers, with an alternate signal stack
// for the calling thread, and prepares the stack reader. Reports go to folder (created
// when a report is written). Call once on the main thread before other threads start.
void InstallCrashHandlers(const std::string& folder);

// Writes the report to standard error and to a new file in the folder given at
// installation; returns the file's path, empty when it could not be written.
std::string WriteCrashReport(const TExceptionReport& report);

// The report of an exception that reached the top of the main thread: written as above.
// Returns the exit status (1).
int ReportFatalException(const std::exception_ptr& exception);

}  // namespace tw
