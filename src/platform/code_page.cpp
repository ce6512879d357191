/*
 * Converts text between UTF-8 and numbered code pages through iconv, and checks UTF-8 strictly.
 * OpenConverter turns a code page number into an iconv descriptor by trying candidate names in
 * turn. RunConverter drives that descriptor over the whole input in fixed-size chunks, and can
 * replace bytes it cannot read. ConvertToUtf8 and ConvertFromUtf8 fail rather than replace, and
 * check their UTF-8 side with IsValidUtf8. TextFromOutside replaces, and falls back to a
 * byte-by-byte ASCII filter when no converter opens or its output is not valid.
 */
#include "platform/code_page.h"

#include <iconv.h>

#include <cerrno>
#include <memory>
#include <vector>

namespace tw {
namespace {

// Deleter for the unique_ptr that owns an iconv descriptor, so that a converter is closed on every
// return path of the function holding it.
struct TIconvCloser {
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using TIconv = std::unique_ptr<void, TIconvCloser>;

struct TNamedCodePage {
  unsigned CodePage;
  const char* Name;
};

// Code pages whose iconv name is not simply "CP" followed by the number.
constexpr TNamedCodePage kNamedCodePages[] = {
    {1200, "UTF-16LE"},     {1201, "UTF-16BE"},     {12000, "UTF-32LE"},    {12001, "UTF-32BE"},
    {20127, "ASCII"},       {20866, "KOI8-R"},      {21866, "KOI8-U"},      {28591, "ISO-8859-1"},
    {28592, "ISO-8859-2"},  {28593, "ISO-8859-3"},  {28594, "ISO-8859-4"},  {28595, "ISO-8859-5"},
    {28596, "ISO-8859-6"},  {28597, "ISO-8859-7"},  {28598, "ISO-8859-8"},  {28599, "ISO-8859-9"},
    {28603, "ISO-8859-13"}, {28605, "ISO-8859-15"}, {10000, "MACINTOSH"},   {50220, "ISO-2022-JP"},
    {51932, "EUC-JP"},      {51936, "GB2312"},      {51949, "EUC-KR"},      {54936, "GB18030"},
    {950, "BIG5"},          {65000, "UTF-7"},       {65001, "UTF-8"},
};

// Candidate names are tried in order: any table entry for the number, then "CP" plus the number,
// then "IBM" plus the number, and the first one iconv accepts wins. For 65001 that is "UTF-8",
// then "CP65001", then "IBM65001". toUtf8 picks the direction, and the result is null when no name
// opens.
TIconv OpenConverter(unsigned codePage, bool toUtf8) {
  std::vector<std::string> names;
  for (const TNamedCodePage& named : kNamedCodePages) {
    if (named.CodePage == codePage) names.emplace_back(named.Name);
  }
  names.push_back("CP" + std::to_string(codePage));
  names.push_back("IBM" + std::to_string(codePage));
  for (const std::string& name : names) {
    const iconv_t cd = toUtf8 ? iconv_open("UTF-8", name.c_str()) : iconv_open(name.c_str(), "UTF-8");
    // iconv_open reports failure as (iconv_t)-1, not as a null pointer.
    if (cd != reinterpret_cast<iconv_t>(-1)) return TIconv(cd);
  }
  return nullptr;
}

// Converts all of text; on a byte sequence the source cannot hold, either fails or, when
// replacement is given, writes it and goes on one byte later.
bool RunConverter(iconv_t cd, std::string_view text, std::string& out, std::string_view replacement,
                  bool replace) {
  std::string result;
  char chunk[4096];
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  // Each pass converts into the chunk and appends whatever was produced, even when the pass
  // failed, so output made before an error is kept.
  while (true) {
    char* outPtr = chunk;
    size_t outLeft = sizeof chunk;
    // A final call with no input flushes any shift state.
    const size_t rc = inLeft > 0 ? iconv(cd, &in, &inLeft, &outPtr, &outLeft)
                                 : iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    // errno is saved before append runs, because the allocation in append may change it.
    const int err = errno;
    result.append(chunk, static_cast<size_t>(outPtr - chunk));
    if (rc != static_cast<size_t>(-1)) {
      // A pass that succeeds with the input used up still goes round for the flush call; the loop
      // ends only after a flush pass that adds no bytes.
      if (inLeft == 0 && outPtr == chunk) break;
      continue;
    }
    // E2BIG only means the chunk filled up; its bytes are already appended and iconv left the
    // input pointer in place, so the loop simply goes on.
    if (err == E2BIG) continue;
    if (!replace) return false;
    // Errors other than a bad or cut-off sequence fail even in replace mode.
    if (err != EILSEQ && err != EINVAL) return false;
    // EINVAL: an incomplete sequence at the end; EILSEQ: an invalid one. Replace one byte.
    result.append(replacement);
    // Exactly one byte is skipped, and the conversion state is reset, so that the bytes after it
    // are read from the initial state.
    ++in;
    --inLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  // out is written only on success, so a failed conversion leaves the caller's string as it was.
  out = std::move(result);
  return true;
}

}  // namespace

// Decodes each sequence from its lead byte, then rejects what the ranges let through. C0 and C1
// never lead, and F5 and above never lead. E0 80 80 decodes to 0, which is below the 0x800
// minimum, so an overlong form fails. ED A0 80 decodes to 0xD800 and fails as a surrogate. F4 90
// 80 80 decodes to 0x110000 and fails as too high.
bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t length = 0;
    uint32_t code = 0;
    uint32_t minimum = 0;
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2, code = c & 0x1F, minimum = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3, code = c & 0x0F, minimum = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4, code = c & 0x07, minimum = 0x10000;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text fails rather than reading past the end.
    if (n - i < length) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      code = (code << 6) | (cc & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF) return false;
    if (code >= 0xD800 && code <= 0xDFFF) return false;
    i += length;
  }
  return true;
}

// UTF-8 to UTF-8 is only a validity check and a copy; no iconv descriptor is opened.
bool ConvertToUtf8(std::string_view text, unsigned codePage, std::string& out) {
  if (codePage == kUtf8CodePage) {
    if (!IsValidUtf8(text)) return false;
    out.assign(text);
    return true;
  }
  const TIconv cd = OpenConverter(codePage, true);
  if (!cd) return false;
  std::string converted;
  if (!RunConverter(static_cast<iconv_t>(cd.get()), text, converted, {}, false)) return false;
  // The converter's output is checked again, so nothing invalid reaches out.
  if (!IsValidUtf8(converted)) return false;
  out = std::move(converted);
  return true;
}

bool ConvertFromUtf8(std::string_view text, unsigned codePage, std::string& out) {
  // The input is checked before any converter opens, so invalid UTF-8 fails at once.
  if (!IsValidUtf8(text)) return false;
  if (codePage == kUtf8CodePage) {
    out.assign(text);
    return true;
  }
  const TIconv cd = OpenConverter(codePage, false);
  if (!cd) return false;
  return RunConverter(static_cast<iconv_t>(cd.get()), text, out, {}, false);
}

// Input that is already valid passes unchanged. Anything else goes through the legacy converter in
// replace mode, with U+FFFD as the replacement.
std::string TextFromOutside(std::string_view text) {
  if (IsValidUtf8(text)) return std::string(text);
  std::string out;
  const TIconv cd = OpenConverter(kLegacyCodePage, true);
  if (cd && RunConverter(static_cast<iconv_t>(cd.get()), text, out, "\xEF\xBF\xBD", true) &&
      IsValidUtf8(out)) {
    return out;
  }
  // Without a converter every byte outside ASCII becomes U+FFFD, so nothing invalid escapes.
  out.clear();
  // With the fallback, bytes 41 C3 give "A" followed by one U+FFFD.
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x80) {
      out.push_back(c);
    } else {
      out.append("\xEF\xBF\xBD");
    }
  }
  return out;
}

}  // namespace tw
