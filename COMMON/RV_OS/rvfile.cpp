// CRVFile: the stream, the write cache and the read cache. The typed value
// encodings are in rvfilevalues.cpp.
#include "rvfile.h"

#include "rvdebug.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

CRVFile::CRVFile(const CRVString& path, int cacheSize)
    : m_sPath(path),
      m_pFile(nullptr),
      m_pReplace(nullptr),
      m_bInfoValid(0),
      m_pCache(nullptr),
      m_nCacheSize(0),
      m_nCacheFill(0),
      m_nCachePos(0),
      m_eMode(0)
{
    std::memset(&m_Info, 0, sizeof m_Info);
    // A path with no narrow form names no file: every open then fails.
    if (!FixPath(m_sPath))
        m_sPath = CRVString(TYPE_CHAR);
    RV_ASSERT(cacheSize >= 0);
    if (cacheSize < 0)
        cacheSize = RV_FILE_CACHE_DEFAULT;
    // At least one byte is allocated, so a zero cache size still gets a pointer. With m_nCacheSize
    // 0, every Write and every ReadBytesBuffered goes straight to the stream.
    m_pCache = static_cast<uint8_t*>(std::malloc(cacheSize ? (size_t)cacheSize : 1));
    // Without memory for the cache the file still works, uncached.
    m_nCacheSize = m_pCache ? cacheSize : 0;
}

CRVFile::~CRVFile()
{
    // Discard rather than Close, so a replacement still open is dropped instead of taking the
    // path's name; other modes still get their cache written out.
    Discard();
    std::free(m_pCache);
}

FILE* CRVFile::OpenStream(int mode, const char* pszTempSuffix)
{
    switch (mode) {
    case RV_FILE_READ:
        return RVStreamOn(RVOpenFileForRead(PathText(), RV_SAFE_NOFOLLOW, INT64_MAX), "rb");
    case RV_FILE_WRITE:
        return RVStreamOn(RVOpenFileForWrite(PathText(), O_TRUNC, 0666), "wb");
    case RV_FILE_APPEND:
        return RVStreamOn(RVOpenFileForWrite(PathText(), O_APPEND, 0666), "ab");
    case RV_FILE_REPLACE:
        // The replacement owns the stream it hands out, so it is deleted here when Begin fails,
        // and Close later commits or discards it instead of calling fclose.
        m_pReplace = new CRVReplaceFile(PathText(), pszTempSuffix);
        if (m_pReplace->Begin())
            return m_pReplace->Stream();
        delete m_pReplace;
        m_pReplace = nullptr;
        return nullptr;
    default:
        return nullptr;
    }
}

int CRVFile::Open(int mode, int, int, int) { return OpenMode(mode, ".tmp"); }

int CRVFile::OpenReplacing(const char* pszTempSuffix) { return OpenMode(RV_FILE_REPLACE, pszTempSuffix); }

int CRVFile::OpenMode(int mode, const char* pszTempSuffix)
{
    Close();
    // An empty path, which is also what a failed FixPath leaves, opens nothing.
    if (!*PathText())
        return 0;
    m_pFile = OpenStream(mode, pszTempSuffix);
    if (!m_pFile)
        return 0;
    // Writes are gathered in our own cache; a second buffer in the stream
    // would only delay them and copy them once more.
    if (mode != RV_FILE_READ)
        std::setvbuf(m_pFile, nullptr, _IONBF, 0);
    m_eMode = mode;
    m_nCacheFill = m_nCachePos = 0;
    return 1;
}

int CRVFile::Close()
{
    if (!m_pFile)
        return 1;
    // Pending bytes go out before the stream is released; a short write turns the replacement into
    // a discard below.
    int ok = WriteCache();
    if (m_pReplace) {
        // A replacement short of any byte leaves the old file in place.
        if (ok)
            ok = m_pReplace->Commit();
        else
            m_pReplace->Discard();
        delete m_pReplace;
        m_pReplace = nullptr;
    } else if (std::fclose(m_pFile) != 0) {
        ok = 0;
    }
    m_pFile = nullptr;
    m_eMode = 0;
    m_nCacheFill = m_nCachePos = 0;
    return ok;
}

