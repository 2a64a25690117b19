// The obscure tint over a video quad.
#include "obscure.h"

#include "shaders.h"

#include <GL/gl.h>

unsigned int g_RGBObs = 0x323232;

void RenderObscure(RVT_MATRIX_CONFIG* pConfig, const float* pMatrix, int iAlpha, int iObscure, int iVBO, int iStride)
{
    if (!g_pShaderFill || iVBO == -1)
        return;
    iAlpha = iAlpha < 0 ? 0 : iAlpha > 255 ? 255 : iAlpha;
    iObscure = iObscure < 0 ? 0 : iObscure > 255 ? 255 : iObscure;
    // Over the picture's own coverage only: a picture at half alpha gets half
    // the tint, leaving what lies under it as the picture left it.
    const int iTint = iObscure * iAlpha / 255;
    if (iTint <= 0)
        return;
    g_pShaderFill->Render1(pConfig, pMatrix, iTint, g_RGBObs, iVBO, iStride, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}
