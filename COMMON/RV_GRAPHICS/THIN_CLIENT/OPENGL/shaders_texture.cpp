// The texture programs: CShaderTexture (alpha-scaled, plain, faded toward a
// colour, panel-masked), CShaderAddMode, CShaderColorSat and CShaderPanel.
#include "shaders_gl.h"

// A panel level shared by CShaderPanel::Render and CShaderTexture::RenderPanel, multiplied with
// each call's alpha; a product of 255 * 255 counts as full. It starts at 0, so masked draws are
// skipped and panels draw fully faded until it is set.
int CShaderPanel::g_iPanelAlpha = 0;

namespace {

// Multiplies every channel by AlphaValue, not only alpha.
const char* const kAlphaFragment =
    "#version 120\n"
    "uniform sampler2D texture;uniform float AlphaValue;varying vec2 TexCoordOut;"
    "void main(){ vec4 texcolor = texture2D(texture, TexCoordOut); gl_FragColor = texcolor * AlphaValue;}";

const char* const kPlainFragment = "#version 120\n"
                                   "uniform sampler2D texture;varying vec2 TexCoordOut;"
                                   "void main(){ gl_FragColor = texture2D(texture, TexCoordOut);}";

// mix returns BlendColor at BlendLevel 0 and the texel at 1. For example, a level of 0.25 gives
// three quarters colour and one quarter texture.
const char* const kBlendFragment =
    "#version 120\n"
    "uniform sampler2D texture;uniform float BlendLevel;uniform vec4 BlendColor;varying vec2 TexCoordOut;"
    "void main(){ vec4 texcolor = texture2D(texture, TexCoordOut);"
    " gl_FragColor = mix(BlendColor, texcolor, BlendLevel);}";

// Where the fragment lies in a full-screen texture whose origin is the top left.
const char* const kPanelMaskVertex =
    "#version 120\n"
    "uniform mat4 u_MVPMatrix;attribute vec2 TexCoordIn;attribute vec4 Position;"
    "varying vec2 TexCoordOut;varying vec2 PanelCoordOut;"
    "void main(){ gl_Position = u_MVPMatrix * Position; TexCoordOut = TexCoordIn;"
    " vec4 norm = gl_Position / gl_Position.w; PanelCoordOut = vec2((norm.x + 1.0) / 2.0, (1.0 - norm.y) / 2.0);}";

// The colour comes from the panel texture at the fragment's screen position, while the shape comes
// from the texture's alpha scaled by AlphaValue.
const char* const kPanelMaskFragment =
    "#version 120\n"
    "uniform sampler2D texture;uniform sampler2D panel;uniform float AlphaValue;"
    "varying vec2 TexCoordOut;varying vec2 PanelCoordOut;"
    "void main(){ vec3 rgb = texture2D(panel, PanelCoordOut).rgb;"
    " float a = texture2D(texture, TexCoordOut).a * AlphaValue * 4.0; gl_FragColor = vec4(rgb, a);}";

// The scaled coverage goes into all four channels, so CShaderAddMode's reverse-subtract pass
// darkens rgb and alpha alike.
const char* const kSubtractFragment = "#version 120\n"
                                      "uniform sampler2D texture;uniform float AlphaValue;varying vec2 TexCoordOut;"
                                      "void main(){ float fAPixel = texture2D(texture, TexCoordOut).a * AlphaValue;"
                                      " gl_FragColor = vec4(fAPixel, fAPixel, fAPixel, fAPixel);}";

// Averages rgb to grey after scaling by AlphaValue, then mixes back toward the colour by SatValue.
// A SatValue of 0 is fully grey, 1 leaves the colour unchanged, and values above 1 push past the
// original colour.
const char* const kSaturationFragment =
    "#version 120\n"
    "uniform sampler2D texture;uniform float AlphaValue;uniform float SatValue;varying vec2 TexCoordOut;"
    "void main(){ vec4 c = texture2D(texture, TexCoordOut) * AlphaValue; float avg = (c.r + c.g + c.b) / 3.0;"
    " gl_FragColor = vec4(mix(vec3(avg), c.rgb, SatValue), c.a);}";

// Texture coordinates are derived from the clip-space position, so the panel texture is sampled at
// the same screen point the quad covers. v is flipped because the texture's origin is the top
// left.
const char* const kPanelVertex =
    "#version 120\n"
    "uniform mat4 u_MVPMatrix;attribute vec4 Position;varying vec2 TexCoordOut;"
    "void main(){ gl_Position = u_MVPMatrix * Position; vec4 norm = gl_Position; norm = norm / norm.w;"
    " TexCoordOut = vec2((norm.x+1.0)/2.0, (1.0-norm.y)/2.0);}";

const char* const kPanelFragment =
    "#version 120\n"
    "uniform sampler2D texture;varying vec2 TexCoordOut;"
    "void main(){ vec4 texcolor = texture2D(texture, TexCoordOut); gl_FragColor = texcolor;}";

// Leaves iUnit as the active unit, so callers that bind unit 1 bind unit 0 last.
void BindTexture(int iUnit, int iTexture)
{
    glActiveTexture(GL_TEXTURE0 + iUnit);
    glBindTexture(GL_TEXTURE_2D, (GLuint)iTexture);
}

}  // namespace

