// CFontDownload: chunks checked, written to a partial file, renamed at the end.
#include "fontdownload.h"

#include "FontServer.h"
#include "rvdir.h"
#include "rvfile.h"
#include "rvlog.h"
#include "rvutf8.h"

#include <stdio.h>

// The same limit as the font server's largest font file.
const int CFontDownload::MAX_BYTES = CFontServer::MAX_FONT_FILE_BYTES;

CFontDownload::CFontDownload() : m_pFile(nullptr), m_iReceived(0), m_iTotal(-1) {}

CFontDownload::~CFontDownload() { Drop(); }

CRVString CFontDownload::PartPath() const
{
    CRVString s(m_sPath);
    s += L".part";
    return s;
}

// Path and counters are reset before the empty check, so after a failed Begin, IsOpen and Received
// both read 0.
int CFontDownload::Begin(const CRVString& sPath)
{
    Drop();
    m_sPath = sPath;
    m_iReceived = 0;
    m_iTotal = -1;
    if (sPath.IsEmpty())
        return 0;
    // The partial file is made afresh: nothing planted under its name (a
    // link, say) is written through.
    m_pFile = new CRVFile(m_sPath);
    if (!m_pFile->OpenReplacing(".part")) {
        RVLog(RV_LOG_WARN, "font download: cannot create %s", RVToUtf8(PartPath()).c_str());
        delete m_pFile;
        m_pFile = nullptr;
        return 0;
    }
    return 1;
}

// Discard comes before delete, so the partial file goes with the object instead of staying on
// disk.
void CFontDownload::Drop()
{
    if (!m_pFile)
        return;
    m_pFile->Discard();
    delete m_pFile;
    m_pFile = nullptr;
}

CFontDownload::RESULT CFontDownload::Refuse(const char* pszWhy)
{
    RVLog(RV_LOG_WARN, "font download of %s dropped: %s", RVToUtf8(m_sPath).c_str(), pszWhy);
    Drop();
    return CHUNK_REFUSED;
}

// The first chunk fixes the total. Both counters stay within 0..MAX_BYTES, so m_iTotal -
// m_iReceived cannot overflow; with a total of 1000 and 900 received, a 150-byte chunk is refused.
// An offset of -1 skips the order check, and an empty chunk is accepted.
CFontDownload::RESULT CFontDownload::Add(int iTotal, long long llOffset, const unsigned char* pData, int iLength)
{
    if (!m_pFile)
        return CHUNK_REFUSED;
    if (iTotal <= 0 || iTotal > MAX_BYTES)
        return Refuse("the announced size is out of range");
    if (m_iTotal < 0)
        m_iTotal = iTotal;
    else if (iTotal != m_iTotal)
        return Refuse("the announced size changed");
    if (iLength < 0 || (iLength > 0 && !pData))
        return Refuse("a chunk has no valid length");
    if (iLength > m_iTotal - m_iReceived)
        return Refuse("a chunk runs past the announced size");
    if (llOffset >= 0 && llOffset != m_iReceived)
        return Refuse("a chunk is out of order");
    if (iLength > 0 && !m_pFile->Write(pData, iLength))
        return Refuse("the file cannot be written");
    m_iReceived += iLength;
    if (m_iReceived < m_iTotal)
        return CHUNK_MORE;

    // Complete: every byte on disk, then closed and put in place.
    int bDone = m_pFile->GetLength() == m_iTotal && m_pFile->Close();
    if (!bDone)
        m_pFile->Discard();
    // The file object is freed on both outcomes, so IsOpen reads 0 after CHUNK_DONE just as after
    // a refusal.
    delete m_pFile;
    m_pFile = nullptr;
    if (!bDone) {
        RVLog(RV_LOG_WARN, "font download: %s could not be completed", RVToUtf8(m_sPath).c_str());
        return CHUNK_REFUSED;
    }
    return CHUNK_DONE;
}