void CRVFile::Discard()
{
    if (!m_pReplace) {
        Close();
        return;
    }
    m_pReplace->Discard();
    delete m_pReplace;
    m_pReplace = nullptr;
    m_pFile = nullptr;
    m_eMode = 0;
    m_nCacheFill = m_nCachePos = 0;
}

int CRVFile::IsOpen() const { return m_pFile != nullptr; }

int CRVFile::Exists()
{
    const int fd = RVOpenFileForRead(PathText(), RV_SAFE_NOFOLLOW, INT64_MAX);
    if (fd < 0)
        return 0;
    close(fd);
    return 1;
}

int64_t CRVFile::GetLength()
{
    // Bytes still in the cache belong to the file as far as the caller knows;
    // an open file is asked directly (a replacement is not at the path yet).
    if (IsWriting()) {
        WriteCache();
        std::fflush(m_pFile);
    }
    // An open file is examined through its descriptor. A closed one is examined with lstat, so a
    // symbolic link at the path is not followed and fails the regular-file test.
    m_bInfoValid = (m_pFile ? fstat(fileno(m_pFile), &m_Info) : lstat(PathText(), &m_Info)) == 0;
    if (!m_bInfoValid || !S_ISREG(m_Info.st_mode)) {
        RVLog(RV_LOG_DEBUG, "Bad stat on file %s", PathText());
        return 0;
    }
    return (int64_t)m_Info.st_size;
}

uint32_t CRVFile::GetCheckSum()
{
    // An open read stream is summed from the start and left rewound; in any
    // other state a private stream is used so that this object's is untouched.
    FILE* f;
    if (IsReading()) {
        f = m_pFile;
        // Read-ahead bytes would no longer match the stream after the rewind, so they are dropped
        // first.
        DropReadCache();
        std::rewind(f);
    } else {
        // Pending writes are flushed first so that a separate read stream on the path sees them.
        if (IsWriting() && !Flush())
            return 0;
        f = RVStreamOn(RVOpenFileForRead(PathText(), RV_SAFE_NOFOLLOW, INT64_MAX), "rb");
        if (!f)
            return 0;
    }
    uint8_t block[10000];
    uint32_t sum = 0;
    size_t n;
    // The sum wraps modulo 2^32: bytes 0xFF and 0x01 give 0x100.
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) {
        for (size_t i = 0; i < n; ++i)
            sum += block[i];
    }
    int failed = std::ferror(f);
    if (f == m_pFile)
        std::rewind(f);
    else
        std::fclose(f);
    return failed ? 0 : sum;
}

int CRVFile::WriteCache()
{
    if (!IsWriting() || !m_nCacheFill)
        return 1;
    size_t n = (size_t)m_nCacheFill;
    // The fill is cleared before fwrite, so after a short write the failure is reported once and
    // those bytes are not written again.
    m_nCacheFill = 0;
    return std::fwrite(m_pCache, 1, n, m_pFile) == n;
}

int CRVFile::Write(const void* data, int n)
{
    if (!IsWriting() || n < 0 || (n && !data))
        return 0;
    if (!n)
        return 1;
    // With 5000 bytes, a fill of 4000 plus n of 1000 reaches 5000 and flushes first, so the cache
    // never fills completely.
    if ((int64_t)m_nCacheFill + n >= m_nCacheSize && !WriteCache())
        return 0;
    // A block as large as the cache bypasses it, after the flush above so byte order is kept; n of
    // 6000 is written directly.
    if (n >= m_nCacheSize)
        return std::fwrite(data, 1, (size_t)n, m_pFile) == (size_t)n;
    std::memcpy(m_pCache + m_nCacheFill, data, (size_t)n);
    m_nCacheFill += n;
    return 1;
}

int CRVFile::WriteBytes(const void* data, int n) { return Write(data, n); }

int CRVFile::ReadBytes(void* buffer, int n) { return ReadThroughCache(buffer, n, 0); }

int CRVFile::ReadBytesBuffered(void* buffer, int n) { return ReadThroughCache(buffer, n, 1); }

