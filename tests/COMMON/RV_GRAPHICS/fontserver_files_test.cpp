// Font files: where they live, which names the controller may use,
// checksums, "font.config", the choice of server at start, and font files
// arriving in chunks, honest or hostile.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <string>

#include "FontServer.h"
#include "file_text.h"
#include "fontdownload.h"
#include "rvmsg.h"
#include "scoped_temp_dir.h"
#include "sys_fonts.h"

namespace {

// A fixture that gives each test a fresh temporary directory as the font directory and sets the
// directory back to empty afterwards, so the static setting never carries over into the next test.
class FontFiles : public ::testing::Test
{
protected:
    // m_dir is a member, so it is built before this body runs and its path already exists when it
    // becomes the font directory.
    FontFiles() { CFontServer::SetFontDirectory(CRVString(m_dir.path().c_str())); }
    // This body runs before m_dir is destroyed, so the setting is cleared while the temporary
    // directory still exists.
    ~FontFiles() override { CFontServer::SetFontDirectory(CRVString("")); }

    // Builds the full path that the font server is expected to return for a name in this
    // directory.
    std::string Path(const std::string& sName) const { return m_dir / sName; }
    void WriteFile(const std::string& sName, const std::string& sData) const { WriteFileText(Path(sName), sData); }
    // Every file in the directory, for "nothing else was written".
    int FileCount() const
    {
        // Counts 0 when the directory cannot be opened.
        int n = 0;
        if (DIR* d = opendir(m_dir.path().c_str())) {
            // Any name starting with '.' is skipped, which leaves out "." and ".." and also hidden
            // files.
            while (dirent* e = readdir(d))
                n += e->d_name[0] != '.';
            closedir(d);
        }
        return n;
    }

