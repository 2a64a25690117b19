// Shaded-control templates: maps drawn from a rounded rectangle.
#include "sim_shade.h"

#include "rvmsg.h"
#include "tcf.h"

namespace {
// How many of the 4 x 4 samples of pixel (x, y) fall inside the rounded
// rectangle of the shape grown by iGrow pixels on every side.
int Samples(const SIM_SHADE_SHAPE& s, int x, int y, int iGrow)
{
    // Growing by iGrow moves every edge outward and enlarges the corner radius by the same amount.
    // Samples sit at quarter-pixel centres, offset 0.125, 0.375, 0.625 and 0.875.
    const double l = -iGrow, t = -iGrow, r = s.iWidth + iGrow, b = s.iHeight + iGrow;
    const double rad = s.iRadius + iGrow;
    int n = 0;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            const double px = x + (i + 0.5) / 4, py = y + (j + 0.5) / 4;
            if (px < l || px >= r || py < t || py >= b)
                continue;
            // Distance to the nearest corner centre, where a corner applies.
            const double cx = px < l + rad ? l + rad : (px > r - rad ? r - rad : px);
            // Clamping into [edge+rad, edge-rad] makes the distance 0 along the straight sides, so
            // only corner samples are tested against the radius. Example: width 200, radius 12,
            // pixel (0,0) sample (0.125,0.125) has corner centre (12,12) and distance² about 282,
            // which is over 144, so it is outside.
            const double cy = py < t + rad ? t + rad : (py > b - rad ? b - rad : py);
            if ((px - cx) * (px - cx) + (py - cy) * (py - cy) <= rad * rad)
                ++n;
        }
    return n;
}

// Little-endian 32-bit value.
void PutBytes(std::vector<unsigned char>* pOut, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        pOut->push_back((unsigned char)(v >> (8 * i)));
}

int Code(const std::vector<uint32_t>& map, int w, int h, std::vector<unsigned char>* pOut)
{
    pOut->clear();
    // An empty map codes to no bytes and still counts as success, giving a size of 0 in the
    // template.
    if (map.empty())
        return 1;
    return CompressRGBA(reinterpret_cast<const uint8_t*>(map.data()), w, h, 0, pOut);
}
}  // namespace

SIM_SHADE_SHAPE SimFlatShape(int iWidth, int iHeight, int iRadius)
{
    SIM_SHADE_SHAPE s;
    s.iWidth = iWidth;
    s.iHeight = iHeight;
    s.iRadius = iRadius;
    // Nothing is lit or shaded and no halo is drawn.
    s.iBevel = 0;
    s.bEdgeMap = false;
    return s;
}

SIM_SHADING SimNoShine()
{
    SIM_SHADING sh;
    // Only the two shine values change; glow stays 0 and uRounded stays 4.
    sh.uShine0 = sh.uShine1 = 0;
    return sh;
}

std::vector<uint32_t> SimShadeMainMap(const SIM_SHADE_SHAPE& s)
{
    std::vector<uint32_t> map((size_t)s.iWidth * s.iHeight, 0);
    for (int y = 0; y < s.iHeight; ++y)
        for (int x = 0; x < s.iWidth; ++x) {
            const int n = Samples(s, x, y, 0);
            if (!n)
                continue;
            // Inside pixels carry coverage 255 so that they never read as outline.
            const uint32_t uCoverage = n >= 16 ? 255 : (uint32_t)n;
            uint32_t uLight = 0, uShade = 0;
            // The bevel rows scale linearly. With iBevel 3 and shade 70, top rows 0 to 2 get 70,
            // 46 and 23. In a 60-row shape, bottom rows 57 to 59 get 23, 46 and 70. No division
            // happens when iBevel is 0, because neither branch is then taken.
            if (y < s.iBevel)
                uLight = 255, uShade = (uint32_t)(s.iBevelShade * (s.iBevel - y) / s.iBevel);
            else if (y >= s.iHeight - s.iBevel)
                uShade = (uint32_t)(s.iBevelShade * (y - (s.iHeight - s.iBevel) + 1) / s.iBevel);
            map[(size_t)y * s.iWidth + x] = SimShadePixel(uCoverage, uLight, uShade);
        }
    return map;
}

