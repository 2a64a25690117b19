// CGLProgram: compiling, linking and deleting programs; the attribute and
// blend helpers of the program classes; the nine process-wide programs.
#include "shaders_gl.h"

#include "gl_thread.h"
#include "rvdebug.h"

#include <string.h>

// These stay null until CreateShaderPrograms runs, and return to null after DeleteShaderPrograms.
// Render code such as CRGBDIB checks them before drawing.
CShaderAddMode* g_pShaderAddMode = nullptr;
CShaderTexture* g_pShaderTexture = nullptr;
CShaderText* g_pShaderText = nullptr;
CShaderColor* g_pShaderColor = nullptr;
CShaderFill* g_pShaderFill = nullptr;
CShaderYUV422* g_pShaderYUV422 = nullptr;
CShaderRGBA* g_pShaderRGBA = nullptr;
CShaderColorSat* g_pShaderColorSat = nullptr;
CShaderPanel* g_pShaderPanel = nullptr;

// The attribute names here are what a program class passes to Build to tie them to indices 0 and
// 1. These must match the layouts that BindTextured and BindColored set up.
const char* const g_pszTexturedVertex =
    "#version 120\n"
    "uniform mat4 u_MVPMatrix;attribute vec2 TexCoordIn;attribute vec4 Position;varying vec2 TexCoordOut;"
    "void main(){ gl_Position = u_MVPMatrix * Position; TexCoordOut = TexCoordIn;}";

const char* const g_pszTexturedColorVertex =
    "#version 120\n"
    "uniform mat4 u_MVPMatrix;uniform vec4 input_color;attribute vec2 TexCoordIn;attribute vec4 Position;"
    "varying vec2 TexCoordOut;void main(){ gl_Position = u_MVPMatrix * Position; TexCoordOut = TexCoordIn;}";

const char* const g_pszColoredVertex =
    "#version 120\n"
    "uniform mat4 u_MVPMatrix;attribute vec4 a_Position;attribute vec4 a_Color;varying vec4 v_Color;"
    "void main(){ v_Color = a_Color; gl_Position = u_MVPMatrix * a_Position;}";

// ---- CGLProgram ----

CGLProgram::CGLProgram() : m_uProgram(0), m_uPrograms {}, m_uShaders {}, m_iPrograms(0), m_bLinked(1) {}

// The objects are still destroyed off the drawing thread; only the GL names are left undeleted.
CGLProgram::~CGLProgram()
{
    if (!GLIsDrawingThread()) {
        // Deleting here could hit another context's names: leave them.
        RV_ASSERT(!"shader programs deleted off the drawing thread");
        return;
    }
    for (int i = 0; i < m_iPrograms; i++)
        glDeleteProgram(m_uPrograms[i]);
    // There are two shader slots per program. A zero slot is a shader that failed to compile and
    // was already deleted by LoadProgram.
    for (int i = 0; i < 2 * m_iPrograms; i++) {
        if (m_uShaders[i])
            glDeleteShader(m_uShaders[i]);
    }
}

unsigned int CGLProgram::LoadProgram(unsigned int uType, const char* pszSource)
{
    GLuint shader = glCreateShader(uType);
    if (!shader)
        return 0;
    glShaderSource(shader, 1, &pszSource, nullptr);
    glCompileShader(shader);
    GLint iOk = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &iOk);
    if (!iOk) {
        ShowShaderLog(shader);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

void CGLProgram::ShowShaderLog(unsigned int uShader)
{
    char szLog[1024];
    GLsizei n = 0;
    glGetShaderInfoLog(uShader, sizeof szLog, &n, szLog);
    // Terminates the string at the reported length. A length of zero or one that fills the buffer
    // gives an empty string instead.
    szLog[n > 0 && n < (GLsizei)sizeof szLog ? n : 0] = 0;
    RVLog(RV_LOG_DEBUG, "%d:shader:\n%s\n", (int)uShader, szLog);
}

void CGLProgram::ShowProgramLog(unsigned int uProgram)
{
    char szLog[1024];
    GLsizei n = 0;
    glGetProgramInfoLog(uProgram, sizeof szLog, &n, szLog);
    szLog[n > 0 && n < (GLsizei)sizeof szLog ? n : 0] = 0;
    RVLog(RV_LOG_DEBUG, "%d:program:\n%s\n", (int)uProgram, szLog);
}

void CGLProgram::Build(RVT_PROGRAM* pProgram, const char* pszVertex, const char* pszFragment, const char* pszAttrib0,
    const char* pszAttrib1, const char* pszAlpha, const char* pszColor, const char* pszLevel)
{
    RV_ASSERT(GLIsDrawingThread());
    *pProgram = RVT_PROGRAM();
    RV_ASSERT(m_iPrograms < MAX_PROGRAMS);
    if (m_iPrograms >= MAX_PROGRAMS)
        return;
    GLuint vs = LoadProgram(GL_VERTEX_SHADER, pszVertex);
    GLuint fs = LoadProgram(GL_FRAGMENT_SHADER, pszFragment);
    GLuint program = glCreateProgram();
    // A shader that failed is not attached: the link then fails cleanly.
    if (vs)
        glAttachShader(program, vs);
    if (fs)
        glAttachShader(program, fs);
    // Attribute bindings take effect only at link time, so they must come before glLinkProgram.
    glBindAttribLocation(program, 0, pszAttrib0);
    if (pszAttrib1)
        glBindAttribLocation(program, 1, pszAttrib1);
    glLinkProgram(program);
    // The names are recorded even when linking fails, so the destructor still deletes them.
    m_uShaders[2 * m_iPrograms] = vs;
    m_uShaders[2 * m_iPrograms + 1] = fs;
    m_uPrograms[m_iPrograms++] = program;
    if (!m_uProgram)
        m_uProgram = program;
    pProgram->uProgram = program;

    GLint iLinked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &iLinked);
    // Without its fragment shader a desktop program still links (fixed
    // function fills in): count it as failed all the same.
    if (!iLinked || !vs || !fs) {
        // A compile failure was already logged by LoadProgram; only the link log is shown here.
        if (!iLinked)
            ShowProgramLog(program);
        // One failed program marks the whole class as unlinked.
        m_bLinked = 0;
        return;
    }
    // glUniform1i acts on the program in use, so the program must be bound first. This ties the
    // "texture" sampler to unit 0, and the program is left bound afterwards.
    glUseProgram(program);
    GLint iSampler = glGetUniformLocation(program, "texture");
    if (iSampler >= 0)
        glUniform1i(iSampler, 0);
    pProgram->iMVP = glGetUniformLocation(program, "u_MVPMatrix");
    if (pszAlpha)
        pProgram->iAlpha = glGetUniformLocation(program, pszAlpha);
    if (pszColor)
        pProgram->iColor = glGetUniformLocation(program, pszColor);
    if (pszLevel)
        pProgram->iLevel = glGetUniformLocation(program, pszLevel);
}

