// Files: search paths over the asset roots, whole-file reads, the writable directory.
#include "engine/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/log.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Two asset roots in a temporary directory; the search paths and roots are put back afterwards
// (every headless start sets its own writable directory).
class FilesTest : public ::testing::Test {
protected:
    // Files is one instance shared by the whole process, so its settings are read before anything
    // is changed and written back in TearDown.
    void SetUp() override {
        saved_ = {files().getSearchPaths(), files().getAssetRoots()};
        // mkdtemp overwrites the X's in the buffer it is given, so the pattern must be a writable
        // string. The two roots below are just names until `put` creates folders in them.
        std::string pattern = (fs::temp_directory_path() / "dwfiles-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        first = dir + "/first";
        second = dir + "/second";
        files().setAssetRoots({first, second});
        files().setSearchPaths({"data", "res", "fonts", "sound"});
    }
    void TearDown() override {
        files().setSearchPaths(saved_.searchPaths);
        files().setAssetRoots(saved_.roots);
        fs::remove_all(dir);
    }
    static Files& files() { return Files::instance(); }
    // Creates missing folders on the way, so a test can name any depth. The stream is a temporary
    // that closes at the end of the statement, so the bytes are on file before the next lookup.
    void put(const std::string& path, const std::string& bytes) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::string dir, first, second;

private:
    // SetUp fills this by position. Both members have the same type, so swapping them would still
    // compile and restore the wrong lists.
    struct Saved {
        std::vector<std::string> searchPaths, roots;
    } saved_;
};

}  // namespace

// The search path is the outer loop and the root the inner one, with the bare roots last. So
// level.txt resolves to second/data and not to first/level.txt, though `first` is the earlier
// root, while Button.mp3, present in both sound folders, comes from `first`.
TEST_F(FilesTest, NamesAreFoundUnderEachSearchPathThenUnderTheRootsThemselves) {
    put(first + "/sound/Button.mp3", "first sound");
    put(second + "/sound/Button.mp3", "second sound");
    put(second + "/data/level.txt", "data");
    put(first + "/level.txt", "root");  // a search path wins over a root's own folder
    put(second + "/1/levelpack_0.txt", "pack");
    put(first + "/res/res_only.png", "res");

    struct Case {
        const char* name;
        // An empty path stands for a name that must not be found; the existence check below is
        // derived from it.
        std::string path;
    };
    const Case cases[] = {
        {"Button.mp3", first + "/sound/Button.mp3"},
        {"sound/Button.mp3", first + "/sound/Button.mp3"},
        {"level.txt", second + "/data/level.txt"},
        {"1/levelpack_0.txt", second + "/1/levelpack_0.txt"},
        {"res_only.png", first + "/res/res_only.png"},
        {"missing.png", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(files().fullPathForName(c.name), c.path);
        EXPECT_EQ(files().isFileExist(c.name), !c.path.empty());
    }
    // Absolute paths stand as they are; a folder is not a file.
    EXPECT_EQ(files().fullPathForName(second + "/1/levelpack_0.txt"),
              second + "/1/levelpack_0.txt");
    // Both folders do exist, made by the `put` calls above, so these checks show that existing is
    // not enough.
    EXPECT_EQ(files().fullPathForName(second + "/1"), "");
    EXPECT_FALSE(files().isFileExist("sound"));
}

TEST_F(FilesTest, WholeFilesReadAsTextOrBytesAndMissingOnesAreLogged) {
    // The length is given because the literal holds a zero byte, where the plain constructor would
    // stop after "a". The six bytes also include a line ending and 0xff, which must come back
    // unchanged.
    const std::string bytes("a\0b\r\n\xff", 6);
    put(first + "/data/binary.bin", bytes);
    put(first + "/data/empty.txt", "");
    EXPECT_EQ(files().getStringFromFile("binary.bin"), bytes);
    EXPECT_EQ(files().getBytesFromFile("binary.bin"),
              (std::vector<unsigned char>(bytes.begin(), bytes.end())));
    EXPECT_EQ(files().getStringFromFile("empty.txt"), "");

    std::vector<std::string> lines;
    // The sink writes into a local vector, so it is taken off again before the ASSERT below, which
    // could leave the test early.
    setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(files().getStringFromFile("gone.txt"), "");
    EXPECT_TRUE(files().getBytesFromFile("gone.bin").empty());
    setLogSink(nullptr);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("gone.txt"), std::string::npos);
}

TEST_F(FilesTest, WritableDirectoryIsCreatedOnFirstUseAndKeptAbsolute) {
    // Two levels are missing here, `data` and `deeper`, and both must be made. The path is given
    // without a closing slash and comes back with one, so callers can append a file name directly.
    files().setWritablePath(dir + "/data/deeper");
    EXPECT_EQ(files().getWritablePath(), dir + "/data/deeper/");
    EXPECT_TRUE(fs::is_directory(dir + "/data/deeper"));

    // A relative --data-dir means the folder where the game was started, wherever it goes.
    fs::path started = fs::current_path();
    fs::current_path(dir);
    files().setWritablePath("relative");
    // The working directory belongs to the whole process, so it is put back. Doing so before the
    // path is read also proves the point: a path resolved late would land under `started` and not
    // under `dir`.
    fs::current_path(started);
    EXPECT_EQ(files().getWritablePath(), dir + "/relative/");
    EXPECT_TRUE(fs::is_directory(dir + "/relative"));
    put(dir + "/relative/stage", "db");
    EXPECT_TRUE(files().isFileExist(files().getWritablePath() + "stage"));
}

TEST_F(FilesTest, FilesOnTheirWayAreLookedUpInOrderAndTheirArrivalIsAnnounced) {
    std::vector<std::string> asked;
    const std::string coming = second + "/sound/background.mp3";
    // Stands in for whatever knows which files are coming: it notes every path it is asked about
    // and says yes to one.
    files().setExpectedFileSource([&](const std::string& path) {
        asked.push_back(path);
        return path == coming ? std::optional<Files::ExpectedFile>({path, 0, 0}) : std::nullopt;
    });
    int heard = 0;
    files().addArrivalListener([&heard] { ++heard; });

    auto expected = files().expectedFileForName("background.mp3");
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(expected->path, coming);
    // Asked in lookup order, up to the one that is coming.
    const std::vector<std::string> order = {
        first + "/data/background.mp3",  second + "/data/background.mp3",
        first + "/res/background.mp3",   second + "/res/background.mp3",
        first + "/fonts/background.mp3", second + "/fonts/background.mp3",
        first + "/sound/background.mp3", coming};
    // Four search paths times two roots: the match in `second`/sound is the eighth question, and
    // the bare roots are never reached. Checked before the next lookup, which would add its own
    // paths to `asked`.
    EXPECT_EQ(asked, order);
    EXPECT_FALSE(files().expectedFileForName("other.mp3").has_value());
    EXPECT_FALSE(files().isFileExist("background.mp3"));  // not here until it is

    files().filesArrived();
    files().filesArrived();
    // Two announcements, two calls: a listener stays registered after the first.
    EXPECT_EQ(heard, 2);
    // The source refers to `asked` and `coming`, which end with this test, so it must be taken off
    // here.
    files().setExpectedFileSource(nullptr);
    EXPECT_FALSE(files().expectedFileForName("background.mp3").has_value());
}
