// The one reader of content files: regular files only, within a size cap;
// anything else is refused without blocking and said in a reason.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "named_pipe.h"
#include "platform/content_file.h"

namespace fs = std::filesystem;

namespace {

// Each test works in its own folder, named from the process id and the test name, so that tests
// running side by side do not share files. The name is built as the fixture is constructed, when
// the current test is already known. SetUp makes the folder and TearDown removes it with whatever
// the test left inside, links and pipes included.
class ContentFileTest : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() /
                   ("vk-content-file-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    std::string write(const std::string& name, const std::string& text) {
        // The unnamed stream is closed at the end of this statement, so the bytes are on disk
        // before the path is handed back. Binary mode keeps them exactly as given.
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    }
};

TEST_F(ContentFileTest, ReadsARegularFileWholeAlsoThroughALink) {
    // The text is 200013 bytes long and has a zero byte near its end. The explicit length 4 keeps
    // that zero; without it the last piece would be empty and a reader that stops at a zero would
    // pass.
    const std::string text = std::string("{\"a\": 1}\n") + std::string(200000, ' ') + std::string("\0end", 4);
    const std::string path = write("data.json", text);
    vk::ContentFile f = vk::readContentFile(path);
    ASSERT_TRUE(f.ok()) << f.why;
    EXPECT_EQ(f.bytes, text);
    fs::create_symlink(path, dir / "link.json");
    EXPECT_EQ(vk::readContentFile((dir / "link.json").string()).bytes, text);
    std::string why;
    EXPECT_TRUE(vk::contentFileUsable(path, why));
}

TEST_F(ContentFileTest, AnythingButARegularFileWithinTheCapIsRefusedWithItsReason) {
    write("exact.json", "12345");
    write("over.json", "123456");
    fs::create_directories(dir / "folder.json");
    // Nothing writes to this pipe, so a reader that simply opened it would wait forever and the
    // test would hang instead of failing.
    vktest::NamedPipe pipe(dir / "pipe.json");
    ASSERT_TRUE(pipe.made());
    const struct {
        std::string path;
        vk::ContentFileStatus status;
        const char* why;
    } cases[] = {
        {(dir / "absent.json").string(), vk::ContentFileStatus::Missing, "is missing"},
        {(dir / "no-folder" / "x.json").string(), vk::ContentFileStatus::Missing, "is missing"},
        {(dir / "folder.json").string(), vk::ContentFileStatus::NotRegular, "is a folder"},
        {(dir / "pipe.json").string(), vk::ContentFileStatus::NotRegular, "is a named pipe"},
        {"/dev/zero", vk::ContentFileStatus::NotRegular, "is a character device"},
        {(dir / "over.json").string(), vk::ContentFileStatus::TooLarge, "more than the 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // With a cap of 5, the six bytes of over.json are one too many.
        const vk::ContentFile f = vk::readContentFile(c.path, 5);
        EXPECT_EQ(f.status, c.status);
        EXPECT_NE(f.why.find(c.why), std::string::npos) << f.why;
        EXPECT_TRUE(f.bytes.empty());
        std::string why;
        // The check that reads nothing out must refuse the same paths for the same reason as the
        // reader.
        EXPECT_FALSE(vk::contentFileUsable(c.path, why, 5));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
    EXPECT_TRUE(vk::readContentFile((dir / "exact.json").string(), 5).ok()) << "the cap itself is allowed";
}

}  // namespace
