// A 1080p30 H.264 camera shown in a 1024 x 576 pane, on an offscreen context:
// the whole path of each picture beside a floor made of bare calls, in the
// same run.
//
// - BM_WholePath: RTP packets received from a loopback UDP socket, through
//   CH264Depacketizer and CH264Decoder, copied into a CYUVDIB (the stream
//   thread's work), uploaded and drawn through the YUV program into the pane
//   (the drawing thread's work), then glFinish. The sender's work is not
//   timed: each picture's packets are put in the socket with the timer
//   paused, so the receiver finds them waiting, one picture at a time.
//   Counters median_us and p99_us: the frame age, the time from the receipt of a
//   picture's last packet to the end of the draw that shows it, with no
//   picture queued behind another. They do not include the hand-over from
//   the stream thread to the drawing thread (the main window's redraw
//   request), which depends on the display's frame clock.
// - BM_Floor: libavcodec decoding the same access units, each whole picture
//   in one call (same speed flag, one thread), then glTexSubImage2D of the same three planes into textures of
//   the same sizes, then glFinish: what no viewer can do without. BM_Floor/1
//   also draws the three planes into the pane with the engine's YUV program
//   written out in bare GL, one quad from a buffer made once: the floor of
//   the whole path, drawing included. On llvmpipe the draw (a fragment
//   program over 590,000 pixels) costs more than the upload.
//
// Items are pictures; compare CPU times. On llvmpipe on a busy machine run
// with LP_NUM_THREADS=0 so the GL's work is done, and counted, on the
// benchmark thread:
//   LP_NUM_THREADS=0 build/bench/bench_video_path --benchmark_repetitions=3
#include "../tests/support/h264_encode.h"
#include "../tests/support/loopback_port.h"
#include "../tests/support/rtp_build.h"
#include "bench_h264.h"
#include "bench_gl.h"
#include "bench_percentiles.h"
#include "depacketizer.h"
#include "gl_trash.h"
#include "h264_decoder.h"
#include "renderobject.h"
#include "yuv.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {

typedef std::chrono::steady_clock CLOCK;

struct STREAM
{
    H264_STREAM coded;
    std::vector<std::vector<BYTES>> packets;  // per picture
    size_t largest = 0;                       // bytes of the largest picture
};

const STREAM& Stream()
{
    static STREAM* p = nullptr;
    if (p)
        return *p;
    p = new STREAM;
    p->coded = Camera1080p();
    int seq = 1;
    for (const std::vector<unsigned char>& pic : p->coded.pictures) {
        p->packets.push_back(Packetize(SplitAnnexB(pic.data(), pic.size()), 1400, seq));
        seq += (int)p->packets.back().size();
        p->largest = std::max(p->largest, pic.size());
    }
    return *p;
}

// A connected pair of loopback UDP sockets; the receiver's buffer holds a
// whole key frame.
struct UDP_PAIR
{
    int hSend = -1, hRecv = -1;
    explicit UDP_PAIR(size_t nBuffer)
    {
        sockaddr_in a;
        hRecv = BoundLoopbackSocket(SOCK_DGRAM, &a);
        hSend = socket(AF_INET, SOCK_DGRAM, 0);
        int n = (int)nBuffer;
        if (setsockopt(hRecv, SOL_SOCKET, SO_RCVBUFFORCE, &n, sizeof n) != 0)
            setsockopt(hRecv, SOL_SOCKET, SO_RCVBUF, &n, sizeof n);
        connect(hSend, (sockaddr*)&a, sizeof a);
    }
    ~UDP_PAIR()
    {
        close(hSend);
        close(hRecv);
    }
};

void BM_WholePath(benchmark::State& state)
{
    bench_gl::SCENE* scene = bench_gl::SceneOrSkip(state);
    if (!scene)
        return;
    if (!CreateShaderPrograms()) {
        state.SkipWithError("the shader programs did not link");
        return;
    }
    const STREAM& s = Stream();
    UDP_PAIR udp(s.largest * 8);
    std::vector<double> age;
    int shown = 0;
    const CRVRect pane(0, 0, bench_gl::kWidth, bench_gl::kHeight);
    for (auto _ : state) {
        CH264Depacketizer depack(96);
        CH264Decoder dec(nullptr, 0);
        CYUVDIB* yuv = new CYUVDIB;
        shown = 0;
        for (const std::vector<BYTES>& packets : s.packets) {
            state.PauseTiming();
            for (const BYTES& p : packets)
                send(udp.hSend, p.data(), p.size(), 0);
            state.ResumeTiming();
            unsigned char buf[2048];
            bool bNew = false;
            CLOCK::time_point lastIn;
            for (size_t i = 0; i < packets.size(); i++) {
                const ssize_t n = recv(udp.hRecv, buf, sizeof buf, 0);
                lastIn = CLOCK::now();
                if (n <= 0)
                    break;
                depack.PushNextPacket(buf, (int)n);
                while (CDataPacket* unit = depack.GetNextDataPacket()) {
                    RVT_YUV_DATA pic = RVT_YUV_DATA();
                    if (dec.DecodePacket(unit->m_pData, unit->m_iLength, &pic, 0) == 2) {
                        yuv->Update(&pic);
                        bNew = true;
                    }
                    delete unit;
                }
            }
            if (!bNew)
                continue;
            bench_gl::BeginFrame();
            yuv->UpdateGL();
            RVT_MATRIX_CONFIG config;
            RVT_RENDER_PARAMS params;
            shown += yuv->Render(pane, 0, &config, scene->fMatrix, &params);
            glFinish();
            age.push_back(std::chrono::duration<double, std::micro>(CLOCK::now() - lastIn).count());
        }
        yuv->Release();
        GLFlushTrash();
    }
    DeleteShaderPrograms();
    if (shown != (int)s.packets.size())
        state.SkipWithError("pictures went missing (is the socket buffer too small?)");
    ReportPercentiles(state, age);
    state.SetItemsProcessed(state.iterations() * shown);
}

