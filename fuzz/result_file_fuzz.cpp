// Feeds arbitrary bytes to the result file reader (through a file, as the program reads
// it). It must answer with one of its status codes and never read past the end.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "results/result_file.h"
#include "results/result_list.h"

namespace {

const std::string& ScratchFile() {
  static const std::string path = "/tmp/tw_result_fuzz_" + std::to_string(::getpid()) + ".twr";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(ScratchFile().c_str(), "wb");
  if (file == nullptr) return 0;
  if (size > 0 && std::fwrite(data, 1, size, file) != size) {
    std::fclose(file);
    return 0;
  }
  std::fclose(file);
  tw::TResultList list;
  uint16_t flags = 0;
  uint32_t error = 0;
  const int status = tw::LoadFromFile(list, ScratchFile(), flags, error);
  ::unlink(ScratchFile().c_str());
  if (status < 0 || status > 5) __builtin_trap();
  return 0;
}
