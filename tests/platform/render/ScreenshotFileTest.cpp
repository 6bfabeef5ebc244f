// A screenshot is a regular file written whole, or an error with its reason: never a cut PNG on
// a full disk reported as written, never a wait on a FIFO that nobody reads.
#include "platform/render/Window.h"
#include "platform/store/FileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace sh::test {
namespace {

namespace fs = std::filesystem;

// Only Write is replaced, so every other file operation still runs on the real disk. The failure
// is handed back as an error number, which the caller has to turn into text.
struct FullDisk : PosixFileSystem {
    int Write(int, std::string_view) override { return ENOSPC; }
};

// Four bytes for each pixel of a picture 3 wide and 2 high, 24 in all; the size must match the 3
// and 2 passed to WritePng.
const std::vector<uint8_t> kPixels(4 * 3 * 2, 0x80);

std::string Head(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A read that comes up short sets the stream's fail state, so a missing file or one under 8
    // bytes gives an empty string, which can't equal the signature.
    std::string head(8, '\0');
    in.read(head.data(), 8);
    return in ? head : std::string();
}

TEST(ScreenshotFileTest, ReplacesWhatHasTheNameWithAWholePng) {
    struct Case {
        const char* label;
        // An ASSERT inside one of these returns from the lambda only; the test itself goes on.
        void (*make)(const std::string&);
    } cases[] = {
        {"nothing there", [](const std::string&) {}},
        {"an older file", [](const std::string& p) { std::ofstream(p) << "old"; }},
        // Opened for writing, a FIFO waits for a reader for ever.
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        const std::string path = dir.File("shot.png");
        c.make(path);
        std::string error;
        ASSERT_TRUE(WritePng(path, kPixels, 3, 2, error)) << error;
        // symlink_status doesn't follow links, so the name itself must be a regular file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
        EXPECT_EQ(Head(path), "\x89PNG\r\n\x1a\n");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
            << "no temporary file is left";
    }
}

TEST(ScreenshotFileTest, EveryFailureSaysWhyAndLeavesNoFile) {
    TempDir dir;
    FullDisk full;
    struct Case {
        const char* label;
        std::string path;
        FileSystem* fs;
        const char* reason;
    } cases[] = {
        {"a full disk", dir.File("full.png"), &full, "No space left on device"},
        {"a missing folder", dir.File("nowhere/shot.png"), nullptr, "No such file or directory"},
        {"a folder at the name", dir.File("folder"), nullptr, "directory"},
    };
    // The table holds only path strings, so the folder need only exist before the loop reaches its
    // case.
    fs::create_directory(dir.File("folder"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string error;
        EXPECT_FALSE(WritePng(c.path, kPixels, 3, 2, error, c.fs));
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    EXPECT_FALSE(fs::exists(dir.File("full.png")));
    // All the cases share one folder, so a leftover from any of them would raise the count above
    // 1.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
        << "only the folder: no temporary file is left";
}

}  // namespace
}  // namespace sh::test
