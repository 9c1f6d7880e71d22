// PlatformHelper: calls from the game into the host activity.
#pragma once

#include <string>

class PlatformHelper {
public:
    // Asks the host to open the store's rating page.
    static void openRate();
    // Whether the game may end its own process: not in a browser, where a page cannot close
    // itself and ending the loop would only leave it frozen.
    static bool hasExit();

    // The host activity class whose static methods are called (JNI name, slashes).
    static void setHostClass(const std::string& className);
    static const std::string& hostClass();

    // The store page opened on the desktop, where there is no host activity.
    static const char* const kStoreUrl;
};
