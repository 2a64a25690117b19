// CSurfRTSP: properties, controller commands, visibility and reports.
#include "surf_rtsp.h"

#include "mainwnd.h"
#include "renderobject.h"
#include "rtsp_data.h"
#include "rvlog.h"
#include "rvmsg.h"
#include "rvtick.h"
#include "surf_animation.h"

#include <string.h>
#include <unistd.h>

#include <algorithm>

// Streams start enabled, the zoom scale at 1000, the relay socket at -1 (none), and both rate
// samples at the current tick.
CSurfRTSP::CSurfRTSP(CSurf* pParent, int iID, CRVRect rc0, CRVRect rc1)
    : CSurf(pParent, iID, rc0, rc1),
      m_pRenderObject(nullptr),
      m_pFallback(nullptr),
      m_iFallbackID(0),
      m_pProfile(nullptr),
      m_iFlags(STREAM_ENABLED),
      m_iRotation(0),
      m_iObscure(0),
      m_iZoomX(0),
      m_iZoomY(0),
      m_iZoomScale(1000),
      m_Crop {0, 0, 0, 0},
      m_ReportedSize {0, 0},
      m_iRelaySocket(-1),
      m_OwnPath {},
      m_SourcePath {},
      m_uDrawnFrames(0),
      m_uDrawnSample(RVGetTickCount()),
      m_iDrawnRate(0),
      m_uDrawnTotal(0),
      m_uBytes(0),
      m_uBytesSample(RVGetTickCount()),
      m_iBitRate(0),
      m_Trash {},
      m_iTrash(0),
      m_pStreamContext(nullptr),
      m_iStreamParentID(0)
{}

CSurfRTSP::~CSurfRTSP()
{
    // Set first so set-up attempts stop. The runs and the relay thread are then waited for
    // (terminated if they outlast the wait) before the objects and the profile they may use are
    // released.
    m_bEnding = true;
    EndStreamThread(PROPS_STOP_WAIT_MS);
    m_RelayThread.WaitCompleteOrTerminate(500);
    {
        CRVHold hold(&m_Lock);
        if (m_pRenderObject)
            m_pRenderObject->Release();
        m_pRenderObject = nullptr;
        if (m_pFallback)
            m_pFallback->Release();
        m_pFallback = nullptr;
        for (int i = 0; i < m_iTrash; i++)
            m_Trash[i]->Release();
        m_iTrash = 0;
    }
    delete m_pProfile;
    CRVHold hold(&m_Lock);
    if (m_iRelaySocket >= 0)
        close(m_iRelaySocket);
}

// Walks the profile with reads that only skip (null targets), then appends the raw span from the
// start to the read index, so the caller gets the bytes exactly as sent. On a short message it
// returns 0 but still appends what was read.
int CSurfRTSP::ReadProfileBytes(CRVMSG* pMsg, std::vector<unsigned char>* pBytes)
{
    const unsigned int uStart = pMsg->ReadIndex();
    const unsigned char* pStart = pMsg->GetReadPointer();
    int bWhole = 1;
    for (int i = 0; i < 5 && bWhole; ++i)
        bWhole = pMsg->GetString(nullptr);
    for (int i = 0; i < 8 && bWhole; ++i)
        bWhole = pMsg->GetInt(nullptr);
    int n = 0;
    if (bWhole)
        bWhole = pMsg->GetInt(&n);
    // The length is checked against the data by the read, before anything is copied.
    if (bWhole && n > 0)
        bWhole = pMsg->GetData(nullptr, n);
    // The last block's pad may be missing at the very end of the data, which
    // leaves the index past it.
    unsigned int uEnd = pMsg->ReadIndex();
    if (uEnd > (unsigned int)pMsg->DataSize())
        uEnd = (unsigned int)pMsg->DataSize();
    if (pStart && uEnd > uStart)
        pBytes->insert(pBytes->end(), pStart, pStart + (uEnd - uStart));
    return bWhole;
}

// The profile in bytes, read on its own: its strings pad relative to their
// own start, so the bytes read the same anywhere.
static CRTSPProfile* ParseProfile(const std::vector<unsigned char>& bytes)
{
    CRVMSG msg(0, 0, (unsigned int)bytes.size(), 1);
    // Copied without alignment, so the profile starts at offset 0 of a message of its own.
    msg.PutDataNoAlign(bytes.data(), (int)bytes.size());
    msg.ResetRead();
    CRTSPProfile* pProfile = new CRTSPProfile;
    if (!pProfile->ReadFrom(&msg)) {
        delete pProfile;
        return nullptr;
    }
    return pProfile;
}

