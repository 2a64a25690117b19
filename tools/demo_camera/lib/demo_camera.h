// CDemoCamera: the demo's synthetic camera, an RTSP server on loopback that
// serves a moving test picture, so the demo's Camera page shows live video
// with nothing else running.
//
// It runs gst-rtsp-server on 127.0.0.1 at a port chosen when it starts, with
// one mount whose picture is made by GStreamer's test source and encoded as
// H.264 (x264, else OpenH264) or, without an H.264 encoder, as RTP/JPEG. The
// server runs its own main loop on a thread of its own; the stream is shared
// by every viewer that connects.
//
// Where GStreamer or its plugins are missing (or the program was built
// without gst-rtsp-server), Start fails with a note meant for the page.
#pragma once

#include <memory>
#include <string>

class CDemoController;

class CDemoCamera
{
public:
    CDemoCamera();
    // Stops.
    ~CDemoCamera();
    CDemoCamera(const CDemoCamera&) = delete;
    CDemoCamera& operator=(const CDemoCamera&) = delete;

    // Starts serving; 1 on success. On failure Note() says why.
    int Start();
    void Stop();

    // What a viewer needs once started: the stream's URL, its kind (1
    // RTP/JPEG, 2 H.264) and payload type.
    const std::string& URL() const { return m_strURL; }
    int Kind() const { return m_iKind; }
    int PayloadType() const { return m_iPayloadType; }
    // Why the camera does not run ("" while it does).
    const std::string& Note() const { return m_strNote; }

private:
    struct IMPL;
    std::unique_ptr<IMPL> m_p;
    std::string m_strURL;
    int m_iKind = 2;
    int m_iPayloadType = 96;
    std::string m_strNote;
};

// Starts a camera for the demo and tells the demo controller (before its
// Start) what its Camera page shows: the stream, or why there is none.
std::unique_ptr<CDemoCamera> AttachDemoCamera(CDemoController* pDemo);
