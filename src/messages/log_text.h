#pragma once
// The texts a log line or a failure message is made of, with neither a box nor the log
// behind them: the scan log builds its own failure lines from these without raising
// messages, and the message functions build theirs from the same pieces.
#include <cstdint>
#include <string>
#include <string_view>

#include "messages/report.h"

namespace tw {

// Class sign, space, current time of day, space, text on one line.
std::string BuildLogLine(uint32_t style, std::string_view text);

// Tables of the icon class (bits 4-7 of a style).
int IconClassOfStyle(uint32_t style);
const std::string& IconClassCaption(int iconClass);  // entry 0 for an unknown class
char IconClassSign(int iconClass);                   // ' ' for an unknown class

// The message a file the user named could not be written with: a name that cannot take a
// file at all (ERROR_BAD_FILE_TYPE, a symbolic link loop) has a message of its own; any
// other failure is key, with the name and the code.
int WriteFailureKey(int key, uint32_t code);
TNotice WriteFailureNotice(int key, const std::string& path, uint32_t code);
// Its text and style.
std::string WriteFailureText(int key, const std::string& path, uint32_t code, uint32_t* style = nullptr);

}  // namespace tw