// Applies new properties in order: fallback, lost report, stream stop, new profile, then
// visibility, relay and fixed port. STREAM_PROPS is set last, so the first properties after
// creation or a disconnect never start a stream from here.
void CSurfRTSP::SetSurfaceProps(CRVMSG* pMsg, int)
{
    m_iFallbackID = pMsg->GetInt();
    {
        // Another surface's render object, retained outside the lock and swapped in under it. A
        // missing surface, or this surface itself, gives none.
        CSurf* pSource = m_iFallbackID ? Root()->FindSurface(m_iFallbackID) : nullptr;
        CRenderObject* pObject = (pSource && pSource != this) ? pSource->GetRenderObject() : nullptr;
        if (pObject)
            pObject->Retain();
        CRVHold hold(&m_Lock);
        if (m_pFallback)
            m_pFallback->Release();
        m_pFallback = pObject;
    }
    const int bHadProps = (m_iFlags & STREAM_PROPS) != 0;
    // A picture that was acquired is reported lost, as 20217 with 0 while enabled, before its
    // stream stops.
    if (bHadProps && (m_iFlags & STREAM_ACQUIRED))
        ReportAcquired(0);
    // The stream stops without a wait: it took its own copy of the profile,
    // and a stopped run touches nothing the next one uses.
    StopStream();
    {
        CRVHold hold(&m_Lock);
        delete m_pProfile;
        m_pProfile = nullptr;
    }
    m_Profile.clear();
    const int iPresence = pMsg->GetBYTE();
    // Crop insets are read only after a whole profile. After a short profile, or with presence 0
    // or 1, the crop keeps its earlier values.
    if (iPresence == PROFILE || iPresence == PROFILE_AND_CROP) {
        if (!ReadProfileBytes(pMsg, &m_Profile))
            m_Profile.clear();  // a profile cut short is no profile
        else if (iPresence == PROFILE_AND_CROP) {
            m_Crop.left = pMsg->GetBYTE();
            m_Crop.right = pMsg->GetBYTE();
            m_Crop.top = pMsg->GetBYTE();
            m_Crop.bottom = pMsg->GetBYTE();
        }
    }
    // A profile that fails to parse is dropped too, so m_Profile and m_pProfile end up both set or
    // both empty.
    if (!m_Profile.empty()) {
        CRTSPProfile* pProfile = ParseProfile(m_Profile);
        if (!pProfile)
            m_Profile.clear();
        CRVHold hold(&m_Lock);
        m_pProfile = pProfile;
    }
    if (bHadProps)
        EvaluateVisibility();
    // The relay thread starts once; later properties do not start another while it runs.
    if ((m_iAttribs & SA_VIDEO_RELAY) && !m_RelayThread.IsRunning()) {
        m_pStreamContext = m_pContext;
        m_iStreamParentID = ParentID();
        m_RelayThread.Start(RelayProc, this, 0, "STUN Thread");
    }
    if (m_iAttribs & SA_VIDEO_FIXED_PORT)
        OpenFixedPort();
    m_iFlags |= STREAM_PROPS;
}

void CSurfRTSP::SetAttribute(int iKind, int iValue, int iTime)
{
    switch (iKind) {
    case ATTR_VIDEO_ENABLE:
        if (iValue)
            m_iFlags |= STREAM_ENABLED;
        else
            m_iFlags &= ~STREAM_ENABLED;
        EvaluateVisibility();
        // Disabling waits at most DISABLE_WAIT_MS per stopped run without terminating; runs still
        // going stay in m_Stopping to be reaped later.
        if (!iValue)
            EndStreamThread(DISABLE_WAIT_MS, 0);
        break;
    case ATTR_VIDEO_OBSCURE:
        // With a time, the clamped value is animated and ProcessAnimationUpdate applies each step.
        // Without one, a running obscure animation is stopped first so it cannot overwrite the
        // value. Example: 300 becomes 255.
        if (iTime > 0) {
            AnimateValue(AK_OBSCURE, m_iObscure, std::clamp(iValue, 0, 255), iTime, 0);
        } else {
            StopAnimation(AK_OBSCURE, (ORIENT)ANIMATION_BOTH_ORIENTATIONS);
            m_iObscure = std::clamp(iValue, 0, 255);
            Invalidate();
        }
        break;
    case ATTR_VIDEO_STATE_BIT:
        if (iValue)
            m_iState |= VIDEO_STATE_BIT;
        else
            m_iState &= ~VIDEO_STATE_BIT;
        break;
    default:
        CSurf::SetAttribute(iKind, iValue, iTime);
        break;
    }
}

int CSurfRTSP::SetAlpha(int iAlpha, MODIFY_CONTEXT ctx)
{
    // A change of alpha can change visibility, so the stream is evaluated again.
    const int iChanged = CSurf::SetAlpha(iAlpha, ctx);
    EvaluateVisibility();
    return iChanged;
}

