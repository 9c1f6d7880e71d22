#include "engine/log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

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

}  // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line;
    if (length > 0) {
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        line.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(args);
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