    ScopedTempDir m_dir;
};

TEST_F(FontFiles, PathsAreInTheFontDirectory)
{
    // Without a name, the path is the bitmap font file "ZVIEWER.FONT" in the directory.
    EXPECT_EQ(CRVString((Path("ZVIEWER.FONT")).c_str()), CFontServer::GetFontFilePath());
    EXPECT_EQ(CRVString(Path("Brand.ttf").c_str()), CFontServer::GetFontFilePath(CRVString("Brand.ttf")));
    // A trailing slash is not doubled; without a directory set, $TMPDIR or /tmp.
    CFontServer::SetFontDirectory(CRVString((m_dir.path() + "/").c_str()));
    EXPECT_EQ(CRVString(Path("a.otf").c_str()), CFontServer::GetFontFilePath(CRVString("a.otf")));
    CFontServer::SetFontDirectory(CRVString(""));
    // An empty directory setting falls back to TMPDIR when it is set and not empty, and to /tmp
    // otherwise.
    const char* pszTmp = getenv("TMPDIR");
    EXPECT_EQ(CRVString(pszTmp && *pszTmp ? pszTmp : "/tmp"), CFontServer::FontDirectory());
}

TEST_F(FontFiles, OnlyPlainNamesOfForeignFilesAreAccepted)
{
    // These are refused: path separators of either kind, a leading dot, control characters, and
    // the reserved file names in any letter case.
    const wchar_t* const bad[] = {
        L"",
        L"../escape.ttf",
        L"sub/dir.ttf",
        L"/etc/passwd",
        L"..\\win.ttf",
        L".hidden.ttf",
        L".",
        L"..",
        L"font.config",
        L"FONT.CONFIG",
        L"ZVIEWER.FONT",
        L"zviewer.font",
        L"servers.txt",
        L"tab\tname.ttf",
        L"nl\n.ttf",
    };
    for (const wchar_t* psz : bad)
        EXPECT_TRUE(CFontServer::GetFontFilePath(CRVString(psz)).IsEmpty()) << psz;
    // The length limit is inclusive: MAX_FONT_NAME + 1 characters are refused, and exactly
    // MAX_FONT_NAME are accepted.
    std::wstring sLong(CFontServer::MAX_FONT_NAME + 1, L'x');
    EXPECT_TRUE(CFontServer::GetFontFilePath(CRVString(sLong.c_str())).IsEmpty());
    sLong.pop_back();
    EXPECT_FALSE(CFontServer::GetFontFilePath(CRVString(sLong.c_str())).IsEmpty());
    // Spaces, non-ASCII letters and dots inside a name are all accepted.
    for (const wchar_t* psz : {L"Brand Sans.ttf", L"caf\u00E9.otf", L"a..b.ttf"})
        EXPECT_FALSE(CFontServer::GetFontFilePath(CRVString(psz)).IsEmpty()) << psz;
}

TEST_F(FontFiles, ChecksumIsTheUnsignedSumOfAllBytes)
{
    // Bytes count as unsigned, so 0xFF adds 255 and 0x80 adds 128: 1 + 2 + 255 + 128 = 386.
    WriteFile("sum.bin", std::string("\x01\x02\xFF\x80", 4));
    EXPECT_EQ(1u + 2u + 255u + 128u, CFontServer::GetFontFileChecksum(CRVString(Path("sum.bin").c_str())));
    // Past 2^32 the sum wraps.
    WriteFile("big.bin", std::string(20000000, '\xFF'));
    // 20,000,000 × 255 = 5,100,000,000, which is more than 2^32 = 4,294,967,296, so the expected
    // sum is 805,032,704.
    EXPECT_EQ((uint32_t)(20000000ull * 255u), CFontServer::GetFontFileChecksum(CRVString(Path("big.bin").c_str())));
    // A missing file and an empty path both give 0, the same as an empty file would.
    EXPECT_EQ(0u, CFontServer::GetFontFileChecksum(CRVString(Path("missing").c_str())));
    EXPECT_EQ(0u, CFontServer::GetFontFileChecksum(CRVString("")));
}

TEST_F(FontFiles, ConfigRoundTripAndItsFileLayout)
{
    int iType = -1;
    CRVString sName;
    // Before anything is saved, there is no config file and the load returns 0.
    EXPECT_EQ(0, CFontServer::LoadFontServerConfig(&iType, &sName));

    CFontServer::SaveFontServerConfig(FONTSERVER_TYPE_FT, CRVString(L"Brand.ttf"));
    ASSERT_EQ(1, CFontServer::LoadFontServerConfig(&iType, &sName));
    EXPECT_EQ(FONTSERVER_TYPE_FT, iType);
    EXPECT_EQ(sName, "Brand.ttf");
    // One int, then the name as a counted 8-bit string.
    EXPECT_EQ(std::string("\x01\x00\x00\x00\x09\x00\x00\x00"
                          "Brand.ttf",
                  17),
        ReadFileText(Path("font.config")));

    // An empty name round-trips as empty.
    CFontServer::SaveFontServerConfig(FONTSERVER_TYPE_DEFAULT, CRVString(""));
    ASSERT_EQ(1, CFontServer::LoadFontServerConfig(&iType, &sName));
    EXPECT_EQ(FONTSERVER_TYPE_DEFAULT, iType);
    EXPECT_TRUE(sName.IsEmpty());

    // Damaged: the name is cut short.
    WriteFile("font.config",
        std::string("\x01\x00\x00\x00\x09\x00\x00\x00"
                    "Bra",
            11));
    // The header claims 9 name bytes but only 3 follow, so the load fails.
    EXPECT_EQ(0, CFontServer::LoadFontServerConfig(&iType, &sName));
}

TEST_F(FontFiles, StartChoosesTheSystemServerWhateverTheConfigSays)
{
    struct CASE
    {
        const char* pszConfig;  // null: no config file
        int iType;
        const char* pszFontFile;  // written when not null
    } cases[] = {
        {nullptr, 0, nullptr},
        {"x", FONTSERVER_TYPE_DEFAULT, nullptr},
        {"Brand.ttf", FONTSERVER_TYPE_FT, nullptr},  // the file is missing
        {"Brand.ttf", FONTSERVER_TYPE_FT, ""},       // the file is empty
        // There and not empty: a FreeType server would draw it; until this
        // build has one, the system's server does.
        {"Brand.ttf", FONTSERVER_TYPE_FT, "font data"},
    };
    CWithSysFonts system;
    // The cases share one directory and run in order: the "missing" case depends on no earlier
    // case having written Brand.ttf.
    for (const CASE& t : cases) {
        if (t.pszConfig)
            CFontServer::SaveFontServerConfig(t.iType, CRVString(t.pszConfig));
        if (t.pszFontFile)
            WriteFile("Brand.ttf", t.pszFontFile);
        // The caller owns the returned server, which is deleted at the end of each case.
        CFontServer* pServer = CFontServer::CreateFontServer();
        ASSERT_NE(nullptr, pServer);
        EXPECT_EQ(FONTSERVER_TYPE_DEFAULT, pServer->ServerType());
        // The system server measures text.
        EXPECT_GT(pServer->GetTextExtent(20, CRVString("Hall")).cx, 0);
        delete pServer;
    }
}

TEST_F(FontFiles, BitmapFontFileLengthForTheSessionStart)
{
    // There is no ZVIEWER.FONT yet, so the length is 0.
    EXPECT_EQ(0, CFontServer::GetFontFileLength());
    WriteFile("ZVIEWER.FONT", std::string(1234, 'f'));
    EXPECT_EQ(1234, CFontServer::GetFontFileLength());
}

// ---- chunked downloads ----

class FontDownload : public FontFiles
{
protected:
    CFontDownload::RESULT Add(int iTotal, long long llOffset, const std::string& s)
    {
        // Passes the string's bytes and its size as an int.
        return m_dl.Add(iTotal, llOffset, reinterpret_cast<const unsigned char*>(s.data()), (int)s.size());
    }
    CFontDownload m_dl;
};

TEST_F(FontDownload, ChunksBecomeTheFileOnlyWhenComplete)
{
    const std::string sPath = Path("Brand.ttf");
    ASSERT_EQ(1, m_dl.Begin(CRVString(sPath.c_str())));
    EXPECT_EQ(CFontDownload::CHUNK_MORE, Add(10, 0, "0123"));
    // An empty chunk at the expected offset is accepted and does not move the offset.
    EXPECT_EQ(CFontDownload::CHUNK_MORE, Add(10, 4, ""));
    // The chunks go to "<path>.part"; nothing appears at the final path until the total is
    // reached.
    EXPECT_FALSE(FileExists(sPath));
    EXPECT_EQ(CFontDownload::CHUNK_MORE, Add(10, 4, "456"));
    // An offset of -1 is accepted here for the chunk that follows the 7 bytes already written.
    EXPECT_EQ(CFontDownload::CHUNK_DONE, Add(10, -1, "789"));
    EXPECT_EQ("0123456789", ReadFileText(sPath));
    EXPECT_FALSE(FileExists(sPath + ".part"));
    EXPECT_FALSE(m_dl.IsOpen());
    // The digits are the bytes 48 to 57, so the sum is 10 × 48 + 45 = 525.
    EXPECT_EQ((uint32_t)(10 * '0' + 45), CFontServer::GetFontFileChecksum(CRVString(sPath.c_str())));
}

TEST_F(FontDownload, AFontInUseIsReplacedWholeNotOverwritten)
{
    const std::string sPath = Path("Brand.ttf");
    WriteFile("Brand.ttf", "old font");
    ASSERT_EQ(1, m_dl.Begin(CRVString(sPath.c_str())));
    EXPECT_EQ(CFontDownload::CHUNK_MORE, Add(6, 0, "new"));
    // The old file stays readable until the last chunk replaces it.
    EXPECT_EQ("old font", ReadFileText(sPath));
    EXPECT_EQ(CFontDownload::CHUNK_DONE, Add(6, 3, "ttf"));
    EXPECT_EQ("newttf", ReadFileText(sPath));
}

// Links planted in the font directory (at a download's partial file, at a
// font, at "font.config") are replaced, never written through or read.
TEST_F(FontDownload, PlantedLinksAreNeverWrittenThroughOrRead)
{
    ScopedTempDir elsewhere;
    const std::string sTarget = elsewhere / "secret";
    // The target holds a valid config (type 1, name "X"), so a load that followed the link would
    // succeed.
    WriteFileText(sTarget, std::string("\x01\x00\x00\x00\x01\x00\x00\x00X", 9));
    const std::string sPath = Path("Brand.ttf"), sConfig = Path("font.config");
    for (const std::string& sLink : {sPath + ".part", sPath, sConfig})
        ASSERT_EQ(0, symlink(sTarget.c_str(), sLink.c_str())) << sLink;

    int iType = -1;
    CRVString sName;
    // The load returns 0 even though the linked file is a valid config.
    EXPECT_EQ(0, CFontServer::LoadFontServerConfig(&iType, &sName));  // a link is not read
    // The checksum is 0, not the sum of the target's bytes.
    EXPECT_EQ(0u, CFontServer::GetFontFileChecksum(CRVString(sPath.c_str())));

    ASSERT_EQ(1, m_dl.Begin(CRVString(sPath.c_str())));
    EXPECT_EQ(CFontDownload::CHUNK_DONE, Add(3, 0, "new"));
    CFontServer::SaveFontServerConfig(FONTSERVER_TYPE_FT, CRVString(L"Brand.ttf"));
    // The outside file is unchanged after both the download and the config save.
    EXPECT_EQ(std::string("\x01\x00\x00\x00\x01\x00\x00\x00X", 9), ReadFileText(sTarget));
    EXPECT_EQ("new", ReadFileText(sPath));
    // The reload succeeds, so the saved config is a real file in place of the link.
    ASSERT_EQ(1, CFontServer::LoadFontServerConfig(&iType, &sName));
    EXPECT_EQ(sName, "Brand.ttf");
}

// Without a usable cache, fonts are not stored: no path, no download, no
// config, and nothing written anywhere.
TEST_F(FontDownload, WithoutADirectoryNothingIsStored)
{
    // This differs from SetFontDirectory with an empty string, which falls back to TMPDIR or /tmp.
    CFontServer::SetNoFontDirectory();
    EXPECT_TRUE(CFontServer::FontDirectory().IsEmpty());
    EXPECT_TRUE(CFontServer::GetFontFilePath().IsEmpty());
    EXPECT_TRUE(CFontServer::GetFontFilePath(CRVString("Brand.ttf")).IsEmpty());
    EXPECT_EQ(0, CFontServer::GetFontFileLength());
    CFontServer::SaveFontServerConfig(FONTSERVER_TYPE_FT, CRVString(L"Brand.ttf"));
    int iType = -1;
    CRVString sName;
    EXPECT_EQ(0, CFontServer::LoadFontServerConfig(&iType, &sName));
    // Begin refuses the empty path that GetFontFilePath returns here.
    EXPECT_EQ(0, m_dl.Begin(CFontServer::GetFontFilePath(CRVString("Brand.ttf"))));
    EXPECT_EQ(0, FileCount());
    // A directory set again ends it.
    CFontServer::SetFontDirectory(CRVString(m_dir.path().c_str()));
    // Setting a directory again restores normal paths.
    EXPECT_EQ(CRVString(Path("Brand.ttf").c_str()), CFontServer::GetFontFilePath(CRVString("Brand.ttf")));
}

TEST_F(FontDownload, HostileChunksEndTheDownloadAndLeaveNothing)
{
    const int MAX = CFontServer::MAX_FONT_FILE_BYTES;
    struct CASE
    {
        const char* pszWhat;
        int iTotal;
        long long llOffset;
        int iLength;  // -1: the string's length
    } cases[] = {
        {"total of 0", 0, 0, -1},
        {"negative total", -5, 0, -1},
        {"huge total", MAX + 1, 0, -1},
        {"int-max total", 0x7FFFFFFF, 0, -1},
        {"total changes", 99, 4, -1},
        {"offset beyond the total", 10, 1000, -1},
        {"offset behind", 10, 0, -1},
        {"offset ahead", 10, 8, -1},
        {"negative length", 10, 4, -7},
        {"runs past the total", 10, 4, 7},
    };
    for (const CASE& t : cases) {
        // Each case starts a new download of f.ttf, sends a valid 4-byte chunk of total 10, and
        // then sends the bad chunk.
        ASSERT_EQ(1, m_dl.Begin(CRVString(Path("f.ttf").c_str())));
        // A good first chunk, then the bad one.
        ASSERT_EQ(CFontDownload::CHUNK_MORE, Add(10, 0, "0123")) << t.pszWhat;
        // Lengths of -1 and -7 both send 2 bytes; -1 declares 2 and -7 declares -7. The "runs
        // past" case declares 7 at offset 4, which ends at 11, beyond the total of 10.
        std::string sData(t.iLength > 0 ? (size_t)t.iLength : 2, 'x');
        int iLength = t.iLength == -1 ? 2 : t.iLength;
        EXPECT_EQ(CFontDownload::CHUNK_REFUSED,
            m_dl.Add(t.iTotal, t.llOffset, reinterpret_cast<const unsigned char*>(sData.data()), iLength))
            << t.pszWhat;
        // A refusal closes the download and deletes its partial file.
        EXPECT_FALSE(m_dl.IsOpen()) << t.pszWhat;
        EXPECT_EQ(0, FileCount()) << t.pszWhat;
        // Nothing more is taken until a new download begins.
        EXPECT_EQ(CFontDownload::CHUNK_REFUSED, Add(10, 4, "456789")) << t.pszWhat;
        EXPECT_EQ(0, FileCount()) << t.pszWhat;
    }
    // A first chunk announcing a size beyond the limit: nothing is written.
    ASSERT_EQ(1, m_dl.Begin(CRVString(Path("f.ttf").c_str())));
    // The oversize total is refused before anything is written.
    EXPECT_EQ(CFontDownload::CHUNK_REFUSED, Add(MAX + 1, 0, "0123"));
    EXPECT_EQ(0, FileCount());
}

TEST_F(FontDownload, AnUnwritablePlaceOrAnEmptyPathIsRefusedAtTheStart)
{
    // Begin fails when the parent directory does not exist.
    EXPECT_EQ(0, m_dl.Begin(CRVString(Path("no/such/dir/f.ttf").c_str())));
    EXPECT_EQ(0, m_dl.Begin(CRVString("")));
    EXPECT_FALSE(m_dl.IsOpen());
    // After a failed Begin, no download is open, so chunks are refused.
    EXPECT_EQ(CFontDownload::CHUNK_REFUSED, Add(4, 0, "abcd"));
}

TEST_F(FontDownload, UnfinishedDownloadIsRemovedWithItsObject)
{
    {
        CFontDownload dl;
        ASSERT_EQ(1, dl.Begin(CRVString(Path("f.ttf").c_str())));
        std::string s = "half";
        dl.Add(8, 0, reinterpret_cast<const unsigned char*>(s.data()), 4);
        // The partial file is the only file in the directory.
        EXPECT_EQ(1, FileCount());
    }
    // Destroying the object removed the unfinished partial file.
    EXPECT_EQ(0, FileCount());
}

// The server's side: 8301 chunks (int total, int length, bytes).
class FontServerDownload : public FontFiles
{
protected:
    // Builds a chunk message: the total, a declared length (which can differ from the bytes
    // actually sent), then the data. ResetRead lets the receiver read from the start.
    static CRVMSG* Chunk(int iTotal, const std::string& s, int iLength = -1, short sID = 8301, short sSender = 3456)
    {
        CRVMSG* pMsg = new CRVMSG(sSender, sID, 0, 1);
        pMsg->PutInt(iTotal);
        pMsg->PutInt(iLength < 0 ? (int)s.size() : iLength);
        pMsg->PutData(reinterpret_cast<const unsigned char*>(s.data()), (int)s.size());
        pMsg->ResetRead();
        return pMsg;
    }
    int End(CRVMSG* pMsg)
    {
        // Takes ownership of the message and deletes it once the server has read it.
        int r = m_server.EndDownloadFontFile(pMsg);
        delete pMsg;
        return r;
    }
    CFontServer m_server;
};

TEST_F(FontServerDownload, WithoutASessionNothingIsAskedAndNothingLeftBehind)
{
    // Even a valid plain name is refused, and no file is created.
    EXPECT_EQ(0, m_server.BeginDownloadFontFile(CRVString("Brand.ttf")));
    EXPECT_FALSE(m_server.IsDownloading());
    EXPECT_EQ(0, FileCount());
    EXPECT_EQ(0, m_server.BeginDownloadFontFile(CRVString("../Brand.ttf")));
    // A chunk with no download open is refused.
    EXPECT_EQ(0, End(Chunk(4, "abcd")));
    EXPECT_EQ(0, FileCount());
}

}  // namespace
