#!/usr/bin/python3
"""A camera for the RTSP client's tests: gst-rtsp-server on 127.0.0.1.

Serves the same mounts on three ports: without authentication, with Basic
and with Digest (user "viewer", password "secret"). A first argument fixes
the port without authentication, so a camera started again is found where it
was; the others are picked free. Prints one line
"PORTS <none> <basic> <digest>" when ready and runs until killed or until
its standard input closes. Exits with 77 and a reason when the GStreamer
RTSP server or its plugins are missing.
"""
import atexit
import os
import shutil
import subprocess
import sys
import tempfile
import threading

try:
    import gi
    gi.require_version("Gst", "1.0")
    gi.require_version("GstRtsp", "1.0")
    gi.require_version("GstRtspServer", "1.0")
    from gi.repository import GLib, Gst, GstRtsp, GstRtspServer
except (ImportError, ValueError) as e:
    print("SKIP python3-gi, gir1.2-gst-rtsp-server-1.0 or python3-gst-1.0 missing: %s" % e, flush=True)
    sys.exit(77)

Gst.init(None)
for plugin in ("videotestsrc", "x264", "rtp"):
    if Gst.Registry.get().find_plugin(plugin) is None:
        print("SKIP GStreamer plugin %s missing (gstreamer1.0-plugins-good/-ugly)" % plugin, flush=True)
        sys.exit(77)

USER, PASSWORD = "viewer", "secret"
RAW = "videotestsrc is-live=true pattern=smpte ! video/x-raw,width=320,height=240,framerate=30/1"
MOUNTS = {
    # Baseline, one slice, key frame every second.
    "/bars": RAW + " ! x264enc tune=zerolatency speed-preset=ultrafast key-int-max=30"
    " ! video/x-h264,profile=baseline ! rtph264pay name=pay0 pt=96 config-interval=1",
    # A small MTU: FU-A fragments, and parameter sets aggregated in STAP-A.
    "/small-mtu": RAW + " ! x264enc tune=zerolatency speed-preset=ultrafast key-int-max=30"
    " ! video/x-h264,profile=baseline ! rtph264pay name=pay0 pt=96 config-interval=-1 mtu=600"
    " aggregate-mode=zero-latency",
    # Main profile with B-frames.
    "/main-bframes": RAW + " ! x264enc speed-preset=ultrafast bframes=2 b-adapt=false key-int-max=30"
    " ! video/x-h264,profile=main ! rtph264pay name=pay0 pt=96 config-interval=1",
    # High profile, four slices per picture.
    "/high-slices": RAW + " ! x264enc tune=zerolatency speed-preset=ultrafast key-int-max=30"
    " option-string=slices=4 ! video/x-h264,profile=high ! rtph264pay name=pay0 pt=96 config-interval=1",
    # Key frames twice a second, for streams that lose packets.
    "/short-gop": RAW + " ! x264enc tune=zerolatency speed-preset=ultrafast key-int-max=15"
    " ! video/x-h264,profile=baseline ! rtph264pay name=pay0 pt=96 config-interval=1",
    # Bars that scroll sideways: a picture that changes every frame.
    "/moving": "videotestsrc is-live=true pattern=smpte horizontal-speed=8"
    " ! video/x-raw,width=320,height=240,framerate=30/1 ! x264enc tune=zerolatency speed-preset=ultrafast"
    " key-int-max=30 ! video/x-h264,profile=baseline ! rtph264pay name=pay0 pt=96 config-interval=1",
    # RTP/JPEG type 0 (4:2:2) and type 1 (4:2:0), tables sent in band.
    "/jpeg-422": RAW + " ! videoconvert ! video/x-raw,format=Y42B ! jpegenc ! rtpjpegpay name=pay0",
    "/jpeg-420": RAW + " ! videoconvert ! video/x-raw,format=I420 ! jpegenc ! rtpjpegpay name=pay0",
}


def add_restart_mount():
    """Types 64 and 65 need restart markers, which jpegenc does not write: a
    still of the bars from cjpeg -restart, sent over and over."""
    if not os.access("/usr/bin/cjpeg", os.X_OK):
        return
    grab = Gst.parse_launch("videotestsrc num-buffers=1 pattern=smpte ! videoconvert"
                            " ! video/x-raw,format=RGB,width=320,height=240 ! appsink name=s")
    grab.set_state(Gst.State.PLAYING)
    sample = grab.get_by_name("s").emit("pull-sample")
    grab.set_state(Gst.State.NULL)
    if sample is None:
        return
    ok, info = sample.get_buffer().map(Gst.MapFlags.READ)
    if not ok:
        return
    rgb = bytes(info.data)
    folder = tempfile.mkdtemp(prefix="zvcamera.")
    atexit.register(shutil.rmtree, folder, True)
    ppm, still = os.path.join(folder, "bars.ppm"), os.path.join(folder, "bars.jpg")
    with open(ppm, "wb") as f:
        f.write(b"P6 320 240 255\n" + rgb[:320 * 240 * 3])
    with open(still, "wb") as f:
        subprocess.run(["/usr/bin/cjpeg", "-quality", "90", "-baseline", "-restart", "1", "-sample", "2x2", ppm],
                       stdout=f, check=True)
    MOUNTS["/jpeg-restart"] = ("multifilesrc location=%s loop=true caps=image/jpeg,framerate=30/1"
                               " ! jpegparse ! rtpjpegpay name=pay0" % still)


def make_server(method, port=0):
    server = GstRtspServer.RTSPServer()
    server.set_address("127.0.0.1")
    server.set_service(str(port))
    mounts = server.get_mount_points()
    for path, launch in MOUNTS.items():
        factory = GstRtspServer.RTSPMediaFactory()
        factory.set_launch("( %s )" % launch)
        factory.set_shared(False)
        if method:
            factory.add_role_from_structure(Gst.Structure.from_string(
                "user, media.factory.access=(boolean)true, media.factory.construct=(boolean)true")[0])
        mounts.add_factory(path, factory)
    if method:
        auth = GstRtspServer.RTSPAuth()
        token = GstRtspServer.RTSPToken()
        token.set_string(GstRtspServer.RTSP_TOKEN_MEDIA_FACTORY_ROLE, "user")
        if method == "basic":
            auth.add_basic(GstRtspServer.RTSPAuth.make_basic(USER, PASSWORD), token)
            auth.set_supported_methods(GstRtsp.RTSPAuthMethod.BASIC)
        else:
            auth.add_digest(USER, PASSWORD, token)
            auth.set_supported_methods(GstRtsp.RTSPAuthMethod.DIGEST)
        server.set_auth(auth)
    server.attach(None)
    return server


def main():
    add_restart_mount()
    port = int(sys.argv[1]) if len(sys.argv) > 1 else 0
    servers = [make_server(None, port), make_server("basic"), make_server("digest")]
    loop = GLib.MainLoop()
    print("PORTS %s" % " ".join(str(s.get_bound_port()) for s in servers), flush=True)

    # The test that started us ends; so do we, even if it could not kill us.
    def watch_stdin():
        sys.stdin.read()
        GLib.idle_add(loop.quit)

    threading.Thread(target=watch_stdin, daemon=True).start()
    loop.run()


main()
