/*
 * Default command setters: a command overriding none accepts no option, switch or quoted string.
 */
#include "script/tw_scr_object.h"

namespace tw {

void TTwScrCommand::SetVariant(std::string_view, size_t) {}
bool TTwScrCommand::SetOption(std::string_view) { return false; }
bool TTwScrCommand::SetSwitch(bool) { return false; }
bool TTwScrCommand::SetString(std::string_view) { return false; }

}  // namespace tw
