// Log: the platform log (logcat with tag "main" on Android, the console in a browser). On the
// desktop every line goes to a bounded log file in the data folder once it is open, and the
// terminal shows only warnings (and every line with setVerboseLog).
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace engine {

// Longer lines are cut there, with a note of their whole length.
inline constexpr size_t kLongestLogLine = 4096;

// A log file grows to this many bytes, then becomes its ".1" copy and starts again.
inline constexpr size_t kLongestLogFile = 512 * 1024;

// A warning or an error, printf-style; one line per call.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A note of what happens when all is well (the log file has it; the terminal only if verbose).
void logInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Tests capture log lines (of both kinds) through a sink; nullptr restores the platform log.
void setLogSink(std::function<void(const std::string&)> sink);

// The terminal shows every line, not only the warnings.
void setVerboseLog(bool verbose);

// From now on every line is appended to `path` too, with the lines logged before it was open;
// false (and a warning) when it cannot be opened. A symlink there is refused.
[[nodiscard]] bool openLogFile(const std::string& path);
void closeLogFile();

// The log file's name in the data folder.
inline constexpr const char* kLogFileName = "dotweave.log";

}  // namespace engine
