// Safe opening by name: reads that never wait or follow a planted link, and
// whole-file replacement through a fresh temporary file.
#include "rvsafefile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The descriptor back in blocking mode once it is known to be a regular
// file; -1 (the descriptor closed, errno set) otherwise.
int KeepRegular(int fd, int64_t llMaxBytes, int64_t* pllSize)
{
    struct stat st;
    int err = 0;
    if (fstat(fd, &st) != 0)
        err = errno;
    else if (!S_ISREG(st.st_mode))
        err = EINVAL;
    else if ((int64_t)st.st_size > llMaxBytes)
        err = EFBIG;
    else {
        const int fl = fcntl(fd, F_GETFL);
        if (fl < 0 || fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0)
            err = errno;
    }
    if (err) {
        close(fd);
        errno = err;
        return -1;
    }
    if (pllSize)
        *pllSize = (int64_t)st.st_size;
    return fd;
}

}  // namespace

int RVOpenFileForRead(const char* pszPath, int iFlags, int64_t llMaxBytes, int64_t* pllSize)
{
    if (!pszPath || !*pszPath) {
        errno = ENOENT;
        return -1;
    }
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = open(pszPath, O_RDONLY | O_CLOEXEC | O_NONBLOCK | ((iFlags & RV_SAFE_NOFOLLOW) ? O_NOFOLLOW : 0));
    if (fd < 0)
        return -1;
    return KeepRegular(fd, llMaxBytes, pllSize);
}

int RVReadWholeFile(const char* pszPath, int iFlags, int64_t llMaxBytes, std::string* pText)
{
    pText->clear();
    int64_t llSize = 0;
    const int fd = RVOpenFileForRead(pszPath, iFlags, llMaxBytes, &llSize);
    if (fd < 0)
        return 0;
    pText->resize((size_t)llSize);
    size_t got = 0;
    int err = 0;
    while (got < pText->size()) {
        const ssize_t n = read(fd, &(*pText)[got], pText->size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            err = errno;
        if (n <= 0)
            break;
        got += (size_t)n;
    }
    close(fd);
    pText->resize(err ? 0 : got);
    errno = err;
    return err == 0;
}

int RVOpenFileForWrite(const char* pszPath, int iOpenFlags, int iMode)
{
    if (!pszPath || !*pszPath) {
        errno = ENOENT;
        return -1;
    }
    // O_NONBLOCK: a FIFO without a reader fails at once (ENXIO) instead of
    // waiting for one.
    const int fd = open(pszPath, iOpenFlags | O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, iMode);
    if (fd < 0)
        return -1;
    return KeepRegular(fd, INT64_MAX, nullptr);
}

FILE* RVStreamOn(int fd, const char* pszHow)
{
    if (fd < 0)
        return nullptr;
    FILE* f = fdopen(fd, pszHow);
    if (!f) {
        const int err = errno;
        close(fd);
        errno = err;
    }
    return f;
}

// ---- CRVReplaceFile ----

CRVReplaceFile::CRVReplaceFile(const char* pszPath, const char* pszTempSuffix)
    : m_sPath(pszPath ? pszPath : ""), m_pFile(nullptr)
{
    if (!m_sPath.empty())
        m_sTemp = m_sPath + (pszTempSuffix && *pszTempSuffix ? pszTempSuffix : ".tmp");
}

CRVReplaceFile::~CRVReplaceFile() { Discard(); }

int CRVReplaceFile::Begin()
{
    Discard();
    if (m_sTemp.empty()) {
        errno = ENOENT;
        return 0;
    }
    // A stale file or a planted link under the temporary name goes first;
    // O_EXCL then refuses anything that appeared there since.
    if (unlink(m_sTemp.c_str()) != 0 && errno != ENOENT)
        return 0;
    const int fd = open(m_sTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return 0;
    m_pFile = RVStreamOn(fd, "wb");
    if (!m_pFile) {
        const int err = errno;
        unlink(m_sTemp.c_str());
        errno = err;
        return 0;
    }
    return 1;
}

int CRVReplaceFile::Write(const void* pData, size_t n)
{
    if (!m_pFile) {
        errno = EBADF;
        return 0;
    }
    return n == 0 || fwrite(pData, 1, n, m_pFile) == n;
}

int CRVReplaceFile::Commit()
{
    if (!m_pFile) {
        errno = EBADF;
        return 0;
    }
    // Synced before the rename, so that after a crash the real name holds
    // the old file or the whole new one.
    int err = 0;
    errno = 0;
    if (fflush(m_pFile) != 0 || ferror(m_pFile) || fsync(fileno(m_pFile)) != 0)
        err = errno ? errno : EIO;
    if (fclose(m_pFile) != 0 && !err)
        err = errno;
    m_pFile = nullptr;
    if (!err && rename(m_sTemp.c_str(), m_sPath.c_str()) != 0)
        err = errno;
    if (err) {
        unlink(m_sTemp.c_str());
        errno = err;
        return 0;
    }
    return 1;
}

void CRVReplaceFile::Discard()
{
    if (!m_pFile)
        return;
    const int err = errno;
    fclose(m_pFile);
    m_pFile = nullptr;
    unlink(m_sTemp.c_str());
    errno = err;
}

int RVReplaceFileWith(const char* pszPath, const void* pData, size_t n)
{
    CRVReplaceFile file(pszPath);
    return file.Begin() && file.Write(pData, n) && file.Commit();
}