int CRVFile::ReadThroughCache(void* buffer, int n, int bRefill)
{
    if (!IsReading() || n < 0 || (n && !buffer))
        return 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    int cached = m_nCacheFill - m_nCachePos;
    int take = n < cached ? n : cached;
    std::memcpy(out, m_pCache + m_nCachePos, (size_t)take);
    m_nCachePos += take;
    int rest = n - take;
    if (!rest)
        return 1;
    // Without refilling, or when the remainder exceeds the whole cache, the rest is read straight
    // into the caller's buffer.
    if (!bRefill || rest > m_nCacheSize)
        return std::fread(out + take, 1, (size_t)rest, m_pFile) == (size_t)rest;
    // With a 5000-byte cache, 3 cached bytes and n of 10, the cache is refilled and 7 bytes are
    // copied out. If only 4 remained, 7 bytes arrive in all and 0 is returned.
    m_nCacheFill = (int)std::fread(m_pCache, 1, (size_t)m_nCacheSize, m_pFile);
    m_nCachePos = rest < m_nCacheFill ? rest : m_nCacheFill;
    std::memcpy(out + take, m_pCache, (size_t)m_nCachePos);
    return m_nCachePos == rest;
}

int CRVFile::Seek(long offset, int whence)
{
    if (!m_pFile || (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END))
        return 0;
    // The cache is emptied first so that the stream position equals the logical position before
    // fseek.
    if (IsWriting()) {
        if (!WriteCache())
            return 0;
        return std::fseek(m_pFile, offset, whence) == 0;
    }
    long unread = m_nCacheFill - m_nCachePos;
    if (unread > 0) {
        long ahead = -1;  // how far forward inside the cache, if it is
        if (whence == SEEK_CUR) {
            ahead = offset;
        } else if (whence == SEEK_SET) {
            // SEEK_SET becomes a distance from the logical position. At 100 with 50 unread bytes,
            // a seek to 130 only moves m_nCachePos by 30.
            long here = GetFilePointer();
            if (here >= 0)
                ahead = offset - here;
        }
        if (ahead >= 0 && ahead <= unread) {
            m_nCachePos += (int)ahead;
            return 1;
        }
    }
    // The stream stands `unread` bytes past the logical position.
    if (whence == SEEK_CUR) {
        if (offset < LONG_MIN + unread)
            return 0;
        // SEEK_CUR of -10 with 40 unread bytes seeks the stream by -50, because the stream stands
        // 40 bytes beyond the logical position.
        offset -= unread;
    }
    DropReadCache();
    return std::fseek(m_pFile, offset, whence) == 0;
}

int CRVFile::SeekFast(long offset, int whence) { return Seek(offset, whence); }

long CRVFile::GetFilePointer()
{
    if (!m_pFile)
        return -1;
    long at = std::ftell(m_pFile);
    if (at < 0)
        return -1;
    // When writing, the stream lags by the pending bytes: 200 plus 30 cached gives 230. When
    // reading, it leads by the unread bytes: 300 with 20 unread gives 280.
    if (IsWriting())
        return at + m_nCacheFill;
    return at - (m_nCacheFill - m_nCachePos);
}

int CRVFile::Flush()
{
    if (!m_pFile)
        return 0;
    if (!IsWriting())
        return 1;
    int ok = WriteCache();
    return std::fflush(m_pFile) == 0 && ok;
}

int CRVFile::SetBufferSize(int n)
{
    // A cache smaller than the fill would lose pending or unread bytes. Cache positions stay valid
    // because the first m_nCacheFill bytes are kept.
    if (n < 0 || n < m_nCacheFill)
        return 0;
    uint8_t* cache = static_cast<uint8_t*>(std::malloc(n ? (size_t)n : 1));
    if (!cache)
        return 0;
    std::memcpy(cache, m_pCache, (size_t)m_nCacheFill);
    std::free(m_pCache);
    m_pCache = cache;
    m_nCacheSize = n;
    return 1;
}

int CRVFile::IsEOF()
{
    if (!IsReading())
        return 1;
    if (m_nCachePos < m_nCacheFill)
        return 0;
    // The stream's end is only known after a read attempt, so one byte is read and pushed back.
    int c = std::fgetc(m_pFile);
    if (c == EOF)
        return 1;
    std::ungetc(c, m_pFile);
    return 0;
}

int CRVFile::IsReadError() { return m_pFile && std::ferror(m_pFile) ? 1 : 0; }