// The engine's YUV program, written out.
const char* const kYUVVertex = "#version 120\n"
                               "uniform mat4 m;attribute vec4 p;attribute vec2 t;varying vec2 uv;"
                               "void main(){ gl_Position = m * p; uv = t;}";
const char* const kYUVFragment = "#version 120\n"
                                 "uniform sampler2D y;uniform sampler2D u;uniform sampler2D v;varying vec2 uv;"
                                 "void main(){ vec3 c = vec3(texture2D(y, uv).r, texture2D(u, uv).r - 0.5,"
                                 " texture2D(v, uv).r - 0.5);"
                                 " gl_FragColor = vec4(mat3(1, 1, 1, 0, -.21482, 2.12798, 1.28033, -.38059, 0) * c,"
                                 " 1.0);}";

// The YUV program and the pane's quad (the picture's used width of its
// textures on the right), bound and ready to draw.
struct BARE_YUV
{
    GLuint program = 0, vbo = 0;
    BARE_YUV(const float* pMatrix, float fUMax)
    {
        program = bench_gl::Link(kYUVVertex, kYUVFragment, pMatrix);
        if (!program)
            return;
        glUniform1i(glGetUniformLocation(program, "y"), 0);
        glUniform1i(glGetUniformLocation(program, "u"), 1);
        glUniform1i(glGetUniformLocation(program, "v"), 2);
        const float w = (float)bench_gl::kWidth, h = (float)bench_gl::kHeight;
        const float quad[20] = {0, 0, 0, 0, 0, 0, h, 0, 0, 1, w, 0, 0, fUMax, 0, w, h, 0, fUMax, 1};
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 20, nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 20, (void*)12);
        glDisable(GL_BLEND);
    }
    ~BARE_YUV()
    {
        glDeleteBuffers(1, &vbo);
        glDeleteProgram(program);
    }
    BARE_YUV(const BARE_YUV&) = delete;
    BARE_YUV& operator=(const BARE_YUV&) = delete;
    void Draw(const GLuint tex[3]) const
    {
        for (int i = 2; i >= 0; i--) {
            glActiveTexture(GL_TEXTURE0 + i);
            glBindTexture(GL_TEXTURE_2D, tex[i]);
        }
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
};

void BM_Floor(benchmark::State& state)
{
    bench_gl::SCENE* scene = bench_gl::SceneOrSkip(state);
    if (!scene)
        return;
    const STREAM& s = Stream();
    const bool bDraw = state.range(0) != 0;
    std::unique_ptr<BARE_YUV> yuv;
    if (bDraw) {
        yuv.reset(new BARE_YUV(scene->fMatrix, 1.0f));
        if (!yuv->program) {
            state.SkipWithError("the YUV program did not link");
            return;
        }
    }
    // Textures as the YUV object makes them: as wide as the decoder's strides.
    GLuint tex[3] = {0, 0, 0};
    int texW[3] = {0, 0, 0}, texH[3] = {0, 0, 0};
    int pictures = 0;
    for (auto _ : state) {
        pictures = BareDecodeH264(s.coded.pictures, [&](const AVFrame* f) {
            for (int i = 0; i < 3; i++) {
                const int w = f->linesize[i], h = i ? (f->height + 1) / 2 : f->height;
                if (!tex[i] || w != texW[i] || h != texH[i]) {
                    glDeleteTextures(1, &tex[i]);
                    glGenTextures(1, &tex[i]);
                    glBindTexture(GL_TEXTURE_2D, tex[i]);
                    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
                    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, w, h, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, nullptr);
                    texW[i] = w;
                    texH[i] = h;
                }
                glBindTexture(GL_TEXTURE_2D, tex[i]);
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_LUMINANCE, GL_UNSIGNED_BYTE, f->data[i]);
            }
            if (bDraw) {
                bench_gl::BeginFrame();
                yuv->Draw(tex);
            }
            glFinish();
        });
    }
    glDeleteTextures(3, tex);
    if (pictures != (int)s.coded.pictures.size())
        state.SkipWithError("pictures went missing");
    state.SetItemsProcessed(state.iterations() * pictures);
}

}  // namespace

BENCHMARK(BM_WholePath)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_Floor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);
