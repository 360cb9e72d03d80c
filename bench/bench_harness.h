#pragma once
// What every benchmark program shares: timing, peak memory measured in a fresh child process,
// aligned report labels and a scratch folder that is removed whatever happens.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qm::bench {

// Throws std::runtime_error naming the system call that failed and errno's text.
[[noreturn]] void fail(const std::string& what);

double secondsOf(const std::function<void()>& work);

struct ProcessRun {
  double seconds = 0;
  // The peak resident memory in MiB; of a shell pipeline, its largest process.
  double peakMiB = 0;
};
enum class ProcessOutput { shown, discarded };

// Runs program (looked up on PATH unless it holds a "/") with `arguments` (argument 0 included),
// waits for it and returns its time from start to end and its peak memory. Throws when it
// cannot start or ends with a status other than 0.
ProcessRun runProcess(const std::string& program, const std::vector<std::string>& arguments,
                      ProcessOutput output);

// Runs this program again with `arguments` (argument 0 included) and returns the child's peak
// resident memory in MiB. Throws when the child fails.
double peakMiBOfChild(const std::vector<std::string>& arguments);

// The label padded to `width` characters (printf pads UTF-8 by bytes).
std::string label(std::string text, std::size_t width);

// The shared main: "PROGRAM --child ARGS..." runs runChild (a peak-memory side in a fresh
// process); otherwise "PROGRAM [temporary folder] [corpus MiB]" runs run in a new scratch folder
// below the temporary folder, which is removed afterwards. Returns the exit status.
int benchmarkMain(int argc, char** argv, const std::string& name, std::uint64_t defaultCorpusMiB,
                  const std::function<int(const std::filesystem::path& work, std::uint64_t corpusBytes)>& run,
                  const std::function<int(const std::vector<std::string>& arguments)>& runChild);

}  // namespace qm::bench