void CSurfRTSP::ProcessAnimationUpdate(CSurfAnimation* pAnimation)
{
    CSurf::ProcessAnimationUpdate(pAnimation);
    if (pAnimation->Key() == AK_ALPHA) {
        EvaluateVisibility();
    } else if (pAnimation->Key() == AK_OBSCURE) {
        m_iObscure = std::clamp(pAnimation->Value(), 0, 255);
        Invalidate();
    }
}

void CSurfRTSP::OnTouchScale(int, int, int iAnchorX, int iAnchorY, int, ORIENT)
{
    // The third and fourth values: the zoom centre in thousandths.
    CRVHold hold(&m_Lock);
    m_iZoomX = iAnchorX;
    m_iZoomY = iAnchorY;
    // The surface's own scale is what the render object gets, not the scale argument.
    m_iZoomScale = m_iScale;
    if (m_pRenderObject)
        m_pRenderObject->SetViewCoords(m_iZoomX, m_iZoomY, m_iZoomScale);
    Invalidate();
}

void CSurfRTSP::EvaluateVisibility()
{
    const int bVisible = IsVisible(CMainWnd::m_eOrientation);
    if (bVisible && (m_iFlags & STREAM_ENABLED)) {
        RVLog(RV_LOG_DEBUG, "We're visible and enabled");
        int bMayStart = 1;
        // Relay and fixed-port surfaces also need an open socket and a source path with a nonzero
        // byte, which ProcessSTUN_MSG stores before calling here again.
        if (m_iAttribs & (SA_VIDEO_RELAY | SA_VIDEO_FIXED_PORT)) {
            static const unsigned char kZero[PATH_DESCRIPTOR] = {};
            bMayStart = m_iRelaySocket >= 0 && memcmp(m_SourcePath, kZero, PATH_DESCRIPTOR) != 0;
        }
        if (bMayStart) {
            // Set before the thread starts, since ShouldRun in the new run checks it.
            m_iFlags |= STREAM_RUN;
            ReapStreams();
            // A run whose thread ended by itself (no profile, kind 0) is
            // started again, as a new run.
            if (m_pRun && !m_pRun->thread.IsRunning())
                m_pRun.reset();
            if (!m_pRun)
                StartStream();
        }
    } else {
        RVLog(RV_LOG_DEBUG, "Not starting video state = %d IsVisible() returns %d", (int)m_iFlags, bVisible);
        StopStream();
    }
    CSurf::EvaluateVisibility();
}

void CSurfRTSP::StartStream()
{
    // The context and parent ID are copied for the stream thread, which never walks the tree. A
    // thread that fails to start leaves no run, so the next evaluation tries again.
    m_pStreamContext = m_pContext;
    m_iStreamParentID = ParentID();
    m_pRun.reset(new CStreamRun);
    m_pRun->pSurf = this;
    if (m_pRun->thread.Start(StreamProc, m_pRun.get(), 128000, "RTSP Thread") != 0) {
        RVLog(RV_LOG_ERROR, "RTSP: cannot start the stream thread");
        m_pRun.reset();
    }
}

void CSurfRTSP::StopStream()
{
    // Never waits. The run moves to m_Stopping, and only runs whose thread has ended are freed.
    m_iFlags &= ~(STREAM_RUN | STREAM_STREAMING);
    if (m_pRun) {
        {
            // The stream thread reads the stop flag under this lock before it
            // touches the surface's render object.
            CRVHold hold(&m_Lock);
            m_pRun->bStop = true;
        }
        m_pRun->wake.Wake();
        m_Stopping.push_back(std::move(m_pRun));
    }
    ReapStreams();
}

void CSurfRTSP::ReapStreams()
{
    // Erasing destroys the unique_ptr of each ended run; runs still going stay.
    m_Stopping.erase(std::remove_if(m_Stopping.begin(), m_Stopping.end(),
                         [](const std::unique_ptr<CStreamRun>& p) { return !p->thread.IsRunning(); }),
        m_Stopping.end());
}

void CSurfRTSP::EndStreamThread(unsigned int uWaitMs, int bTerminate)
{
    StopStream();
    // Waits on each stopped run in turn, so the total can reach uWaitMs per run.
    for (auto& pRun : m_Stopping) {
        if (bTerminate)
            pRun->thread.WaitCompleteOrTerminate(uWaitMs);
        else
            pRun->thread.WaitComplete(uWaitMs);
    }
    ReapStreams();
}

int CSurfRTSP::StreamRunning() { return StreamStarted() || StreamsStopping() > 0; }

int CSurfRTSP::StreamsStopping()
{
    ReapStreams();
    return (int)m_Stopping.size();
}

