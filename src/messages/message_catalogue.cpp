/*
 * Keeps the working copy of the built-in string and message tables in one instance, filled from
 * them when first used and reset to them on demand. Lookups send bad indexes to entry 0 or an
 * empty descriptor, and the setters only swap texts.
 */
#include "messages/message_catalogue.h"

namespace tw {

namespace {

bool IsStringIndex(int index) { return index >= 0 && index < kStringCount; }
bool IsMessageIndex(int index) { return index >= 0 && index < kMessageCount; }

// Handed out for a message number outside the table; never written.
const TMsg& NoMessage() {
  static const TMsg none;
  return none;
}

}  // namespace

TTwCatalogue& TTwCatalogue::Instance() {
  // A function-local static is built on the first call, and C++ makes that initialisation happen
  // once even across threads.
  static TTwCatalogue catalogue;
  return catalogue;
}

TTwCatalogue::TTwCatalogue() { ResetToBuiltIn(); }

const std::string& TTwCatalogue::Str(int index) const {
  // Both -1 and 237 (kStringCount) give entry 0.
  return strings_[IsStringIndex(index) ? index : 0];
}

const TMsg& TTwCatalogue::Msg(int index) const {
  return IsMessageIndex(index) ? messages_[index] : NoMessage();
}

std::string_view TTwCatalogue::StringKeyName(int index) const {
  return IsStringIndex(index) ? kBuiltInStrings[index].Name : std::string_view();
}

std::string_view TTwCatalogue::MessageKeyName(int index) const {
  return IsMessageIndex(index) ? kBuiltInMessages[index].Name : std::string_view();
}

void TTwCatalogue::SetStringText(int index, std::string text) {
  // Entry 0 is what unlabelled answers and icon class 0 resolve to; it stays empty.
  if (index <= 0 || index >= kStringCount) return;
  strings_[index] = std::move(text);
}

void TTwCatalogue::SetMessageText(int index, std::string text) {
  if (!IsMessageIndex(index)) return;
  messages_[index].Text = std::move(text);
}

void TTwCatalogue::ResetToBuiltIn() {
  for (int i = 0; i < kStringCount; ++i) strings_[i] = kBuiltInStrings[i].Text;
  for (int i = 0; i < kMessageCount; ++i) {
    const TBuiltInMsg& row = kBuiltInMessages[i];
    // Style, icon and modes are copied only here; SetMessageText changes nothing but Text.
    messages_[i] = TMsg{row.Style, row.Icon, row.BoxMode, row.LogMode, row.Text};
  }
}

const std::string& Str(int index) { return TTwCatalogue::Instance().Str(index); }

}  // namespace tw
