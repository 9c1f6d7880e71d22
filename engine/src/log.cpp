#include "engine/log.h"

#include <cstdarg>
#include <cstdio>

#ifdef __ANDROID__
#include <android/log.h>
#endif

namespace engine {

namespace {

std::function<void(const std::string&)>& sink() {
    static std::function<void(const std::string&)> current;
    return current;
}

void writePlatformLog(const std::string& line) {
#ifdef __ANDROID__
    __android_log_write(ANDROID_LOG_DEBUG, "main", line.c_str());
#else
    std::fprintf(stderr, "%s\n", line.c_str());
#endif
}

// A cut never splits a UTF-8 character: it moves back to the start of the one it would split.
size_t characterStart(const char* text, size_t at) {
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) {
        --at;
    }
    return at;
}

}  // namespace

void log(const char* format, ...) {
    // Formatted into a fixed buffer: a huge value (a damaged file, a hostile setting) costs
    // one pass over its bytes, never a copy of them. One byte more than the longest line shows
    // whether the cut falls inside a character.
    char buffer[kLongestLogLine + 2];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    std::string line;
    if (length > 0 && static_cast<size_t>(length) <= kLongestLogLine) {
        line.assign(buffer, static_cast<size_t>(length));
    } else if (length > 0) {
        line.assign(buffer, characterStart(buffer, kLongestLogLine));
        line += "... [line cut: " + std::to_string(length) + " bytes in all]";
    }
    if (sink()) {
        sink()(line);
    } else {
        writePlatformLog(line);
    }
}

void setLogSink(std::function<void(const std::string&)> newSink) {
    sink() = std::move(newSink);
}

}  // namespace engine
