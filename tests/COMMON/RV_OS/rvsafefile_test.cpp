/*
 * Tests the open and replace functions of rvsafefile.h and CRVFile's use of them. Reads accept
 * only regular files within a size limit, and with RV_SAFE_NOFOLLOW they also refuse links. Fifos
 * and directories are refused at once. Replacement writes the new content beside the target under
 * a temporary name and renames it into place only on commit, so a link planted at either name
 * never has its target written. Each test starts with a file named victim holding "precious" for
 * planted links to point at, so a write through a link would show in its content.
 */
#include "rvsafefile.h"

#include "rvfile.h"
#include "scoped_temp_dir.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

bool IsLink(const std::string& path)
{
    // lstat examines the link itself, not its target.
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool IsRegular(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

class SafeFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok());
        WriteText(victim, "precious");
    }
    ScopedTempDir dir;
    const std::string victim = dir / "victim";  // what a planted link points at
    const std::string path = dir / "file";
};

// ------------------------------------------------------------ reading

TEST_F(SafeFileTest, ReadingKeepsOnlyRegularFilesOfBoundedSize)
{
    WriteText(path, "12345");
    ASSERT_EQ(0, symlink(victim.c_str(), (dir / "link").c_str()));
    ASSERT_EQ(0, mkfifo((dir / "fifo").c_str(), 0600));
    ASSERT_EQ(0, mkdir((dir / "sub").c_str(), 0700));
    const struct
    {
        const char* name;
        // err is the errno expected when the open fails. On success size receives the file's size.
        int flags;
        int64_t max;
        int err;  // 0: opens
    } cases[] = {
        {"file", 0, 5, 0},
        {"file", RV_SAFE_NOFOLLOW, 5, 0},
        {"file", 0, 4, EFBIG},
        {"link", 0, 100, 0},                     // a user's own link is followed...
        {"link", RV_SAFE_NOFOLLOW, 100, ELOOP},  // ...unless it must not be
        {"fifo", 0, 100, EINVAL},                // refused at once, never waited on
        {"sub", 0, 100, EINVAL},
        {"missing", 0, 100, ENOENT},
    };
    for (const auto& c : cases) {
        int64_t size = -1;
        // errno is cleared so a value left by an earlier case cannot satisfy the check.
        errno = 0;
        const int fd = RVOpenFileForRead((dir / c.name).c_str(), c.flags, c.max, &size);
        if (c.err == 0) {
            ASSERT_GE(fd, 0) << c.name << ": " << strerror(errno);
            EXPECT_EQ(0, fcntl(fd, F_GETFL) & O_NONBLOCK) << c.name;  // reads block as usual
            EXPECT_GT(size, 0) << c.name;
            close(fd);
        } else {
            EXPECT_EQ(-1, fd) << c.name;
            EXPECT_EQ(c.err, errno) << c.name;
        }
    }

    std::string text;
    EXPECT_EQ(1, RVReadWholeFile(path.c_str(), RV_SAFE_NOFOLLOW, 5, &text));
    EXPECT_EQ("12345", text);
    // A refused whole-file read leaves the output text empty, not holding the previous file's
    // content.
    EXPECT_EQ(0, RVReadWholeFile((dir / "fifo").c_str(), 0, 100, &text));
    EXPECT_EQ("", text);
}