// ---- CShaderTexture ----

CShaderTexture::CShaderTexture()
{
    Build(&m_Alpha, g_pszTexturedVertex, kAlphaFragment, "Position", "TexCoordIn", "AlphaValue");
    Build(&m_Plain, g_pszTexturedVertex, kPlainFragment, "Position", "TexCoordIn");
    Build(&m_Blend, g_pszTexturedVertex, kBlendFragment, "Position", "TexCoordIn", nullptr, "BlendColor", "BlendLevel");
    Build(&m_PanelMask, kPanelMaskVertex, kPanelMaskFragment, "Position", "TexCoordIn", "AlphaValue");
    // The panel sampler is set once, here, to unit 1, which is where RenderPanel binds the panel
    // texture. An iMVP below 0 is taken as a failed build, and the sampler is then left unset.
    GLint iPanel = m_PanelMask.iMVP >= 0 ? glGetUniformLocation(m_PanelMask.uProgram, "panel") : -1;
    if (iPanel >= 0) {
        glUseProgram(m_PanelMask.uProgram);
        glUniform1i(iPanel, 1);
    }
}

void CShaderTexture::Render(RVT_MATRIX_CONFIG*, const float* pMatrix, int iAlpha, int iVBO, int iTexture, int iMode,
    int iCount, int iBlendSrc, int iBlendDst)
{
    // Fully transparent draws return before any GL state is touched.
    if (iAlpha < 1)
        return;
    BindTexture(0, iTexture);
    BindTextured(iVBO);
    // An iBlendSrc of -1 selects the opaque-content path; any other value uses the caller's blend
    // pair with alpha applied in the shader.
    if (iBlendSrc != -1) {
        BlendOn(iBlendSrc, iBlendDst);
        if (iAlpha >= 255) {
            // At 255 the plain program gives the same result as AlphaValue 1 without uploading a
            // uniform.
            UseProgram(m_Plain, pMatrix);
        } else {
            UseProgram(m_Alpha, pMatrix);
            glUniform1f(m_Alpha.iAlpha, iAlpha / 255.0f);
        }
    } else {
        // Opaque content fades as a whole: its own alpha does not count.
        if (iAlpha < 255) {
            const float a = iAlpha / 255.0f;
            // Constant alpha fades the whole quad regardless of each texel's alpha. For example,
            // iAlpha 51 blends 0.2 of the texture over 0.8 of the destination.
            BlendOn(GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA);
            glBlendColor(a, a, a, a);
        } else {
            BlendOff();
        }
        UseProgram(m_Plain, pMatrix);
    }
    glDrawArrays((GLenum)iMode, 0, iCount);
}

void CShaderTexture::RenderBlend(RVT_MATRIX_CONFIG* pConfig, const float* pMatrix, int iAlpha, int iVBO, int iTexture,
    int iMode, int iCount, unsigned int uColor)
{
    if (iAlpha < 1)
        return;
    // At full alpha the result is plain opaque drawing; passing -1, -1 selects Render's opaque
    // branch.
    if (iAlpha >= 255) {
        Render(pConfig, pMatrix, 255, iVBO, iTexture, iMode, iCount, -1, -1);
        return;
    }
    BindTexture(0, iTexture);
    BindTextured(iVBO);
    // Fades toward uColor rather than toward whatever lies beneath, so blending is off and the
    // shader's mix does the work.
    BlendOff();
    UseProgram(m_Blend, pMatrix);
    glUniform4f(m_Blend.iColor, Red(uColor), Green(uColor), Blue(uColor), 1.0f);
    glUniform1f(m_Blend.iLevel, iAlpha / 255.0f);
    glDrawArrays((GLenum)iMode, 0, iCount);
}

