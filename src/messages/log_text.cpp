/*
 * Turns a message style and text into a log line, and a write failure into the message key, notice
 * or text to show for it. BuildLogLine reads the icon class from the style to pick the line's
 * sign. The write-failure functions all start from WriteFailureKey, and the catalogue entry for
 * the chosen key gives the text and style.
 */
#include "messages/log_text.h"

#include <cerrno>
#include <cstddef>

#include "messages/message_catalogue.h"
#include "platform/delphi_format.h"
#include "platform/locale_info.h"
#include "platform/win_error.h"

namespace tw {

namespace {

// One line per entry, whatever line breaks a text (or a file name in it) holds.
std::string JoinLines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // A CR LF pair counts as one break, so "a\r\nb" gives "a b" rather than two spaces.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    out += (c == '\r' || c == '\n') ? ' ' : c;
  }
  return out;
}

}  // namespace

std::string BuildLogLine(uint32_t style, std::string_view text) {
  std::string line(1, IconClassSign(IconClassOfStyle(style)));
  line += ' ';
  line += CurrentLongTime();
  line += ' ';
  line += JoinLines(text);
  return line;
}

// For style 0x30 the class is 3: sign '!' and caption strWarning.
int IconClassOfStyle(uint32_t style) { return static_cast<int>((style >> 4) & 0xF); }

const std::string& IconClassCaption(int iconClass) {
  static constexpr int kCaptions[] = {strError, strConfirmation, strWarning, strInformation};
  if (iconClass < 1 || iconClass > 4) return Str(0);
  return Str(kCaptions[iconClass - 1]);
}

char IconClassSign(int iconClass) {
  static constexpr char kSigns[] = {'X', '?', '!', 'i'};
  if (iconClass < 1 || iconClass > 4) return ' ';
  return kSigns[iconClass - 1];
}

int WriteFailureKey(int key, uint32_t code) {
  if (code == ERROR_BAD_FILE_TYPE) return msgNotAFileTarget;
  if (code == WinErrorFromErrno(ELOOP)) return msgLinkLoop;
  return key;
}

TNotice WriteFailureNotice(int key, const std::string& path, uint32_t code) {
  const int shown = WriteFailureKey(key, code);
  // A replaced key's message takes the name alone, so the code is not passed.
  if (shown == key) return TNotice(key, {path, static_cast<int64_t>(code)});
  return TNotice(shown, {path});
}

std::string WriteFailureText(int key, const std::string& path, uint32_t code, uint32_t* style) {
  const int shown = WriteFailureKey(key, code);
  const TMsg& msg = TTwCatalogue::Instance().Msg(shown);
  if (style != nullptr) *style = msg.Style;
  std::string text;
  const TFormatArg args[] = {path, static_cast<int64_t>(code)};
  const std::span<const TFormatArg> used =
      shown == key ? std::span<const TFormatArg>(args) : std::span<const TFormatArg>(args, 1);
  // When the text does not format with these arguments, it is shown unformatted.
  if (!TryFormat(msg.Text, used, text)) text = msg.Text;
  return text;
}

}  // namespace tw
