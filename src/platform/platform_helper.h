// PlatformHelper: calls from the game into the host activity.
#pragma once

#include <string>

class PlatformHelper {
public:
    // Asks the host to open the store's rating page.
    static void openRate();

    // The host activity class whose static methods are called (JNI name, slashes).
    static void setHostClass(const std::string& className);
    static const std::string& hostClass();

    // The store page opened on the desktop, where there is no host activity.
    static const char* const kStoreUrl;
};