void CSurfRTSP::OnDisconnectController()
{
    // Clearing every flag, STREAM_PROPS included, makes the next properties count as the first.
    m_iFlags = 0;
    RVLog(RV_LOG_DEBUG, "RTSP: On Disconnect()");
    EndStreamThread(PROPS_STOP_WAIT_MS);
    RVLog(RV_LOG_DEBUG, "RTSP: Thread shutdown OK");
    CSurf::OnDisconnectController();
}

void CSurfRTSP::ProcessSTUN_MSG(CRVMSG* pMsg)
{
    int iType = 0;
    // Only type 2 carries a source path; a short message leaves the stored path unchanged.
    if (!pMsg->GetInt(&iType) || iType != 2)
        return;
    RVLog(RV_LOG_DEBUG, "Got source address information");
    unsigned char path[PATH_DESCRIPTOR];
    if (!pMsg->GetData(path, PATH_DESCRIPTOR))
        return;
    {
        CRVHold hold(&m_Lock);  // a running stream copies it under the lock
        memcpy(m_SourcePath, path, PATH_DESCRIPTOR);
    }
    EvaluateVisibility();
}

// ---- reports ----

void CSurfRTSP::SendReport(short sID, int a, int b, int nValues)
{
    // The stream's context snapshot is used because this also runs on the stream thread; before
    // any snapshot, the surface's own context is used. Sends the parent ID, the surface ID, a, and
    // b when nValues > 1.
    CSurfContext* pContext = m_pStreamContext.load();
    if (!pContext)
        pContext = m_pContext;
    CRVMSG msg(0, sID, 16, 1);
    msg.PutInt(m_iStreamParentID);
    msg.PutInt(m_iID);
    msg.PutInt(a);
    if (nValues > 1)
        msg.PutInt(b);
    pContext->SendMSG(&msg);
}

void CSurfRTSP::ReportAcquired(int bAcquired)
{
    // fetch_or and fetch_and change the flag and return the old flags in one step, so of two
    // threads reporting the same state only the one that changed it sends.
    const int iWas = bAcquired ? m_iFlags.fetch_or(STREAM_ACQUIRED) : m_iFlags.fetch_and(~STREAM_ACQUIRED);
    if (((iWas & STREAM_ACQUIRED) != 0) == (bAcquired != 0))
        return;
    if (iWas & STREAM_ENABLED)
        SendReport(MSG_VIDEO_STATE, bAcquired ? 1 : 0, 0, 1);
}

void CSurfRTSP::ReportSize(int iWidth, int iHeight)
{
    // Only a change is sent; a first size of 0x0 sends nothing because the last size starts at
    // 0,0.
    if (iWidth == m_ReportedSize.cx && iHeight == m_ReportedSize.cy)
        return;
    m_ReportedSize = SIZE {iWidth, iHeight};
    SendReport(MSG_VIDEO_SIZE, iWidth, iHeight, 2);
}

void CSurfRTSP::CountBytes(int n)
{
    m_uBytes += (unsigned int)n;
    m_uBytesTotal += (unsigned int)n;
    const unsigned int uElapsed = RVTickSince(m_uBytesSample);
    if (uElapsed <= RATE_SAMPLE_MS)
        return;
    // Runs only after more than RATE_SAMPLE_MS; bytes * 8 / ms gives kilobits per second. Example:
    // 3,125,000 bytes over 6250 ms give 4000.
    m_iBitRate = (int)((unsigned long long)m_uBytes * 8 / uElapsed);
    SendReport(MSG_VIDEO_RATES, m_iBitRate, m_iDrawnRate, 2);
    m_uBytes = 0;
    m_uBytesSample = RVGetTickCount();
}

RVT_VIDEO_FIGURES CSurfRTSP::Figures() const
{
    RVT_VIDEO_FIGURES f;
    f.iSurfaceID = m_iID;
    // Kind reads 0 unless STREAM_STREAMING is set. Each total is loaded on its own, so they may
    // come from slightly different moments.
    f.iKind = (m_iFlags & STREAM_STREAMING) ? m_iStreamKind.load() : 0;
    f.iWidth = m_iPictureWidth;
    f.iHeight = m_iPictureHeight;
    f.uBytes = m_uBytesTotal;
    f.uDrawn = m_uDrawnTotal;
    f.uDropped = m_uDroppedTotal;  // see PictureDelivered for the order
    f.uDecoded = m_uDecodedTotal;
    f.uDecodeUs = m_uDecodeUsTotal;
    return f;
}

void CSurfRTSP::RequestRedraw()
{
    // Marks the root through the stream's snapshot, without walking the tree; before the first
    // snapshot nothing is marked.
    CSurfContext* pContext = m_pStreamContext.load();
    CSurf* pRoot = pContext ? pContext->TreeRoot() : nullptr;
    if (pRoot)
        pRoot->StateFlags(pRoot->StateFlags() | SS_NEEDS_REDRAW);
}
