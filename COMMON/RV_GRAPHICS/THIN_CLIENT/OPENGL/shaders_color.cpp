// The colour programs: CShaderText (coverage times a colour), CShaderColor and
// CShaderRGBA (vertex colours), CShaderFill (one colour).
#include "shaders_gl.h"

namespace {

// Every channel of input_color is multiplied by the texture's alpha. RenderMask has already scaled
// the colour's rgb by its alpha, so the output is premultiplied and suits a GL_ONE source factor.
const char* const kTextAlphaFragment =
    "#version 120\n"
    "uniform vec4 input_color;uniform sampler2D texture;varying vec2 TexCoordOut;"
    "void main(){ float alpha = texture2D(texture, TexCoordOut).a; gl_FragColor = input_color * alpha;}";

// Identical to kTextAlphaFragment, except that coverage is read from the texture's green channel
// instead of its alpha.
const char* const kTextGreenFragment =
    "#version 120\n"
    "uniform vec4 input_color;uniform sampler2D texture;varying vec2 TexCoordOut;"
    "void main(){ float alpha = texture2D(texture, TexCoordOut).g; gl_FragColor = input_color * alpha;}";

// Keeps the vertex colour's rgb but replaces its alpha with the uniform's, so a whole mesh fades
// evenly. CShaderColor sets input_color to (1, 1, 1, iAlpha / 255).
const char* const kColorTranslucentFragment = "#version 120\n"
                                              "uniform vec4 input_color;varying vec4 v_Color;"
                                              "void main(){ gl_FragColor = vec4(v_Color.xyz, input_color.a);}";

// Passes vertex colours through unchanged. It is drawn with blending off, so vertex alpha has no
// visible effect.
const char* const kColorOpaqueFragment = "#version 120\n"
                                         "varying vec4 v_Color;void main(){ gl_FragColor = v_Color;}";

// Unlike kColorTranslucentFragment, each vertex's own alpha is kept and then scaled by AlphaValue.
const char* const kRGBAFragment = "#version 120\n"
                                  "varying vec4 v_Color;uniform float AlphaValue;"
                                  "void main(){ gl_FragColor = vec4(v_Color.xyz, v_Color.a * AlphaValue );}";

// Position only, with no texture coordinates or colours; the caller gives the buffer's stride
// through BindPosition.
const char* const kFillVertex =
    "#version 120\n"
    "uniform mat4 u_MVPMatrix;attribute vec4 a_Position;void main(){ gl_Position = u_MVPMatrix * a_Position;}";

const char* const kFillFragment = "#version 120\n"
                                  "uniform vec4 input_color;void main(){ gl_FragColor = input_color;}";

}  // namespace

// ---- CShaderText ----

CShaderText::CShaderText() : m_uCachedColor(0), m_iCachedAlpha(0), m_uColorUploads(0)
{
    // The sixth argument is the alpha uniform (none here) and the seventh is the colour uniform,
    // whose location becomes iColor.
    Build(&m_Alpha, g_pszTexturedVertex, kTextAlphaFragment, "Position", "TexCoordIn", nullptr, "input_color");
    Build(&m_Green, g_pszTexturedVertex, kTextGreenFragment, "Position", "TexCoordIn", nullptr, "input_color");
}

void CShaderText::Render(
    RVT_MATRIX_CONFIG* pConfig, const float* pMatrix, int iAlpha, unsigned int uColor, int iVBO, int iTexture)
{
    // Always a single quad of 4 vertices drawn as a triangle strip, with premultiplied blending.
    RenderMask(pConfig, pMatrix, iAlpha, uColor, iVBO, iTexture, GL_TRIANGLE_STRIP, 4, GL_ONE_MINUS_SRC_ALPHA);
}

void CShaderText::RenderMask(RVT_MATRIX_CONFIG*, const float* pMatrix, int iAlpha, unsigned int uColor, int iVBO,
    int iTexture, int iMode, int iCount, int iBlendDst)
{
    // The colour uniform only needs uploading when this program's cached values differ. The cache
    // starts at colour 0 and alpha 0, which matches a freshly linked program's all-zero uniform.
    UseProgram(m_Alpha, pMatrix);
    // A uniform keeps its value in the program: upload only what changed.
    if (uColor != m_uCachedColor || iAlpha != m_iCachedAlpha) {
        const float a = iAlpha / 255.0f;
        // The colour is premultiplied by a. For example, iAlpha 128 gives a = 0.502, so the upload
        // is (Red * 0.502, Green * 0.502, Blue * 0.502, 0.502).
        glUniform4f(m_Alpha.iColor, Red(uColor) * a, Green(uColor) * a, Blue(uColor) * a, a);
        m_uCachedColor = uColor;
        m_iCachedAlpha = iAlpha;
        m_uColorUploads++;
    }
    // The source factor is GL_ONE because the shader's output is already multiplied by alpha.
    BlendOn(GL_ONE, (GLenum)iBlendDst);
    // Unit 0 is used because the sampler uniform is never set and so keeps its default of 0.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, (GLuint)iTexture);
    BindTextured(iVBO);
    glDrawArrays((GLenum)iMode, 0, iCount);
}

