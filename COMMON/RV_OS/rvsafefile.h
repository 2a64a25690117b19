// Opening files by name without trusting what stands at the name.
//
// The cache directory is written on the controller's behalf and the settings
// file is whatever was left at its path: a link planted at a name would send
// a write somewhere else, and a FIFO or a device would hang a read forever.
// Every file the viewer reads or replaces by name goes through these.
//
// Reading: the open never waits (O_NONBLOCK), and only a regular file of a
// bounded size is kept; with RV_SAFE_NOFOLLOW a link at the name is refused
// rather than followed.
//
// Replacing: the new contents go to a temporary file beside the real one,
// made afresh with O_CREAT|O_EXCL|O_NOFOLLOW, mode 0600, after whatever stood
// under the temporary name was unlinked (unlink removes a link, never its
// target). Only a file written, flushed and synced in full takes the real
// name, by rename: a link at the real name is replaced, its target untouched,
// and a reader sees the old file or the new one, never half of one.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <string>

enum {
    RV_SAFE_NOFOLLOW = 1,  // a link at the name is refused (errno ELOOP)
};

// A descriptor (blocking, close-on-exec) for reading pszPath, or -1 with
// errno: ELOOP for a link refused, EINVAL for anything but a regular file,
// EFBIG for a file larger than llMaxBytes. Its size into *pllSize if given.
int RVOpenFileForRead(const char* pszPath, int iFlags, int64_t llMaxBytes, int64_t* pllSize = nullptr);

// The whole of such a file into *pText. 0 (text empty, errno set) when it
// cannot be opened or read; a file that shrinks meanwhile gives what was there.
int RVReadWholeFile(const char* pszPath, int iFlags, int64_t llMaxBytes, std::string* pText);

// A descriptor (blocking, close-on-exec) for writing pszPath with the open
// flags given (O_TRUNC, O_APPEND...; O_WRONLY|O_CREAT always), never waiting
// for a FIFO's reader, and kept only when it is a regular file (else -1,
// errno EINVAL). A link at the name is followed: for paths the user chose.
int RVOpenFileForWrite(const char* pszPath, int iOpenFlags, int iMode);

// A stream (fdopen mode pszHow) over fd, which it then owns; null for a
// negative fd, or with fd closed when no stream could be made.
FILE* RVStreamOn(int fd, const char* pszHow);

// One file replaced as a whole (see above). Not synchronised: two writers of
// the same name at once must be kept apart by their owner.
class CRVReplaceFile
{
public:
    // The temporary file is pszPath followed by pszTempSuffix.
    explicit CRVReplaceFile(const char* pszPath, const char* pszTempSuffix = ".tmp");
    // An uncommitted file is discarded.
    ~CRVReplaceFile();
    CRVReplaceFile(const CRVReplaceFile&) = delete;
    CRVReplaceFile& operator=(const CRVReplaceFile&) = delete;

    // Creates the temporary file (a file begun before is discarded first);
    // 1 on success, else 0 with errno.
    int Begin();
    // The temporary file's stream while begun, else null.
    FILE* Stream() const { return m_pFile; }
    // All n bytes or 0.
    int Write(const void* pData, size_t n);
    // Flushes, syncs and closes the temporary file and gives it the real
    // name. 0 (errno set) when anything failed on the way, the temporary
    // file removed and the real one as it was.
    int Commit();
    // Closes and removes the temporary file; the real one stays as it was.
    void Discard();

    const std::string& Path() const { return m_sPath; }
    const std::string& TempPath() const { return m_sTemp; }

private:
    std::string m_sPath;
    std::string m_sTemp;
    FILE* m_pFile;
};

// pszPath replaced by the n bytes at pData; 1 on success, else 0 with errno.
int RVReplaceFileWith(const char* pszPath, const void* pData, size_t n);
