/*
 * Helpers for the front end's ImGui windows: finding a font file through fontconfig, and drawing
 * an animated busy ring.
 */
#include "lx_uikit.h"

#include <fontconfig/fontconfig.h>
#include <math.h>

std::string LxFindUIFont()
{
    std::string sPath;
    FcPattern* pPattern = FcNameParse(reinterpret_cast<const FcChar8*>("Liberation Sans"));
    if (pPattern == nullptr)
        return sPath;
    // Substitution lets fontconfig return its closest face when that family is absent, so the path
    // may name another sans font.
    FcConfigSubstitute(nullptr, pPattern, FcMatchPattern);
    FcDefaultSubstitute(pPattern);
    FcResult result;
    FcPattern* pMatch = FcFontMatch(nullptr, pPattern, &result);
    FcChar8* pszFile = nullptr;
    if (pMatch && FcPatternGetString(pMatch, FC_FILE, 0, &pszFile) == FcResultMatch && pszFile)
        sPath = reinterpret_cast<const char*>(pszFile);
    if (pMatch)
        FcPatternDestroy(pMatch);
    FcPatternDestroy(pPattern);
    // ImGui rasterises TrueType and OpenType outlines only.
    if (sPath.size() < 4 || (sPath.compare(sPath.size() - 4, 4, ".ttf") && sPath.compare(sPath.size() - 4, 4, ".otf")))
        sPath.clear();
    return sPath;
}

void LxDrawBusyRing(ImDrawList* pList, ImVec2 centre, float fRadius, double dNow, unsigned int uRGB)
{
    const int kDots = 8;
    // The lead dot advances every tenth of a second: dNow 1.23 gives 12 % 8 = 4, so dot 4 is
    // opaque, dot 3 has alpha 227, and dot 5, the oldest, has alpha 59.
    const int iLead = (int)(dNow * 10.0) % kDots;
    for (int i = 0; i < kDots; ++i) {
        const double a = 2.0 * M_PI * i / kDots;
        const int iAge = (iLead - i + kDots) % kDots;
        pList->AddCircleFilled(
            ImVec2(centre.x + (float)cos(a) * fRadius * 0.75f, centre.y + (float)sin(a) * fRadius * 0.75f),
            fRadius * 0.18f, IM_COL32(uRGB >> 16 & 0xFF, uRGB >> 8 & 0xFF, uRGB & 0xFF, 255 - iAge * 28));
    }
}
