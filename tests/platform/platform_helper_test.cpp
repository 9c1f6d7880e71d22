/*
 * Calls PlatformHelper::openRate against a real JVM with small Java host classes, and checks both
 * what reaches Java and what is logged. The fixture catches log lines; useHost then gives the
 * shared JVM to the bridge and names the host class, which must happen before openRate is called.
 * The Java side counts calls in a static field that outlives a test, so tests compare with a count
 * read beforehand. TearDown takes the JVM away from the bridge again, which lets the desktop route
 * be tested in the same process.
 */
#include "platform/platform_helper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/scene_runner.h"
#include "platform/jni_bridge.h"

// The JVM keeps what it allocates until the process ends; the leak check is for our code.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer looks this function up by its exact name, hence the C linkage. A leak is
    // ignored when its allocation stack matches one of the patterns.
    return "leak:libjvm.so\nleak:libjli.so\nleak:libjava.so\n";
}

namespace {

// One JVM per process (the JNI allows no second one), with the test host classes.
JavaVM* testVM() {
    // The static runs the lambda once, so a failed start is remembered as null too and is not
    // tried again.
    static JavaVM* vm = [] {
        // The options keep a bare pointer into this string, so it has to live until the JVM has
        // been created.
        std::string classPath = std::string("-Djava.class.path=") + TEST_HOST_CLASS_PATH;
        JavaVMOption options[] = {{const_cast<char*>(classPath.c_str()), nullptr},
                                  {const_cast<char*>("-Xrs"), nullptr}};
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_6;
        args.nOptions = 2;
        args.options = options;
        JavaVM* created = nullptr;
        JNIEnv* env = nullptr;
        if (JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
            return static_cast<JavaVM*>(nullptr);
        }
        return created;
    }();
    return vm;
}

class PlatformHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogSink([this](const std::string& line) { logLines_.push_back(line); });
    }
    // The sink holds a pointer to this fixture and must go before the fixture does. The JVM and
    // the headless flag are shared by the process and would leak into the next test.
    void TearDown() override {
        engine::setLogSink(nullptr);
        JniBridge::setJavaVM(nullptr);
        engine::SceneRunner::instance().setHeadless(false);
    }

    void useHost(const char* className) {
        JavaVM* vm = testVM();
        ASSERT_NE(vm, nullptr);
        JniBridge::setJavaVM(vm);
        PlatformHelper::setHostClass(className);
    }
    // Reads RateHost's counter whichever host is set; "I" is the JNI signature of an int.
    int recordedCalls() {
        JNIEnv* env = JniBridge::getEnv();
        jclass host = env->FindClass("org/dotweave/test/RateHost");
        jint calls = env->GetStaticIntField(host, env->GetStaticFieldID(host, "calls", "I"));
        // No Java caller returns here to release local references, so they would pile up without
        // this.
        env->DeleteLocalRef(host);
        return calls;
    }
    bool logged(const std::string& line) const {
        for (const std::string& l : logLines_) {
            if (l == line) {
                return true;
            }
        }
        return false;
    }

    std::vector<std::string> logLines_;
};

TEST_F(PlatformHelperTest, RateCallReachesTheHost) {
    useHost("org/dotweave/test/RateHost");
    int before = recordedCalls();
    PlatformHelper::openRate();
    EXPECT_EQ(recordedCalls(), before + 1);
    PlatformHelper::openRate();
    EXPECT_EQ(recordedCalls(), before + 2);
    EXPECT_TRUE(logLines_.empty());
}

// A host without openRate()V, without the class at all, or one that throws: a log line at
// most, no Java exception left behind, and the bridge still works afterwards.
TEST_F(PlatformHelperTest, MissingOrFailingHostIsLoggedAndHarmless) {
    struct Case {
        const char* hostClass;
        bool logsMissing;
    } cases[] = {
        {"org/dotweave/test/NoRateHost", true},
        {"org/dotweave/test/NoSuchHost", true},
        {"org/dotweave/test/ThrowingRateHost", false},
    };
    for (const Case& c : cases) {
        // Otherwise the missing-method line of one case would count for the next.
        logLines_.clear();
        useHost(c.hostClass);
        PlatformHelper::openRate();
        EXPECT_EQ(logged("Khong tim thay ham rate"), c.logsMissing) << c.hostClass;
        // A pending exception would make most later JNI calls invalid.
        EXPECT_FALSE(JniBridge::getEnv()->ExceptionCheck()) << c.hostClass;
    }
    useHost("org/dotweave/test/RateHost");
    int before = recordedCalls();
    PlatformHelper::openRate();
    EXPECT_EQ(recordedCalls(), before + 1);
}

TEST_F(PlatformHelperTest, DesktopWithoutHostOnlyLogsTheStorePageWhenHeadless) {
    // No useHost here, so the bridge has no JVM and openRate takes the desktop route.
    engine::SceneRunner::instance().setHeadless(true);
    PlatformHelper::openRate();
    ASSERT_EQ(logLines_.size(), 1u);
    EXPECT_NE(logLines_[0].find(PlatformHelper::kStoreUrl), std::string::npos);
    EXPECT_EQ(std::string(PlatformHelper::kStoreUrl).rfind("https://", 0), 0u);
}

}  // namespace
