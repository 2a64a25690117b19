// CSurfRTSP: the relay set-up thread. It makes a media path through the
// controller's media servers, keeps its socket as the relay socket and tells
// the controller the path (20300); the controller answers with the source's
// path (ProcessSTUN_MSG), after which the stream may start.
#include "surf_rtsp.h"

#include "rvlog.h"
#include "rvmsg.h"
#include "stun_datagram.h"
#include "z_client.h"

#include <string.h>
#include <unistd.h>

void* CSurfRTSP::RelayProc(void* pArg)
{
    static_cast<CSurfRTSP*>(pArg)->RunRelaySetup();
    return nullptr;
}

void CSurfRTSP::RunRelaySetup()
{
    RVT_RTP_PATH_DESCRIPTOR path;
    int hSocket = -1;
    for (int i = 0; i < RELAY_ATTEMPTS && hSocket < 0 && !m_bEnding; i++) {
        memset(&path, 0, sizeof path);
        hSocket = CZConnection::CreateRTP_Path(&path);
    }
    if (hSocket < 0) {
        RVLog(RV_LOG_WARN, "RTSP: no media path for video surface %d", m_iID);
        return;
    }
    {
        CRVHold hold(&m_Lock);
        if (m_iRelaySocket >= 0)
            close(m_iRelaySocket);
        m_iRelaySocket = hSocket;
        memcpy(m_OwnPath, &path, PATH_DESCRIPTOR);
    }
    CRVMSG msg(0, MSG_VIDEO_PATH, 48, 1);
    msg.PutInt(m_iStreamParentID);
    msg.PutInt(m_iID);
    msg.PutInt(0);
    msg.PutData((const unsigned char*)&path, PATH_DESCRIPTOR);
    CSurfContext* pContext = m_pStreamContext.load();
    if (pContext)
        pContext->SendMSG(&msg);
}