// ---- helpers of the program classes ----

static void PointAttribute(GLuint uIndex, GLint iSize, GLenum eType, GLboolean bNormalized, int iStride, int iOffset)
{
    // With a buffer bound to GL_ARRAY_BUFFER, the pointer argument is a byte offset into that
    // buffer.
    glVertexAttribPointer(uIndex, iSize, eType, bNormalized, iStride, (const void*)(size_t)iOffset);
    glEnableVertexAttribArray(uIndex);
}

void BindTextured(int iVBO)
{
    glBindBuffer(GL_ARRAY_BUFFER, (GLuint)iVBO);
    PointAttribute(0, 3, GL_FLOAT, GL_FALSE, STRIDE_TEXTURED, 0);
    PointAttribute(1, 2, GL_FLOAT, GL_FALSE, STRIDE_TEXTURED, 12);
}

void BindColored(int iVBO)
{
    glBindBuffer(GL_ARRAY_BUFFER, (GLuint)iVBO);
    PointAttribute(0, 3, GL_FLOAT, GL_FALSE, STRIDE_COLORED, 0);
    // The four colour bytes are normalised, so 255 reaches the shader as 1.0.
    PointAttribute(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, STRIDE_COLORED, 12);
}

void BindPosition(int iVBO, int iStride)
{
    glBindBuffer(GL_ARRAY_BUFFER, (GLuint)iVBO);
    PointAttribute(0, 3, GL_FLOAT, GL_FALSE, iStride, 0);
    // Disabling attribute 1 stops texture coordinates or colours left enabled by an earlier draw
    // from being read past the end of a position-only buffer.
    glDisableVertexAttribArray(1);
}

void UseProgram(const RVT_PROGRAM& program, const float* pMatrix)
{
    glUseProgram(program.uProgram);
    glUniformMatrix4fv(program.iMVP, 1, GL_FALSE, pMatrix);
}

void BlendOn(int iSrc, int iDst)
{
    glEnable(GL_BLEND);
    glBlendFunc((GLenum)iSrc, (GLenum)iDst);
}

void BlendOff() { glDisable(GL_BLEND); }

// ---- the nine programs ----

int CreateShaderPrograms()
{
    // Made in this order, each into its global.
    if (!g_pShaderAddMode)
        g_pShaderAddMode = new CShaderAddMode;
    // Only missing programs are created, so calling this a second time creates nothing new and
    // just reports the link state again.
    if (!g_pShaderTexture)
        g_pShaderTexture = new CShaderTexture;
    if (!g_pShaderText)
        g_pShaderText = new CShaderText;
    if (!g_pShaderColor)
        g_pShaderColor = new CShaderColor;
    if (!g_pShaderFill)
        g_pShaderFill = new CShaderFill;
    if (!g_pShaderYUV422)
        g_pShaderYUV422 = new CShaderYUV422;
    if (!g_pShaderRGBA)
        g_pShaderRGBA = new CShaderRGBA;
    if (!g_pShaderColorSat)
        g_pShaderColorSat = new CShaderColorSat;
    if (!g_pShaderPanel)
        g_pShaderPanel = new CShaderPanel;
    const CGLProgram* all[] = {g_pShaderAddMode, g_pShaderTexture, g_pShaderText, g_pShaderColor, g_pShaderFill,
        g_pShaderYUV422, g_pShaderRGBA, g_pShaderColorSat, g_pShaderPanel};
    int bAll = 1;
    // All nine are checked, and any single unlinked program makes the result 0. The objects are
    // kept either way.
    for (const CGLProgram* p : all)
        bAll &= p->IsLinked();
    return bAll;
}

// Nulling the global lets CreateShaderPrograms create that program again later.
template <class T>
static void DeleteOne(T*& p)
{
    delete p;
    p = nullptr;
}

// Off the drawing thread, the destructors leave the GL names in place, but the globals are still
// cleared.
void DeleteShaderPrograms()
{
    DeleteOne(g_pShaderAddMode);
    DeleteOne(g_pShaderTexture);
    DeleteOne(g_pShaderText);
    DeleteOne(g_pShaderColor);
    DeleteOne(g_pShaderFill);
    DeleteOne(g_pShaderYUV422);
    DeleteOne(g_pShaderRGBA);
    DeleteOne(g_pShaderColorSat);
    DeleteOne(g_pShaderPanel);
}
