/*
 * Runs the demo camera. Start checks that GStreamer starts, picks the first kEncoders entry whose
 * elements exist, and builds an RTSP server on loopback with one shared media factory mounted at
 * kMount. It then attaches the server to a private GMainContext whose loop runs on IMPL's thread,
 * and records URL, kind and payload type for AttachDemoCamera to pass to the demo controller. Stop
 * quits that loop, joins the thread and releases the objects. Without ZV_HAVE_RTSP_SERVER, IMPL is
 * empty and Start only sets a note.
 */
#include "demo_camera.h"

#include "RVThread.h"
#include "demo_controller.h"
#include "rvlog.h"

#ifdef ZV_HAVE_RTSP_SERVER
#include <gst/gst.h>
#include <gst/rtsp-server/rtsp-server.h>
#endif

namespace {

// Serves as both the server's mount path and the last part of the URL the viewer gets.
const char* const kMount = "/demo";

#ifdef ZV_HAVE_RTSP_SERVER
// Colour bars that scroll sideways: a picture that changes every frame.
const char* const kSource = "videotestsrc is-live=true pattern=smpte horizontal-speed=4"
                            " ! video/x-raw,width=640,height=360,framerate=15/1";

// The encoders tried in turn: the element that must exist, the rest of the
// pipeline, and what the viewer is told.
struct ENCODER
{
    const char* pszEncoder;
    const char* pszPayloader;
    const char* pszLaunch;
    int iKind;
    int iPayloadType;
};
// Tried in order, so x264 wins over OpenH264 and JPEG is the last resort. Each payloader is named
// pay0, the name gst-rtsp-server looks for. JPEG uses payload type 26, the static RTP type for
// JPEG, while H.264 uses the dynamic 96.
const ENCODER kEncoders[] = {
    {"x264enc", "rtph264pay",
        " ! x264enc tune=zerolatency speed-preset=ultrafast key-int-max=15 ! video/x-h264,profile=baseline"
        " ! rtph264pay name=pay0 pt=96 config-interval=1",
        2, 96},
    {"openh264enc", "rtph264pay",
        " ! videoconvert ! openh264enc ! video/x-h264,profile=constrained-baseline"
        " ! rtph264pay name=pay0 pt=96 config-interval=1",
        2, 96},
    {"jpegenc", "rtpjpegpay", " ! videoconvert ! video/x-raw,format=I420 ! jpegenc ! rtpjpegpay name=pay0", 1, 26},
};

bool HaveElement(const char* pszName)
{
    GstElementFactory* pFactory = gst_element_factory_find(pszName);
    if (!pFactory)
        return false;
    // gst_element_factory_find returns a reference, which is dropped at once because only
    // existence matters.
    gst_object_unref(pFactory);
    return true;
}
#endif

}  // namespace

struct CDemoCamera::IMPL
{
#ifdef ZV_HAVE_RTSP_SERVER
    GMainContext* pContext = nullptr;
    GMainLoop* pLoop = nullptr;
    GstRTSPServer* pServer = nullptr;
    guint uSource = 0;
    CRVThread thread;

    static void* Run(void* pArg)
    {
        IMPL* p = static_cast<IMPL*>(pArg);
        // Makes pContext this thread's default while the loop runs; g_main_loop_run returns only
        // after Stop calls g_main_loop_quit.
        g_main_context_push_thread_default(p->pContext);
        g_main_loop_run(p->pLoop);
        g_main_context_pop_thread_default(p->pContext);
        return nullptr;
    }
    void Release()
    {
        if (uSource) {
            // The source is looked up in the context by ID, since attaching returned only the ID.
            if (GSource* pSource = g_main_context_find_source_by_id(pContext, uSource))
                g_source_destroy(pSource);
            uSource = 0;
        }
        if (pServer)
            g_object_unref(pServer);
        if (pLoop)
            g_main_loop_unref(pLoop);
        if (pContext)
            g_main_context_unref(pContext);
        // Null pointers mark a stopped camera; Start and Stop both test pServer.
        pServer = nullptr;
        pLoop = nullptr;
        pContext = nullptr;
    }
#endif
};

CDemoCamera::CDemoCamera() : m_p(new IMPL) {}

CDemoCamera::~CDemoCamera() { Stop(); }

