// The walk of a warm tree of 100,000 small files in 1,000 folders by the enumeration
// thread (records into the job queue, taken off by a consumer as the grouping would),
// against `find DIR -type f | wc -l` on the same tree. Prints the medians and the ratio.
// find learns the type of an entry from the listing and never asks for more; a record
// needs size and date, one fstatat per file, so the bench also times a bare
// openat/readdir/fstatat walk: the floor any enumeration stands on.
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_BENCH=ON
//   cmake --build build-bench --target enumeration_bench && ./build-bench/enumeration_bench [files] [runs]
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/job_queue.h"
#include "engine/thread_browse.h"
#include "engine/tw_status_server.h"
#include "console/console_main_loop.h"
#include "ui/form_reporter.h"

namespace {

using Clock = std::chrono::steady_clock;

class TQuietWindow : public tw::TStatusWindow {
 public:
  tw::TReporter& Reporter() override { return reporter_; }
  void ShowStatusText(int, const std::optional<std::string>&) override {}
  void StartAnimation(int) override {}
  void ResetProgress(int32_t) override {}
  void FillCrashState(tw::TCrashState&) override {}
  void ShowExceptionReport(const tw::TExceptionReport&) override {}

 private:
  tw::TFormReporter reporter_;
};

bool MakeTree(const std::string& root, int files, int folders) {
  for (int d = 0; d < folders; ++d) {
    const std::string folder = root + "/d" + std::to_string(d / 32) + "/e" + std::to_string(d);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return false;
    for (int f = d; f < files; f += folders) {
      const std::string path = folder + "/file" + std::to_string(f) + ".dat";
      const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (fd < 0) return false;
      close(fd);
    }
  }
  return true;
}

double TimeFind(const std::string& root) {
  const std::string command = "find '" + root + "' -type f | wc -l > /dev/null";
  const auto start = Clock::now();
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "find failed\n");
  return std::chrono::duration<double>(Clock::now() - start).count();
}

size_t StatWalk(int parentFd, const char* name) {
  const int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return 0;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    close(fd);
    return 0;
  }
  size_t files = 0;
  while (const struct dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    struct stat st {};
    if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      files += StatWalk(dirfd(dir), entry->d_name);
    } else if (S_ISREG(st.st_mode)) {
      ++files;
    }
  }
  closedir(dir);
  return files;
}

double TimeStatWalk(const std::string& root) {
  const auto start = Clock::now();
  benchmark::DoNotOptimize(StatWalk(AT_FDCWD, root.c_str()));
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double TimeWalk(const std::string& root, size_t& found) {
  tw::TConsoleMainLoop loop;
  TQuietWindow window;
  tw::TTwStatusServer status(loop, window);
  auto queue = std::make_shared<tw::TJobQueue>();
  tw::TBrowseSettings settings;
  settings.AttribFilter.ExcludeMask = 0x04;
  settings.FreshList.Add(tw::dsRecursive, root);
  const auto start = Clock::now();
  tw::TThreadBrowse browse(std::move(settings), queue, status, nullptr);
  // The grouping's part: take every record off the queue and drop it.
  std::thread consumer([&] {
    size_t n = 0;
    while (tw::TFileInfosPtr record = queue->Pop()) {
      benchmark::DoNotOptimize(record.get());
      ++n;
    }
    found = n;
  });
  browse.SafeResume();
  while (!browse.Ended()) loop.RunPending(std::chrono::milliseconds(1));
  consumer.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  loop.RunPending(std::chrono::milliseconds(0));
  return seconds;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int files = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
  std::string root = (std::filesystem::temp_directory_path() / "twenum-bench-XXXXXX").string();
  if (mkdtemp(root.data()) == nullptr) return 1;
  if (!MakeTree(root, files, 1000)) {
    std::fprintf(stderr, "cannot make the tree in %s\n", root.c_str());
    return 1;
  }
  size_t found = 0;
  TimeFind(root);  // warm the caches
  TimeWalk(root, found);
  std::vector<double> findTimes;
  std::vector<double> statTimes;
  std::vector<double> walkTimes;
  for (int i = 0; i < runs; ++i) {
    findTimes.push_back(TimeFind(root));
    statTimes.push_back(TimeStatWalk(root));
    walkTimes.push_back(TimeWalk(root, found));
  }
  const double find = Median(findTimes);
  const double floor = Median(statTimes);
  const double walk = Median(walkTimes);
  std::printf("files %zu (of %d)\n", found, files);
  std::printf("find | wc -l            median %8.1f ms\n", find * 1000);
  std::printf("readdir+fstatat floor   median %8.1f ms\n", floor * 1000);
  std::printf("enumeration             median %8.1f ms\n", walk * 1000);
  std::printf("ratio to find %.2f, to the floor %.2f\n", walk / find, walk / floor);
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return found == static_cast<size_t>(files) ? 0 : 2;
}
