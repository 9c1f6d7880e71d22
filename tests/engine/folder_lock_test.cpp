// FolderLock: one holder per folder; the system drops the lock with its process.
#include "engine/folder_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using engine::FolderLock;

namespace {

class FolderLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "dotweave-lock-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        // The closing slash matters: the lock's file name is appended to `dir` as it stands.
        dir = pattern + "/";
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string dir;
};

TEST_F(FolderLockTest, OneHolderAtATime) {
    FolderLock first, second;
    EXPECT_EQ(first.take(dir), FolderLock::Result::Taken);
    EXPECT_TRUE(first.held());
    // A refused attempt must leave the holder's file untouched, which the unchanged write time
    // shows.
    auto stamp = fs::last_write_time(dir + FolderLock::kFileName);
    EXPECT_EQ(second.take(dir), FolderLock::Result::HeldElsewhere);
    EXPECT_FALSE(second.held());
    EXPECT_EQ(fs::last_write_time(dir + FolderLock::kFileName), stamp);
    first.release();
    EXPECT_EQ(second.take(dir), FolderLock::Result::Taken);
    // Another folder is another lock.
    fs::create_directory(dir + "other");
    // `first` gave up its lock above, so the same object can take another one.
    EXPECT_EQ(first.take(dir + "other/"), FolderLock::Result::Taken);
}

TEST_F(FolderLockTest, KilledHolderLeavesTheFolderFree) {
    // The child sends one byte after its attempt, and the parent's read waits for it. Without that
    // the parent could try first and find the folder free.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FolderLock lock;
        char taken = lock.take(dir) == FolderLock::Result::Taken ? 'y' : 'n';
        if (write(ready[1], &taken, 1) != 1) {
            _exit(1);
        }
        // Keeps the lock held until the kill. SIGKILL runs no destructor, so what frees the folder
        // is the end of the process. Leaving by _exit keeps the child out of the parent's test run
        // and its TearDown.
        pause();
        _exit(0);
    }
    char taken = 0;
    ASSERT_EQ(read(ready[0], &taken, 1), 1);
    EXPECT_EQ(taken, 'y');
    FolderLock lock;
    EXPECT_EQ(lock.take(dir), FolderLock::Result::HeldElsewhere);
    kill(child, SIGKILL);
    // Waits until the child is really gone; trying right after the signal could still find the
    // lock held.
    waitpid(child, nullptr, 0);
    EXPECT_EQ(lock.take(dir), FolderLock::Result::Taken);
    close(ready[0]);
    close(ready[1]);
}

TEST_F(FolderLockTest, FolderWithoutRoomForALockSaysWhy) {
    FolderLock lock;
    // The folder is never created, so the failure is reported as Unavailable, apart from
    // HeldElsewhere, with the system's reason in the error text.
    EXPECT_EQ(lock.take(dir + "missing/"), FolderLock::Result::Unavailable);
    EXPECT_NE(lock.error().find("No such file"), std::string::npos) << lock.error();
    EXPECT_FALSE(lock.held());
}

}  // namespace
