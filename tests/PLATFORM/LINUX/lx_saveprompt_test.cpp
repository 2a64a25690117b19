/*
 * Checks the path helpers of the save prompt. An extension is added unless the path already ends
 * in it, in any letter case, and an empty extension adds nothing. A default path is built from a
 * directory, with or without a trailing slash. A path becomes a file URL, and a relative path is
 * resolved against the working directory.
 */
#include "lx_saveprompt.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(LxSavePrompt, PathHelpers)
{
    struct
    {
        const char* pszPath;
        const char* pszExt;
        const char* pszWant;
    } const cases[] = {
        {"/home/u/report", "pdf", "/home/u/report.pdf"}, {"/home/u/report.pdf", "pdf", "/home/u/report.pdf"},
        {"/home/u/REPORT.PDF", "pdf", "/home/u/REPORT.PDF"}, {"/home/u/report.txt", "pdf", "/home/u/report.txt.pdf"},
        {"/home/u/report", "", "/home/u/report"}, {".pdf", "pdf", ".pdf.pdf"},  // a bare extension is no file name
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.pszWant, LxSavePathWithExt(c.pszPath, c.pszExt)) << c.pszPath << " + " << c.pszExt;

    EXPECT_EQ("/home/u/untitled.csv", LxDefaultSavePath("csv", "/home/u"));
    EXPECT_EQ("/home/u/untitled.csv", LxDefaultSavePath("csv", "/home/u/"));
    EXPECT_EQ("./untitled", LxDefaultSavePath("", ""));

    EXPECT_EQ("file:///tmp/a b.txt", LxPathToFileURL("/tmp/a b.txt"));
    // The expected URL for a relative path is built from getcwd, so it uses the same directory the
    // helper resolves against.
    char cwd[4096];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
    EXPECT_EQ(std::string("file://") + cwd + "/x.bin", LxPathToFileURL("x.bin"));
}

}  // namespace
