// Shared by the drawing benchmarks: an offscreen 1024 x 576 context with a
// drawing scope, a 64 x 64 premultiplied picture and the screen's matrix;
// and the engine's two programs written out in bare GL for the references.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "gl_thread.h"
#include "gl_vbo.h"
#include "lx_eglcontext.h"
#include "matrix.h"
#include "shaders.h"
#include "surf.h"

namespace bench_gl {

const int kWidth = 1024, kHeight = 576;

// The context, the drawing scope and the shared picture, for the process.
struct SCENE
{
    std::unique_ptr<CLxEGLContext> ctx;
    std::unique_ptr<CGLDrawingScope> scope;
    GLuint uTexture = 0;
    float fMatrix[16];
    std::string error;

    SCENE()
    {
        ctx.reset(CLxEGLContext::Create(kWidth, kHeight, &error));
        if (!ctx)
            return;
        scope.reset(new CGLDrawingScope);
        glViewport(0, 0, kWidth, kHeight);
        glDisable(GL_DEPTH_TEST);
        std::vector<unsigned char> pixels(64 * 64 * 4);
        for (int i = 0; i < 64 * 64; i++) {
            const unsigned char a = (unsigned char)(128 + (i % 128));
            pixels[i * 4 + 0] = (unsigned char)((i * 3) % a);
            pixels[i * 4 + 1] = (unsigned char)((i * 7) % a);
            pixels[i * 4 + 2] = (unsigned char)((i * 11) % a);
            pixels[i * 4 + 3] = a;
        }
        glGenTextures(1, &uTexture);
        glBindTexture(GL_TEXTURE_2D, uTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        MatrixOrtho(0.0f, (float)kWidth, 0.0f, (float)kHeight, -1.0f, 1.0f, fMatrix);
    }
};

inline SCENE& Scene()
{
    static SCENE* pScene = new SCENE;
    return *pScene;
}

inline void BeginFrame()
{
    glClearColor(0.1f, 0.1f, 0.1f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// The engine's two programs written out: a plain textured one, and a fill
// that reads no texture and takes one colour.
const char* const kTextureVertex = "#version 120\n"
                                   "uniform mat4 m;attribute vec4 p;attribute vec2 t;varying vec2 uv;"
                                   "void main(){ gl_Position = m * p; uv = t;}";
const char* const kTextureFragment = "#version 120\n"
                                     "uniform sampler2D tex;varying vec2 uv;"
                                     "void main(){ gl_FragColor = texture2D(tex, uv);}";
const char* const kFillVertex = "#version 120\n"
                                "uniform mat4 m;attribute vec4 p;void main(){ gl_Position = m * p;}";
const char* const kFillFragment = "#version 120\n"
                                  "uniform vec4 c;void main(){ gl_FragColor = c;}";

// A linked program with the position at attribute 0 and any texture
// coordinate at 1, its matrix set once; 0 when it does not link.
inline GLuint Link(const char* pszVertex, const char* pszFragment, const float* pMatrix)
{
    GLuint program = glCreateProgram();
    for (GLenum eType : {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER}) {
        const char* pszSource = eType == GL_VERTEX_SHADER ? pszVertex : pszFragment;
        GLuint shader = glCreateShader(eType);
        glShaderSource(shader, 1, &pszSource, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);  // goes with the program
    }
    glBindAttribLocation(program, 0, "p");
    glBindAttribLocation(program, 1, "t");
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        glDeleteProgram(program);
        return 0;
    }
    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "m"), 1, GL_FALSE, pMatrix);
    return program;
}

// Both reference programs linked with the screen's matrix and the texture
// unit set; the fill's colour set per draw as the engine sets it.
struct BARE_PROGRAMS
{
    GLuint texture = 0;
    GLuint fill = 0;
    GLint iColor = -1;

    explicit BARE_PROGRAMS(const float* pMatrix)
    {
        texture = Link(kTextureVertex, kTextureFragment, pMatrix);
        fill = Link(kFillVertex, kFillFragment, pMatrix);
        if (!ok())
            return;
        glUseProgram(texture);
        glUniform1i(glGetUniformLocation(texture, "tex"), 0);
        iColor = glGetUniformLocation(fill, "c");
    }
    ~BARE_PROGRAMS()
    {
        glDeleteProgram(texture);
        glDeleteProgram(fill);
    }
    BARE_PROGRAMS(const BARE_PROGRAMS&) = delete;
    BARE_PROGRAMS& operator=(const BARE_PROGRAMS&) = delete;
    bool ok() const { return texture && fill; }
    void UseFill(unsigned int c) const
    {
        glUseProgram(fill);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUniform4f(iColor, ((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f, 1.0f);
    }
    void UseTexture() const
    {
        glUseProgram(texture);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
};

// The scene, or null with the benchmark skipped for its error.
inline SCENE* SceneOrSkip(benchmark::State& state)
{
    SCENE& s = Scene();
    if (!s.ctx) {
        state.SkipWithError(s.error.c_str());
        return nullptr;
    }
    return &s;
}

// A textured quad surface, drawn as an image surface draws its picture;
// each draw counted in *pDraws when given.
class CQuadSurf : public CSurf
{
public:
    CQuadSurf(CSurf* pParent, int iID, CRVRect rc, GLuint uTexture, int* pDraws = nullptr)
        : CSurf(pParent, iID, rc, rc), m_uTexture(uTexture), m_pDraws(pDraws)
    {}
    int RenderThis(int iAlpha, CClipStack*, float* pMatrix, RVT_MATRIX_CONFIG* pConfig) override
    {
        const CRVRect pos = Position(pConfig);
        m_VBO.Init(pConfig->iOffsetX, pConfig->iOffsetY, pos.width, pos.height, 1.0f, 1.0f, 0);
        g_pShaderTexture->Render(pConfig, pMatrix, iAlpha, m_VBO.BufferID(), (int)m_uTexture, m_VBO.Mode(),
            m_VBO.Count(), GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        if (m_pDraws)
            ++*m_pDraws;
        return 1;
    }

private:
    GLuint m_uTexture;
    int* m_pDraws;
    CVBO m_VBO;
};

}  // namespace bench_gl
