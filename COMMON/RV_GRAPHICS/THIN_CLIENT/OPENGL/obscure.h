// The obscure tint of video: a picture the controller wants hidden (a camera
// the user may not look at, a call on hold) fades toward a flat grey.
//
// The tint is drawn after the picture, over the same quad, in the obscure
// grey blended by the level: level 0 leaves the picture as it is, 255 leaves
// only the grey. A picture drawn translucent is tinted in proportion, so the
// grey never shows where the picture does not.
#pragma once

struct RVT_MATRIX_CONFIG;

// The grey video is obscured toward (0x00RRGGBB).
extern unsigned int g_RGBObs;

// Drawing thread: draws the tint for a picture drawn with iAlpha at obscure
// level iObscure (both 0..255) over the quad in iVBO, whose vertices start
// with three position floats and are iStride bytes apart. Nothing at level 0.
void RenderObscure(RVT_MATRIX_CONFIG* pConfig, const float* pMatrix, int iAlpha, int iObscure, int iVBO, int iStride);
