// The simulated controller's own bitmap font file (ZVIEWER.FONT), made from
// a TrueType file rasterised with FreeType, so the viewer's bitmap font
// server can be tried with real glyphs.
//
// Each height gets one record with the Latin-1 printable characters. A
// glyph's box is its advance wide and the record's height tall; the glyph is
// placed in it at its left bearing and on the baseline, and whatever falls
// outside the box is cut. Coverage is quantised to 2 bits a pixel, or to
// levels 0..8 in runs of up to 16 pixels.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct SimBitmapFontOptions
{
    std::string strFace = "Arial";  // the name written in the file
    std::vector<int> heights = {12, 16, 20};
    int bRunLength = 0;  // 1: run-length coded 4-bit levels, 0: 2 bits a pixel
};

// Where a record of the given height puts FreeType's glyphs: the pixel size
// the face is set to and the baseline row inside the box.
struct SimBitmapFontPlacement
{
    int iPixelSize = 0;
    int iBaseline = 0;
};

// The placement for one height of the TrueType file at strTtf; 0 when the
// file does not open in FreeType.
int SimBitmapFontPlace(const std::string& strTtf, int iHeight, SimBitmapFontPlacement* pOut);

// The whole file. 0 with *pError set when the TrueType file does not open.
int SimEncodeBitmapFont(
    const std::string& strTtf, const SimBitmapFontOptions& options, std::vector<uint8_t>* pOut, std::string* pError);
