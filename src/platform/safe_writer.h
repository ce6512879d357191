#pragma once
// Text output for a signal handler: a fixed buffer, numbers formatted by hand, write(2)
// only. Nothing here allocates, locks or touches errno-sensitive library state.
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace tw {

class TSafeWriter {
 public:
  // Output goes to up to two descriptors (-1: none).
  explicit TSafeWriter(int fd1, int fd2 = -1) : fd1_(fd1), fd2_(fd2) {}
  ~TSafeWriter() { Flush(); }
  TSafeWriter(const TSafeWriter&) = delete;
  TSafeWriter& operator=(const TSafeWriter&) = delete;

  TSafeWriter& Text(const char* text) {
    if (text == nullptr) return *this;
    while (*text != '\0') Char(*text++);
    return *this;
  }
  TSafeWriter& Text(const char* text, size_t length) {
    for (size_t i = 0; i < length && text != nullptr; ++i) Char(text[i]);
    return *this;
  }
  TSafeWriter& Dec(uint64_t value) {
    char digits[24];
    size_t n = 0;
    do {
      digits[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    while (n > 0) Char(digits[--n]);
    return *this;
  }
  // Exactly `width` hexadecimal digits (lower case), more when the value needs them.
  TSafeWriter& Hex(uint64_t value, int width) {
    char digits[16];
    int n = 0;
    do {
      digits[n++] = "0123456789abcdef"[value & 0xF];
      value >>= 4;
    } while (value != 0);
    for (int i = n; i < width; ++i) Char('0');
    while (n > 0) Char(digits[--n]);
    return *this;
  }
  TSafeWriter& Char(char c) {
    if (used_ == sizeof(buffer_)) Flush();
    buffer_[used_++] = c;
    return *this;
  }
  void Flush() {
    WriteAll(fd1_);
    WriteAll(fd2_);
    used_ = 0;
  }

 private:
  void WriteAll(int fd) const {
    if (fd < 0) return;
    size_t done = 0;
    while (done < used_) {
      const ssize_t n = ::write(fd, buffer_ + done, used_ - done);
      if (n <= 0) return;  // nothing sensible left to do with a failing descriptor here
      done += static_cast<size_t>(n);
    }
  }

  int fd1_;
  int fd2_;
  char buffer_[1024];
  size_t used_ = 0;
};

}  // namespace tw
