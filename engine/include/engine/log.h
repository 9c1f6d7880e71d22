// Log: the platform log (stderr on the desktop, logcat with tag "main" on Android).
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace engine {

// Longer lines are cut there, with a note of their whole length.
inline constexpr size_t kLongestLogLine = 4096;

// printf-style; one line per call.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Tests capture log lines through a sink; nullptr restores the platform log.
void setLogSink(std::function<void(const std::string&)> sink);

}  // namespace engine
