// CSurfImageLocal: pictures sent as H.264 access units (encoding 9). The
// decoder stays with the surface, so each update may refer to the pictures
// before it; the stream's parameter sets come in its first key frame.
#include "surf_image_local.h"

#include "h264_decoder.h"
#include "yuv.h"

int CSurfImageLocal::UpdateImageDataH264(const unsigned char* pData, int iLength)
{
    if (!m_pDecoder)
        m_pDecoder = new CH264Decoder(nullptr, 0);
    RVT_YUV_DATA picture = RVT_YUV_DATA();
    if (m_pDecoder->DecodePacket(pData, iLength, &picture, 0) != 2)
        return 0;
    CRenderObject* pOld = nullptr;
    {
        CRVHold hold(&m_Lock);
        // The picture is copied at once: the decoder reuses its planes.
        ObjectForEncoding(
            IMAGE_H264, [] { return (CRenderObject*)new CYUVDIB; }, &pOld)
            ->Update(&picture);
    }
    if (pOld)
        pOld->Release();
    return 1;
}
