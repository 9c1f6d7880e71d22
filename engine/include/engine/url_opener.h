// Opening a web page in the platform's browser.
#pragma once

#include <string>

namespace engine {

// False (and a log line) when the platform cannot open it.
[[nodiscard]] bool openUrl(const std::string& url);

}  // namespace engine
