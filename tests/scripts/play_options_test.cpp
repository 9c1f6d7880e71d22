// ./play checks its options before it installs or builds anything, with the game's own list.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Outcome {
    int status = -1;
    std::string output;  // stdout and stderr
};

Outcome run(const std::string& command) {
    Outcome result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.output.append(buffer, got);
    }
    const int raw = pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

const std::string kPlay = DOTWEAVE_SOURCE_DIR "/play";

// Only the check: the variable stops ./play once its options pass.
Outcome check(const std::string& arguments) {
    return run("PLAY_CHECK_ONLY=1 timeout 20 " + kPlay + " " + arguments);
}

// Every option the game lists, with a value where it takes one.
TEST(PlayOptions, EveryOptionOfTheGameIsPassedOn) {
    const Outcome help = run(DOTWEAVE_BINARY_DIR "/src/dotweave --help");
    ASSERT_EQ(help.status, 0) << help.output;
    std::istringstream lines(help.output);
    std::string line;
    int options = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("--", 0) != 0) {
            continue;
        }
        std::istringstream words(line);
        std::string name;
        std::string value;
        words >> name >> value;
        // "--seed N  fixes ...": a value is written in capitals (N, FILE, KEY=V, WxH).
        const bool takesValue =
            !value.empty() &&
            (std::isupper(static_cast<unsigned char>(value[0])) || value == "WxH");
        const std::string arguments = name + (takesValue ? " 1" : "");
        SCOPED_TRACE(arguments);
        const Outcome result = check(arguments);
        EXPECT_EQ(result.status, 0) << result.output;
        if (takesValue) {
            EXPECT_EQ(check(name).status, 2) << "a missing value passes";
            EXPECT_EQ(check(name + "=1").status, 0);
        }
        ++options;
    }
    EXPECT_GT(options, 10) << help.output;
}

// A port that something listens on, on 127.0.0.1, while the object lives.
class Listener {
public:
    Listener() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
            listen(fd_, 4) == 0 &&
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
            port_ = ntohs(address.sin_port);
        }
    }
    ~Listener() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Each stops with status 2 and a message, before anything is installed or built: these run the
// real ./play, which would otherwise start a build.
TEST(PlayOptions, BadOptionsStopAtOnce) {
    Listener busy;
    ASSERT_GT(busy.port(), 0);
    struct Case {
        std::string arguments;
        std::string message;
    };
    const Case cases[] = {
        {"--bogus", "unknown option \"--bogus\""},
        {"--headless --frames", "--frames needs a value"},
        {"--web --port x", "from 1 to 65535"},
        {"--web --port 0", "from 1 to 65535"},
        {"--web --port 65536", "from 1 to 65535"},
        {"--web --port", "--port needs a number"},
        {"--web --bogus", "unknown option --bogus"},
        {"--web --port " + std::to_string(busy.port()), "is in use"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Outcome result = run("timeout 20 " + kPlay + " " + c.arguments);
        EXPECT_EQ(result.status, 2) << result.output;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
        EXPECT_EQ(result.output.find("demo"), std::string::npos) << result.output;
    }
}

}  // namespace
