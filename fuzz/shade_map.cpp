// Shade maps as they arrive from the network, painted with hostile
// positions, heights and intensities. Besides ASan watching every access,
// each operation must leave the canvas untouched outside the rectangle where
// the map lands (the map's width x virtual height at (x, y)).
#include "fuzz_check.h"
#include "fuzz_reader.h"
#include "shadedib.h"
#include "tcf.h"

#include <stdint.h>

#include <vector>

namespace {
const uint32_t kMark = 0x5A5A5A5A;

// Every canvas pixel outside the landing rectangle still holds the mark.
void CheckOutside(CRVDibDC& canvas, long long x, long long y, long long w, long long h)
{
    for (int r = 0; r < canvas.DY(); ++r)
        for (int c = 0; c < canvas.Width(); ++c)
            if (c < x || c >= x + w || r < y || r >= y + h)
                FuzzCheck(*canvas.Pixel(c, r) == kMark);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzReader in(data, size);
    const int cw = in.Byte() % 40, ch = in.Byte() % 40;
    const int x = (int8_t)in.Byte(), y = (int8_t)in.Byte();
    const int iVirtual = in.Word() % 300;
    const int s0 = in.Word(), s1 = in.Word(), glow = in.Word(), rounded = in.Word() % 100;
    const uint32_t c1 = in.U32(), c2 = in.U32();
    const int flags = in.Byte(), alpha = in.Byte();
    size_t n;
    const uint8_t* p = in.Take(in.Left(), &n);
    const RVT_COMPRESSED_IMAGE image {p, (uint32_t)n};
    const SIZE s = CTAVOImageFormat::ExtractImageSize(&image);
    if ((long long)s.cx * s.cy > 1 << 16)
        return 0;
    CShadeDIB map(s.cx, s.cy, 0);
    if (!map.IsValid() || (s.cx > 0 && !CTAVOImageFormat::DecompressImage(map.Bits(), map.DX(), &image)))
        return 0;
    map.SetVirtualDY(iVirtual);
    const int V = map.VirtualDY();
    for (int y2 = 0; y2 < V; ++y2)
        FuzzCheck(map.StoredRow(y2) >= 0 && map.StoredRow(y2) < map.RealDY());

    CRVDibDC canvas(cw, ch);
    canvas.Fill(kMark);
    map.ApplyToWithColors(&canvas, x, y, 0, c1, c2, flags, alpha);
    CheckOutside(canvas, x, y, map.Width(), V);
    map.ApplyShineyGradient(&canvas, x, y, s0, s1, glow, rounded);
    CheckOutside(canvas, x, y, map.Width(), V);
    map.ApplyTo(&canvas, x, y, 0, 0, map.Width(), V);
    CheckOutside(canvas, x, y, map.Width(), V);
    return 0;
}