TEST_F(SafeFileTest, WritingByNameRefusesAFifoWithoutWaiting)
{
    ASSERT_EQ(0, mkfifo((dir / "fifo").c_str(), 0600));
    // A fifo with no reader is refused with -1 at once instead of blocking.
    EXPECT_EQ(-1, RVOpenFileForWrite((dir / "fifo").c_str(), O_TRUNC, 0600));
    const int fd = RVOpenFileForWrite(path.c_str(), O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_TRUE(IsRegular(path));
}

// ------------------------------------------------------------ replacing

TEST_F(SafeFileTest, ReplacingNeverWritesThroughAPlantedLink)
{
    const struct
    {
        const char* what;
        std::string linkAt;  // where the link is planted
    } cases[] = {
        {"link at the temporary name", path + ".tmp"},
        {"link at the real name", path},
    };
    for (const auto& c : cases) {
        // Removes the previous case's result so that the link can be planted at the real name.
        unlink(path.c_str());
        ASSERT_EQ(0, symlink(victim.c_str(), c.linkAt.c_str())) << c.what;
        // With the link at either name, the result must be a regular 0600 file holding the new
        // data, with the victim untouched and no temporary name left behind.
        ASSERT_EQ(1, RVReplaceFileWith(path.c_str(), "new", 3)) << c.what << ": " << strerror(errno);
        EXPECT_EQ("precious", ReadText(victim)) << c.what;
        EXPECT_TRUE(IsRegular(path)) << c.what;
        EXPECT_EQ("new", ReadText(path)) << c.what;
        EXPECT_FALSE(IsLink(path + ".tmp")) << c.what;
        EXPECT_NE(0, access((path + ".tmp").c_str(), F_OK)) << c.what;
        struct stat st;
        ASSERT_EQ(0, stat(path.c_str(), &st));
        EXPECT_EQ(0600u, st.st_mode & 0777) << c.what;
    }
}

TEST_F(SafeFileTest, OnlyACommittedFileTakesTheName)
{
    WriteText(path, "old");
    WriteText(path + ".part", "stale");  // left by a crash
    {
        CRVReplaceFile file(path.c_str(), ".part");
        ASSERT_EQ(1, file.Begin());
        EXPECT_EQ("", ReadText(path + ".part"));  // made afresh
        ASSERT_EQ(1, file.Write("half", 4));
        // Discard removes the temporary file and leaves the real one unchanged.
        file.Discard();
    }
    EXPECT_EQ("old", ReadText(path));
    EXPECT_NE(0, access((path + ".part").c_str(), F_OK));
    {
        CRVReplaceFile file(path.c_str(), ".part");
        ASSERT_EQ(1, file.Begin());
        ASSERT_EQ(1, file.Write("half", 4));
    }  // dropped without a commit
    EXPECT_EQ("old", ReadText(path));
    EXPECT_NE(0, access((path + ".part").c_str(), F_OK));

    // When the directory cannot be used, Begin fails, and Write and Commit after it also return 0.
    CRVReplaceFile nowhere((dir / "no/such/dir/file").c_str());
    EXPECT_EQ(0, nowhere.Begin());
    EXPECT_EQ(0, nowhere.Write("x", 1));
    EXPECT_EQ(0, nowhere.Commit());
}

// ------------------------------------------------------------ CRVFile

TEST_F(SafeFileTest, FileReadsOnlyPlainFilesAndReplacesSafely)
{
    ASSERT_EQ(0, mkfifo((dir / "fifo").c_str(), 0600));
    ASSERT_EQ(0, symlink(victim.c_str(), (dir / "link").c_str()));
    // Through CRVFile, a fifo or a link counts as not existing, cannot be opened for reading, and
    // gives 0 for both checksum and length.
    for (const char* name : {"fifo", "link"}) {
        CRVFile f((dir / name).c_str());
        EXPECT_EQ(0, f.Exists()) << name;
        EXPECT_EQ(0, f.Open(RV_FILE_READ)) << name;
        EXPECT_EQ(0u, f.GetCheckSum()) << name;
        EXPECT_EQ(0, f.GetLength()) << name;
    }
    CRVFile toFifo((dir / "fifo").c_str());
    EXPECT_EQ(0, toFifo.Open(RV_FILE_WRITE));  // no reader: refused, not waited for

    // A replacement: written beside the real file, in place at Close.
    ASSERT_EQ(0, symlink(victim.c_str(), (path + ".tmp").c_str()));
    WriteText(path, "old");
    CRVFile f(path.c_str());
    ASSERT_EQ(1, f.Open(RV_FILE_REPLACE));
    ASSERT_EQ(1, f.WriteDWORD(0x64636261));
    EXPECT_EQ(4, f.GetLength());  // what is written so far
    EXPECT_EQ("old", ReadText(path));
    ASSERT_EQ(1, f.Close());
    EXPECT_EQ("abcd", ReadText(path));
    // The link planted at the .tmp name was not written through.
    EXPECT_EQ("precious", ReadText(victim));

    // Discarded, or dropped before Close: the file stays as it was.
    ASSERT_EQ(1, f.OpenReplacing(".part"));
    ASSERT_EQ(1, f.WriteDWORD(1));
    f.Discard();
    EXPECT_EQ("abcd", ReadText(path));
    EXPECT_NE(0, access((path + ".part").c_str(), F_OK));
    {
        // A replacing CRVFile destroyed without Close leaves the file unchanged and removes its
        // .tmp file.
        CRVFile g(path.c_str());
        ASSERT_EQ(1, g.Open(RV_FILE_REPLACE));
        ASSERT_EQ(1, g.WriteDWORD(2));
    }
    EXPECT_EQ("abcd", ReadText(path));
    EXPECT_NE(0, access((path + ".tmp").c_str(), F_OK));
}

}  // namespace
