#include "engine/log.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>

#ifdef __ANDROID__
#include <android/log.h>
#endif
#if !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#define DOTWEAVE_LOG_FILE 1
#endif

namespace engine {

namespace {

enum class Level { Info, Warning };

// Lines logged before the log file opens, written into it when it does.
constexpr size_t kEarlyLines = 200;

struct LogState {
    std::mutex mutex;
    std::function<void(const std::string&)> sink;
    bool verbose = false;
    int fd = -1;
    std::string path;
    size_t fileBytes = 0;
    std::deque<std::string> early;
    bool keepEarly = true;  // until a log file has been open
};

LogState& state() {
    static LogState* current = new LogState;  // never destroyed: lines may come during exit
    return *current;
}

void writeTerminal(Level level, const std::string& line) {
#ifdef __ANDROID__
    __android_log_write(level == Level::Info ? ANDROID_LOG_DEBUG : ANDROID_LOG_WARN, "main",
                        line.c_str());
#elif defined(__EMSCRIPTEN__)
    // The browser's console is the log there; it shows every line.
    (void)level;
    std::fprintf(stderr, "%s\n", line.c_str());
#else
    if (level == Level::Warning || state().verbose) {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
#endif
}

#ifdef DOTWEAVE_LOG_FILE
int openForAppend(const std::string& path, bool truncate) {
    return ::open(path.c_str(),
                  O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC | (truncate ? O_TRUNC : 0),
                  0644);
}

// The full file becomes its ".1" copy (the one before is dropped) and a new one starts.
void startNewFile(LogState& log) {
    ::close(log.fd);
    std::rename(log.path.c_str(), (log.path + ".1").c_str());
    log.fd = openForAppend(log.path, true);
    log.fileBytes = 0;
}

void writeFile(LogState& log, const std::string& text) {
    if (log.fd < 0) {
        return;
    }
    if (log.fileBytes + text.size() > kLongestLogFile && log.fileBytes > 0) {
        startNewFile(log);
        if (log.fd < 0) {
            return;
        }
    }
    if (::write(log.fd, text.data(), text.size()) == static_cast<ssize_t>(text.size())) {
        log.fileBytes += text.size();
    }
}
#endif

std::string fileLine(Level level, const std::string& line) {
    char stamp[32] = "";
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) != nullptr) {
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    }
    return std::string(stamp) + (level == Level::Info ? " " : " warning: ") + line + "\n";
}

void writeLine(Level level, const std::string& line) {
    LogState& log = state();
    std::function<void(const std::string&)> sink;
    {
        std::lock_guard<std::mutex> hold(log.mutex);
        sink = log.sink;
        if (!sink) {
#ifdef DOTWEAVE_LOG_FILE
            std::string text = fileLine(level, line);
            if (log.fd >= 0) {
                writeFile(log, text);
            } else if (log.keepEarly) {
                log.early.push_back(std::move(text));
                if (log.early.size() > kEarlyLines) {
                    log.early.pop_front();
                }
            }
#endif
            writeTerminal(level, line);
            return;
        }
    }
    sink(line);
}

// A cut never splits a UTF-8 character: it moves back to the start of the one it would split.
size_t characterStart(const char* text, size_t at) {
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) {
        --at;
    }
    return at;
}

void logFormatted(Level level, const char* format, va_list args) {
    // Formatted into a fixed buffer: a huge value (a damaged file, a hostile setting) costs
    // one pass over its bytes, never a copy of them. One byte more than the longest line shows
    // whether the cut falls inside a character.
    char buffer[kLongestLogLine + 2];
    int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    std::string line;
    if (length > 0 && static_cast<size_t>(length) <= kLongestLogLine) {
        line.assign(buffer, static_cast<size_t>(length));
    } else if (length > 0) {
        line.assign(buffer, characterStart(buffer, kLongestLogLine));
        line += "... [line cut: " + std::to_string(length) + " bytes in all]";
    }
    writeLine(level, line);
}

}  // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logFormatted(Level::Warning, format, args);
    va_end(args);
}

void logInfo(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logFormatted(Level::Info, format, args);
    va_end(args);
}

void setLogSink(std::function<void(const std::string&)> newSink) {
    std::lock_guard<std::mutex> hold(state().mutex);
    state().sink = std::move(newSink);
}

void setVerboseLog(bool verbose) {
    std::lock_guard<std::mutex> hold(state().mutex);
    state().verbose = verbose;
}

bool openLogFile(const std::string& path) {
#ifdef DOTWEAVE_LOG_FILE
    int error = 0;
    {
        std::lock_guard<std::mutex> hold(state().mutex);
        LogState& log = state();
        if (log.fd >= 0) {
            ::close(log.fd);
        }
        log.path = path;
        log.fd = openForAppend(path, false);
        error = errno;
        if (log.fd >= 0) {
            struct stat info {};
            log.fileBytes = ::fstat(log.fd, &info) == 0 ? static_cast<size_t>(info.st_size) : 0;
            for (const std::string& text : log.early) {
                writeFile(log, text);
            }
            log.early.clear();
            return true;
        }
    }
    engine::log("Log: cannot write %s: %s", path.c_str(),
                error == ELOOP ? "it is a symlink" : std::strerror(error));
    return false;
#else
    (void)path;
    return false;
#endif
}

void closeLogFile() {
#ifdef DOTWEAVE_LOG_FILE
    std::lock_guard<std::mutex> hold(state().mutex);
    if (state().fd >= 0) {
        ::close(state().fd);
        state().fd = -1;
    }
    state().keepEarly = false;
    state().early.clear();
#endif
}

}  // namespace engine
