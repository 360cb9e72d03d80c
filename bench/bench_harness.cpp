/*
 * Times work and runs commands for benchmark programs, and supplies the main they share.
 * benchmarkMain either hands a "--" command line to runChild or makes a scratch folder and calls
 * run in it. From run, peakMiBOfChild can start the same executable again with such a command
 * line, so that the measured work has a process of its own. Failures travel as exceptions up to
 * benchmarkMain, which prints them and returns 2.
 */
#include "bench/bench_harness.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace qm::bench {

namespace fs = std::filesystem;

void fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

double secondsOf(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

ProcessRun runProcess(const std::string& program, const std::vector<std::string>& arguments,
                      ProcessOutput output) {
  std::vector<char*> argv;
  // The pointers borrow from `arguments`, which outlives the exec; the list must end with a null
  // pointer.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) fail("fork");
  if (child == 0) {
    if (output == ProcessOutput::discarded) {
      const int nothing = open("/dev/null", O_WRONLY);
      if (nothing >= 0) dup2(nothing, STDOUT_FILENO);
    }
    execvp(program.c_str(), argv.data());
    std::perror(program.c_str());
    // _exit leaves without flushing the stdio buffers copied from the parent or running its exit
    // handlers; 127 makes the parent's status check throw.
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 reports the usage of this child, so the peaks of children run earlier do not mix in.
  if (wait4(child, &status, 0, &usage) < 0) fail("wait4");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("command failed: " + program + (arguments.size() > 1 ? " " + arguments[1] : ""));
  }
  return {seconds, static_cast<double>(usage.ru_maxrss) / 1024.0};  // ru_maxrss is in KiB
}

double peakMiBOfChild(const std::vector<std::string>& arguments) {
  return runProcess("/proc/self/exe", arguments, ProcessOutput::shown).peakMiB;
}

std::string label(std::string text, std::size_t width) {
  // UTF-8 continuation bytes (10xxxxxx) are not counted: "Нет" is 6 bytes but 3 characters, so
  // width 5 adds 2 spaces.
  const auto characters = static_cast<std::size_t>(std::count_if(
      text.begin(), text.end(), [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }));
  if (characters < width) text.append(width - characters, ' ');
  return text;
}

int benchmarkMain(int argc, char** argv, const std::string& name, std::uint64_t defaultCorpusMiB,
                  const std::function<int(const fs::path& work, std::uint64_t corpusBytes)>& run,
                  const std::function<int(const std::vector<std::string>& arguments)>& runChild) {
  // Large blocks always come from and go back to the system, so this process stays as small as
  // what it holds: its children start as copies of it.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  // Line buffering sends each finished line out before a child starts writing, even into a pipe.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  try {
    const std::vector<std::string> arguments(argv, argv + argc);
    if (arguments.size() > 1 && arguments[1].starts_with("--")) return runChild(arguments);
    const fs::path base = arguments.size() > 1 ? fs::path(arguments[1]) : fs::temp_directory_path();
    const std::uint64_t corpusMiB = arguments.size() > 2 ? std::stoull(arguments[2]) : defaultCorpusMiB;
    std::string pattern = (base / (name + ".XXXXXX")).string();
    // mkdtemp replaces the X's in place, so `pattern` holds the real folder name only after this
    // call.
    if (!mkdtemp(pattern.data())) fail("mkdtemp");
    const fs::path work = pattern;
    int status = 1;
    try {
      status = run(work, corpusMiB << 20);
    } catch (...) {
      // Removed here because the rethrow skips the removal below.
      fs::remove_all(work);
      throw;
    }
    fs::remove_all(work);
    return status;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), error.what());
    return 2;
  }
}

}  // namespace qm::bench
