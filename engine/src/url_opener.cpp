#include "engine/url_opener.h"

#include <SDL.h>

#include "engine/log.h"

namespace engine {

bool openUrl(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0) {
        log("cannot open %s: %s", url.c_str(), SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace engine