void CShaderTexture::RenderPanel(RVT_MATRIX_CONFIG*, const float* pMatrix, int iAlpha, int iAlpha2, int iVBO,
    int iTexture, int iPanelTexture, int iMode, int iCount)
{
    // s is iAlpha times the panel level. At 254 or below the draw is skipped. The uniform is (s /
    // 255), divided as integers, then / 255 and times iAlpha2 / 255. For example, 255, 128 and 255
    // give s 32640, then 128, then about 0.502.
    const int s = iAlpha * CShaderPanel::g_iPanelAlpha;
    if (s <= 254)
        return;
    // The panel texture goes to unit 1 to match the constructor's sampler; unit 0 is bound last so
    // it stays active.
    BindTexture(1, iPanelTexture);
    BindTexture(0, iTexture);
    BindTextured(iVBO);
    BlendOn(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    UseProgram(m_PanelMask, pMatrix);
    glUniform1f(m_PanelMask.iAlpha, (float)(s / 255) * (iAlpha2 / 255.0f) / 255.0f);
    glDrawArrays((GLenum)iMode, 0, iCount);
}

// Draws with the texture, vertex buffer and blend state already in place; CShaderAddMode sets
// these before calling it.
void CShaderTexture::RenderInternal(RVT_MATRIX_CONFIG*, const float* pMatrix, int iAlpha, int iMode, int iCount)
{
    if (iAlpha < 1)
        return;
    if (iAlpha >= 255) {
        UseProgram(m_Plain, pMatrix);
    } else {
        UseProgram(m_Alpha, pMatrix);
        glUniform1f(m_Alpha.iAlpha, iAlpha / 255.0f);
    }
    glDrawArrays((GLenum)iMode, 0, iCount);
}

// ---- CShaderAddMode ----

CShaderAddMode::CShaderAddMode()
{
    Build(&m_Sub, g_pszTexturedColorVertex, kSubtractFragment, "Position", "TexCoordIn", "AlphaValue");
}

void CShaderAddMode::Render(
    RVT_MATRIX_CONFIG* pConfig, const float* pMatrix, int iAlpha, int iVBO, int iTexture, int iMode, int iCount)
{
    if (iAlpha <= 0)
        return;
    BindTexture(0, iTexture);
    BindTextured(iVBO);
    // First darken what lies below by the texture's coverage at half strength...
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
    glBlendFunc(GL_ONE, GL_ONE);
    UseProgram(m_Sub, pMatrix);
    // 0.001953125 is 1/512, so iAlpha 255 subtracts about 0.498 of coverage.
    glUniform1f(m_Sub.iAlpha, iAlpha * 0.001953125f);
    glDrawArrays((GLenum)iMode, 0, iCount);
    // Restores the add equation before the second pass; the blend equation is global state and
    // would otherwise carry over into later draws.
    glBlendEquation(GL_FUNC_ADD);
    // ... then add the texture itself, factors still (GL_ONE, GL_ONE).
    if (g_pShaderTexture)
        g_pShaderTexture->RenderInternal(pConfig, pMatrix, iAlpha, iMode, iCount);
}

// ---- CShaderColorSat ----

CShaderColorSat::CShaderColorSat()
{
    Build(&m_Sat, g_pszTexturedColorVertex, kSaturationFragment, "Position", "TexCoordIn", "AlphaValue", nullptr,
        "SatValue");
}

void CShaderColorSat::Render(RVT_MATRIX_CONFIG*, const float* pMatrix, int iAlpha, int iSaturation, int iVBO,
    int iTexture, int iMode, int iCount, int iBlendSrc, int iBlendDst)
{
    // Skips the draw when alpha is zero; unlike CShaderTexture, it always blends with the caller's
    // factors.
    if (iAlpha <= 0)
        return;
    BindTexture(0, iTexture);
    BindTextured(iVBO);
    BlendOn(iBlendSrc, iBlendDst);
    UseProgram(m_Sat, pMatrix);
    glUniform1f(m_Sat.iAlpha, iAlpha / 255.0f);
    // The saturation is iSaturation / 255, so 0 draws grey and 255 leaves colours unchanged.
    glUniform1f(m_Sat.iLevel, iSaturation / 255.0f);
    glDrawArrays((GLenum)iMode, 0, iCount);
}

// ---- CShaderPanel ----

CShaderPanel::CShaderPanel() { Build(&m_Panel, kPanelVertex, kPanelFragment, "Position", nullptr); }

void CShaderPanel::Render(RVT_MATRIX_CONFIG*, const float* pMatrix, int iAlpha, int iVBO, int iPanelTexture)
{
    if (iAlpha <= 0)
        return;
    const int s = iAlpha * g_iPanelAlpha;
    // Below 255 * 255, the panel fades by a constant blend alpha. For example, iAlpha 255 with
    // level 200 gives s 51000 and a = 200 / 255, about 0.784. At or above 255 * 255, blending is
    // off.
    if (s < 255 * 255) {
        const float a = (float)(s / 255) / 255.0f;
        BlendOn(GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA);
        glBlendColor(a, a, a, a);
    } else {
        BlendOff();
    }
    BindTexture(0, iPanelTexture);
    // Vertices hold positions only, STRIDE_POSITION apart; the vertex shader derives texture
    // coordinates from the screen position.
    BindPosition(iVBO, STRIDE_POSITION);
    UseProgram(m_Panel, pMatrix);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}