// ---- CShaderColor ----

CShaderColor::CShaderColor()
{
    Build(
        &m_Translucent, g_pszColoredVertex, kColorTranslucentFragment, "a_Position", "a_Color", nullptr, "input_color");
    Build(&m_Opaque, g_pszColoredVertex, kColorOpaqueFragment, "a_Position", "a_Color");
}

void CShaderColor::Render(RVT_MATRIX_CONFIG*, const float* pMatrix, int iAlpha, int iVBO, int iMode, int iCount)
{
    BindColored(iVBO);
    // Only an alpha of 255 or more takes the opaque path with blending off; every lower value,
    // even 0, still draws through the translucent program.
    if (iAlpha > 254) {
        BlendOff();
        UseProgram(m_Opaque, pMatrix);
    } else {
        BlendOn(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        UseProgram(m_Translucent, pMatrix);
        // The translucent shader ignores rgb here; only the alpha term counts. For example, iAlpha
        // 64 gives 0.251.
        glUniform4f(m_Translucent.iColor, 1.0f, 1.0f, 1.0f, iAlpha / 255.0f);
    }
    glDrawArrays((GLenum)iMode, 0, iCount);
}

// ---- CShaderRGBA ----

CShaderRGBA::CShaderRGBA() { Build(&m_RGBA, g_pszColoredVertex, kRGBAFragment, "a_Position", "a_Color", "AlphaValue"); }

void CShaderRGBA::Render(RVT_MATRIX_CONFIG*, const float* pMatrix, int iAlpha, int iVBO, int iMode, int iCount)
{
    BindColored(iVBO);
    // There is no opaque shortcut: blending stays on because vertex alphas can be below 1 even
    // when iAlpha is 255.
    BlendOn(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    UseProgram(m_RGBA, pMatrix);
    glUniform1f(m_RGBA.iAlpha, iAlpha / 255.0f);
    glDrawArrays((GLenum)iMode, 0, iCount);
}

// ---- CShaderFill ----

CShaderFill::CShaderFill()
{
    // Uses no texture attribute and no alpha uniform; the whole colour, alpha included, comes
    // through input_color.
    Build(&m_Fill, kFillVertex, kFillFragment, "a_Position", nullptr, nullptr, "input_color");
}

// Shared by Render1 and Render2. It does not set blending, so callers must call BlendOn first.
void CShaderFill::Draw(
    const float* pMatrix, float r, float g, float b, float a, int iVBO, int iStride, int iMode, int iCount)
{
    BindPosition(iVBO, iStride);
    UseProgram(m_Fill, pMatrix);
    glUniform4f(m_Fill.iColor, r, g, b, a);
    glDrawArrays((GLenum)iMode, 0, iCount);
}

void CShaderFill::Render1(RVT_MATRIX_CONFIG*, const float* pMatrix, int iAlpha, unsigned int uColor, int iVBO,
    int iStride, int iBlendSrc, int iBlendDst)
{
    const float a = iAlpha / 255.0f;
    // For example, white at iAlpha 128 under (GL_ONE, GL_ONE) becomes 0.502 per channel and is
    // added to the framebuffer. Any other blend pair keeps full rgb and fades through a instead.
    float r = Red(uColor), g = Green(uColor), b = Blue(uColor);
    // Additive drawing has no destination term to fade with: fade the colour.
    if (iAlpha <= 254 && iBlendSrc == GL_ONE && iBlendDst == GL_ONE) {
        r *= a;
        g *= a;
        b *= a;
    }
    BlendOn(iBlendSrc, iBlendDst);
    // Always one rectangle drawn as a 4-vertex strip; Render2 takes the mode and count from the
    // caller.
    Draw(pMatrix, r, g, b, a, iVBO, iStride, GL_TRIANGLE_STRIP, 4);
}

void CShaderFill::Render2(RVT_MATRIX_CONFIG*, const float* pMatrix, int iAlpha, unsigned int uColor, int iVBO,
    int iMode, int iCount, int iStride)
{
    // The rgb is not premultiplied here, so ordinary source-alpha blending performs the fade.
    BlendOn(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    Draw(pMatrix, Red(uColor), Green(uColor), Blue(uColor), iAlpha / 255.0f, iVBO, iStride, iMode, iCount);
}