int CDemoCamera::Start()
{
#ifdef ZV_HAVE_RTSP_SERVER
    if (m_p->pServer)
        return 1;
    GError* pError = nullptr;
    // gst_init_check reports a failed start instead of ending the program, as gst_init would.
    if (!gst_init_check(nullptr, nullptr, &pError)) {
        m_strNote = std::string("No camera: GStreamer did not start (") + (pError ? pError->message : "?") + ")";
        g_clear_error(&pError);
        return 0;
    }
    const ENCODER* pEncoder = nullptr;
    // Both elements are checked before any encoder; without either, no encoder is tried and Start
    // fails.
    if (HaveElement("videotestsrc") && HaveElement("videoconvert")) {
        for (const ENCODER& e : kEncoders) {
            if (HaveElement(e.pszEncoder) && HaveElement(e.pszPayloader)) {
                pEncoder = &e;
                break;
            }
        }
    }
    if (!pEncoder) {
        m_strNote = "No camera: the GStreamer plugins are missing (base, good, ugly)";
        return 0;
    }
    IMPL& s = *m_p;
    s.pContext = g_main_context_new();
    s.pLoop = g_main_loop_new(s.pContext, FALSE);
    s.pServer = gst_rtsp_server_new();
    gst_rtsp_server_set_address(s.pServer, "127.0.0.1");
    gst_rtsp_server_set_service(s.pServer, "0");  // any free port
    GstRTSPMountPoints* pMounts = gst_rtsp_server_get_mount_points(s.pServer);
    GstRTSPMediaFactory* pFactory = gst_rtsp_media_factory_new();
    // The launch line is wrapped in parentheses, as in "( videotestsrc ... ! rtpjpegpay name=pay0
    // )", the form the media factory takes for a bin.
    const std::string strLaunch = std::string("( ") + kSource + pEncoder->pszLaunch + " )";
    gst_rtsp_media_factory_set_launch(pFactory, strLaunch.c_str());
    // One pipeline feeds every connected client instead of one per client.
    gst_rtsp_media_factory_set_shared(pFactory, TRUE);
    gst_rtsp_mount_points_add_factory(pMounts, kMount, pFactory);
    // The mount points hold the factory from here on; only the reference from get_mount_points is
    // dropped.
    g_object_unref(pMounts);
    s.uSource = gst_rtsp_server_attach(s.pServer, s.pContext);
    // A uSource of 0 means attaching failed. Otherwise the port is read only after attaching,
    // because service "0" leaves the choice of port to the system.
    const int iPort = s.uSource ? gst_rtsp_server_get_bound_port(s.pServer) : -1;
    // On failure, Release frees everything made above; in that case the loop thread is not
    // running.
    if (iPort <= 0 || s.thread.Start(IMPL::Run, &s, 0, "Demo camera") != 0) {
        m_strNote = "No camera: the RTSP server cannot listen on 127.0.0.1";
        s.Release();
        return 0;
    }
    m_strURL = "rtsp://127.0.0.1:" + std::to_string(iPort) + kMount;
    m_iKind = pEncoder->iKind;
    m_iPayloadType = pEncoder->iPayloadType;
    m_strNote.clear();
    RVLog(RV_LOG_INFO, "demo camera at %s (%s)", m_strURL.c_str(), pEncoder->pszEncoder);
    return 1;
#else
    m_strNote = "No camera: this build has no RTSP server (libgstrtspserver-1.0-dev)";
    return 0;
#endif
}

void CDemoCamera::Stop()
{
#ifdef ZV_HAVE_RTSP_SERVER
    if (!m_p->pServer)
        return;
    // The loop is quit and the thread joined before Release, so nothing still runs in the context
    // when it is freed.
    g_main_loop_quit(m_p->pLoop);
    m_p->thread.Join();
    m_p->Release();
    m_strURL.clear();
#endif
}

std::unique_ptr<CDemoCamera> AttachDemoCamera(CDemoController* pDemo)
{
    // On failure the demo gets an empty URL, kind and payload type 0, and the note, and the camera
    // is destroyed. On success the caller must keep the pointer, because destroying it stops the
    // server.
    std::unique_ptr<CDemoCamera> pCamera(new CDemoCamera);
    if (!pCamera->Start()) {
        RVLog(RV_LOG_WARN, "demo: %s", pCamera->Note().c_str());
        pDemo->SetCamera("", 0, 0, pCamera->Note());
        return nullptr;
    }
    pDemo->SetCamera(pCamera->URL(), pCamera->Kind(), pCamera->PayloadType(), "");
    return pCamera;
}