std::vector<uint32_t> SimShadeEdgeMap(const SIM_SHADE_SHAPE& s)
{
    std::vector<uint32_t> map((size_t)s.iWidth * s.iHeight, 0);
    for (int y = 0; y < s.iHeight; ++y)
        for (int x = 0; x < s.iWidth; ++x)
            if (Samples(s, x, y, 0) < 16 && Samples(s, x, y, 1) > 0)
                map[(size_t)y * s.iWidth + x] = SimShadePixel(0, 40, 40);
    return map;
}

std::vector<unsigned char> SimShadeTemplateOf(const std::vector<uint32_t>& main, const std::vector<uint32_t>& edge,
    int iMapWidth, int iMapHeight, int iWidth, int iHeight)
{
    std::vector<unsigned char> a, b, out;
    // If either map fails to code, the whole template comes back empty.
    if (!Code(main, iMapWidth, iMapHeight, &a) || !Code(edge, iMapWidth, iMapHeight, &b))
        return out;
    // The header is four 32-bit words (main size, edge size, width, height), followed by both
    // coded streams back to back.
    PutBytes(&out, (uint32_t)a.size());
    PutBytes(&out, (uint32_t)b.size());
    PutBytes(&out, (uint32_t)iWidth);
    PutBytes(&out, (uint32_t)iHeight);
    out.insert(out.end(), a.begin(), a.end());
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

std::vector<unsigned char> SimShadeTemplate(const SIM_SHADE_SHAPE& s)
{
    // Without bEdgeMap, an empty edge map is passed and its size is written as 0.
    return SimShadeTemplateOf(SimShadeMainMap(s), s.bEdgeMap ? SimShadeEdgeMap(s) : std::vector<uint32_t>(), s.iWidth,
        s.iHeight, s.iWidth, s.iHeight);
}

void SimPutPrimitive(CRVMSG& msg, int iID, const std::vector<unsigned char>& tmpl, const SIM_SHADING& sh)
{
    msg.Reset(20173, 0, 1);
    msg.PutInt(iID);
    msg.PutInt(0);
    msg.PutInt(10);
    msg.PutInt((int)tmpl.size());
    msg.PutData(tmpl.data(), (int)tmpl.size());
    msg.PutShort(sh.sOffsetX);
    msg.PutShort(sh.sOffsetY);
    msg.PutWORD(0);
    msg.PutInt(sh.iFlags);
    msg.PutWORD(sh.uShine0);
    msg.PutWORD(sh.uShine1);
    msg.PutWORD(sh.uGlow);
    msg.PutWORD(sh.uRounded);
    msg.PutWORD(0);
}

void SimPutPrimitiveImage(CRVMSG& msg, int iImageID, int iPrimitiveID, uint32_t uColor1, uint32_t uColor2, int iAlpha,
    int iHeight, int iMargin1, int iMargin2)
{
    // Exchanges bytes 0 and 2 and keeps bytes 1 and 3, e.g. 0x00112233 becomes 0x00332211.
    const auto swap = [](uint32_t c) { return (c & 0xFF00FF00u) | (c & 0xFF) << 16 | (c >> 16 & 0xFF); };
    msg.Reset(20110, 0, 1);
    msg.PutInt(iImageID);
    const bool bMargins = iMargin1 || iMargin2;
    // Flag bit 0 is set, and both margins are written, only when either margin is nonzero.
    msg.PutInt(bMargins ? 1 : 0);
    if (bMargins) {
        msg.PutInt(iMargin1);
        msg.PutInt(iMargin2);
    }
    msg.PutInt(11);
    msg.PutInt(20);
    msg.PutInt(iPrimitiveID);
    msg.PutInt((int)swap(uColor1));
    msg.PutInt((int)swap(uColor2));
    msg.PutInt(iAlpha);
    msg.PutInt(iHeight);
}
