#pragma once
// Helpers shared by the source files of TForm1 only; nothing outside src/ui/form1*.cpp
// includes this header.
#include <sys/stat.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/mask.h"
#include "ui/controls.h"

namespace tw::form1_internal {

inline bool IsExistingFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

inline bool IsExistingFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// The extension of the file part, lower-cased, with its dot; empty when there is none.
inline std::string LowerExtension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return FoldCaseUtf8(std::string_view(path).substr(dot));
}

inline void SetEnabled(std::initializer_list<TControl*> controls, bool enabled) {
  for (TControl* control : controls) control->Enabled = enabled;
}

}  // namespace tw::form1_internal
