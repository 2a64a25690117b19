// CJPEGDecoder: libjpeg-turbo's decompressor over the bytes in memory,
// scanlines written straight into the upload buffer.
#include "jpegdecode.h"

#include "rvlog.h"

#include <setjmp.h>
#include <stdio.h>

#include <jpeglib.h>

#include <new>

// The decompressor and its error manager, which turns every error and every
// warning into a jump back to Decode.
struct CJPEGDecoder::STATE
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    jpeg_progress_mgr progress;
    jmp_buf jump;
    char szMessage[JMSG_LENGTH_MAX];
    // The picture being decoded, reached through the state so that it is
    // read from memory after a jump.
    CRGBBuf* pBuf;
};

namespace {

CJPEGDecoder::STATE* StateOf(j_common_ptr cinfo)
{
    // cinfo is the first member of the state.
    return reinterpret_cast<CJPEGDecoder::STATE*>(cinfo);
}

void OnError(j_common_ptr cinfo)
{
    CJPEGDecoder::STATE* pState = StateOf(cinfo);
    (*cinfo->err->format_message)(cinfo, pState->szMessage);
    longjmp(pState->jump, 1);
}

// Level -1 is a warning (corrupt data the library would paper over with
// grey); higher levels are traces.
void OnMessage(j_common_ptr cinfo, int iLevel)
{
    if (iLevel < 0)
        OnError(cinfo);
}

void OnProgress(j_common_ptr cinfo)
{
    auto* pDecompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (pDecompress->input_scan_number > CJPEGDecoder::MAX_SCANS) {
        CJPEGDecoder::STATE* pState = StateOf(cinfo);
        snprintf(pState->szMessage, sizeof(pState->szMessage), "more than %d scans", (int)CJPEGDecoder::MAX_SCANS);
        longjmp(pState->jump, 1);
    }
}

// 0 on failure with pState->szMessage set; the caller aborts the decompressor.
int DecodeInto(CJPEGDecoder::STATE* pState, const unsigned char* pData, int iLength)
{
    j_decompress_ptr cinfo = &pState->cinfo;
    if (setjmp(pState->jump))
        return 0;
    jpeg_mem_src(cinfo, pData, (unsigned long)iLength);
    jpeg_read_header(cinfo, TRUE);
    const int w = (int)cinfo->image_width, h = (int)cinfo->image_height;
    if (w < 1 || h < 1 || w > CJPEGDecoder::MAX_SIDE || h > CJPEGDecoder::MAX_SIDE) {
        snprintf(pState->szMessage, sizeof(pState->szMessage), "size %d x %d out of range", w, h);
        return 0;
    }
    if (cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK) {
        snprintf(pState->szMessage, sizeof(pState->szMessage), "CMYK pictures are not shown");
        return 0;
    }
    const int bGrey = cinfo->jpeg_color_space == JCS_GRAYSCALE;
    cinfo->out_color_space = bGrey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(cinfo);
    pState->pBuf = new (std::nothrow) CRGBBuf(bGrey ? 1 : 3, w, h);
    if (!pState->pBuf || !pState->pBuf->IsValid() || (int)cinfo->output_components != (bGrey ? 1 : 3)) {
        snprintf(pState->szMessage, sizeof(pState->szMessage), "no buffer for %d x %d", w, h);
        return 0;
    }
    // A few rows per call (the library's output group) straight into place.
    JSAMPROW rows[16];
    while (cinfo->output_scanline < cinfo->output_height) {
        const int y0 = (int)cinfo->output_scanline;
        int n = 0;
        for (; n < 16 && y0 + n < h; n++)
            rows[n] = pState->pBuf->Pixel(0, y0 + n);
        jpeg_read_scanlines(cinfo, rows, (JDIMENSION)n);
    }
    // Reads up to the end marker: a file cut after its last row is seen here.
    jpeg_finish_decompress(cinfo);
    return 1;
}

}  // namespace

CJPEGDecoder::CJPEGDecoder() : m_pState(nullptr) {}

CJPEGDecoder::~CJPEGDecoder()
{
    if (m_pState)
        jpeg_destroy_decompress(&m_pState->cinfo);
    delete m_pState;
}

CRGBBuf* CJPEGDecoder::Decode(const unsigned char* pData, int iLength)
{
    if (!pData || iLength < MIN_BYTES) {
        RVLog(RV_LOG_WARN, "JPEG image refused: %d bytes, fewer than %d", pData ? iLength : 0, (int)MIN_BYTES);
        return nullptr;
    }
    if (!m_pState) {
        m_pState = new STATE();
        m_pState->cinfo.err = jpeg_std_error(&m_pState->err);
        m_pState->err.error_exit = OnError;
        m_pState->err.emit_message = OnMessage;
        // Creating cannot fail but through the error manager.
        if (setjmp(m_pState->jump)) {
            RVLog(RV_LOG_WARN, "JPEG image refused: %s", m_pState->szMessage);
            delete m_pState;
            m_pState = nullptr;
            return nullptr;
        }
        jpeg_create_decompress(&m_pState->cinfo);
        m_pState->progress.progress_monitor = OnProgress;
        m_pState->cinfo.progress = &m_pState->progress;
    }
    m_pState->pBuf = nullptr;
    if (!DecodeInto(m_pState, pData, iLength)) {
        RVLog(RV_LOG_WARN, "JPEG image refused: %s", m_pState->szMessage);
        jpeg_abort_decompress(&m_pState->cinfo);
        delete m_pState->pBuf;
        m_pState->pBuf = nullptr;
        return nullptr;
    }
    CRGBBuf* pBuf = m_pState->pBuf;
    m_pState->pBuf = nullptr;
    return pBuf;
}

CRGBBuf* CJPEGDecoder::DecodeOnce(const unsigned char* pData, int iLength)
{
    CJPEGDecoder decoder;
    return decoder.Decode(pData, iLength);
}
