// CH264Decoder over libavcodec.
#include "h264_decoder.h"

#include <string.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include "rvdebug.h"

CH264Decoder::CH264Decoder(const unsigned char* pStartup, int nStartup)
    : m_pContext(nullptr), m_pFrame(nullptr), m_pPacket(nullptr)
{
    // The library reports every damaged macroblock of a lossy stream; those
    // lines are wanted only when debugging.
    if (RVGetLogLevel() > RV_LOG_DEBUG)
        av_log_set_level(AV_LOG_FATAL);
    const AVCodec* pCodec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (!pCodec) {
        RVLog(RV_LOG_ERROR, "Error Codec not found");
        return;
    }
    RVLog(RV_LOG_DEBUG, "Codec found OK");
    m_pContext = avcodec_alloc_context3(pCodec);
    m_pFrame = av_frame_alloc();
    m_pPacket = av_packet_alloc();
    if (!m_pContext || !m_pFrame || !m_pPacket) {
        avcodec_free_context(&m_pContext);
        return;
    }
    // Chunks: a picture may come in several calls and is finished at its last
    // slice. One thread: frame threads would hold each picture back by one
    // call per extra thread.
    m_pContext->flags2 |= AV_CODEC_FLAG2_FAST | AV_CODEC_FLAG2_CHUNKS;
    m_pContext->thread_count = 1;
    if (pStartup && nStartup > 0) {
        m_pContext->extradata = (uint8_t*)av_mallocz((size_t)nStartup + AV_INPUT_BUFFER_PADDING_SIZE);
        if (m_pContext->extradata) {
            memcpy(m_pContext->extradata, pStartup, (size_t)nStartup);
            m_pContext->extradata_size = nStartup;
        }
    }
    if (avcodec_open2(m_pContext, pCodec, nullptr) < 0) {
        RV_ASSERT(0);
        RVLog(RV_LOG_ERROR, "H264: the decoder could not be opened");
        avcodec_free_context(&m_pContext);
    }
}

CH264Decoder::~CH264Decoder()
{
    avcodec_free_context(&m_pContext);
    av_frame_free(&m_pFrame);
    av_packet_free(&m_pPacket);
}

void CH264Decoder::Restart()
{
    if (m_pContext)
        avcodec_flush_buffers(m_pContext);
}

int CH264Decoder::DecodePacket(const unsigned char* pData, int iLength, RVT_YUV_DATA* pPicture, PACKET_TYPE)
{
    if (!m_pContext || !pData || iLength <= 0 || !pPicture)
        return 0;
    // The packet borrows the bytes; the library copies them into a padded
    // buffer of its own, as its bit reader reads a little past the end.
    m_pPacket->data = const_cast<unsigned char*>(pData);
    m_pPacket->size = iLength;
    int iGot = 0;
    int r = avcodec_send_packet(m_pContext, m_pPacket);
    if (r == AVERROR(EAGAIN)) {
        // A picture is still waiting: it goes out now, and the unit in after it.
        iGot = TakePicture(pPicture);
        r = avcodec_send_packet(m_pContext, m_pPacket);
    }
    m_pPacket->data = nullptr;
    m_pPacket->size = 0;
    if (r < 0)
        RVLog(RV_LOG_DEBUG, "H264: the decoder refused a unit of %d bytes (%d)", iLength, r);
    if (!iGot)
        iGot = TakePicture(pPicture);
    return iGot ? 2 : 0;
}

int CH264Decoder::TakePicture(RVT_YUV_DATA* pPicture)
{
    if (avcodec_receive_frame(m_pContext, m_pFrame) < 0)
        return 0;
    if (!m_pFrame->data[0] || !m_pFrame->data[1] || !m_pFrame->data[2])
        return 0;
    // Only 8-bit 4:2:0 fits the record; other formats of odd streams are dropped.
    if (m_pFrame->format != AV_PIX_FMT_YUV420P && m_pFrame->format != AV_PIX_FMT_YUVJ420P) {
        RVLog(RV_LOG_DEBUG, "H264: dropped a picture of pixel format %d", m_pFrame->format);
        return 0;
    }
    pPicture->pY = m_pFrame->data[0];
    pPicture->pCb = m_pFrame->data[1];
    pPicture->pCr = m_pFrame->data[2];
    pPicture->iStrideY = m_pFrame->linesize[0];
    pPicture->iStrideCb = m_pFrame->linesize[1];
    pPicture->iStrideCr = m_pFrame->linesize[2];
    pPicture->iWidth = m_pFrame->width;
    pPicture->iHeight = m_pFrame->height;
    return 1;
}
