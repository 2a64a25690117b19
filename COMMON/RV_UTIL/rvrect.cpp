/*
 * Provides integer rectangle geometry (x, y, width, height) for layout. This covers insetting and
 * growing, cutting pieces off an edge, splitting into equal or weighted sections, aspect fitting,
 * blending for animation, and containment, intersection and union tests. Sums are worked in long
 * long or __int128 and passed through Clamp32, so no intermediate int overflows. Containment uses
 * inclusive last columns and rows from LastX and LastY, while GetRECT and IntersectWith use an
 * exclusive right and bottom (x + width).
 */
#include "rvrect.h"

#include <algorithm>
#include <new>

#include "rvrectmath.h"

using rvrect::Clamp32;
using rvrect::LastX;
using rvrect::LastY;

int CRVRect::IsEqualTo(const CRVRect& other) const
{
    return x == other.x && y == other.y && width == other.width && height == other.height;
}

void CRVRect::Inset(int dx, int dy)
{
    // The rectangle shrinks by dx on both sides. For example, x = 10, width = 100, dx = 5 gives x
    // = 15, width = 90; a negative dx grows it.
    x = Clamp32(static_cast<long long>(x) + dx);
    y = Clamp32(static_cast<long long>(y) + dy);
    width = Clamp32(width - 2LL * dx);
    height = Clamp32(height - 2LL * dy);
}

void CRVRect::Inset(const RVT_INSETS& insets)
{
    x = Clamp32(static_cast<long long>(x) + insets.left);
    y = Clamp32(static_cast<long long>(y) + insets.top);
    width = Clamp32(static_cast<long long>(width) - insets.left - insets.right);
    height = Clamp32(static_cast<long long>(height) - insets.top - insets.bottom);
}

void CRVRect::Offset(int dx, int dy)
{
    // This is the opposite of Inset: the rectangle grows by dx on each side. For example, x = 10,
    // width = 100, dx = 5 gives x = 5, width = 110.
    x = Clamp32(static_cast<long long>(x) - dx);
    y = Clamp32(static_cast<long long>(y) - dy);
    width = Clamp32(width + 2LL * dx);
    height = Clamp32(height + 2LL * dy);
}

void CRVRect::Offset(const RVT_INSETS& insets)
{
    x = Clamp32(static_cast<long long>(x) - insets.left);
    y = Clamp32(static_cast<long long>(y) - insets.top);
    width = Clamp32(static_cast<long long>(width) + insets.left + insets.right);
    height = Clamp32(static_cast<long long>(height) + insets.top + insets.bottom);
}

CRVRect CRVRect::CreateInset(int dx, int dy) const
{
    CRVRect r(*this);
    r.Inset(dx, dy);
    return r;
}

CRVRect CRVRect::CreateInset(const RVT_INSETS& insets) const
{
    CRVRect r(*this);
    r.Inset(insets);
    return r;
}

void CRVRect::Translate(int dx, int dy)
{
    x = Clamp32(static_cast<long long>(x) + dx);
    y = Clamp32(static_cast<long long>(y) + dy);
}

void CRVRect::CenterDownTo(int w, int h)
{
    // Only a size larger than the target is reduced, and the new part is centred. For example,
    // width 101 and w = 50 move x by 50 - 25 = 25.
    if (w < width) {
        x = Clamp32(static_cast<long long>(x) + width / 2 - w / 2);
        width = w;
    }
    if (h < height) {
        y = Clamp32(static_cast<long long>(y) + height / 2 - h / 2);
        height = h;
    }
}

void CRVRect::CenterUpTo(int w, int h)
{
    if (w > width) {
        // Here x moves left. For example, width 50 and w = 100 add 25 - 50 = -25.
        x = Clamp32(static_cast<long long>(x) + width / 2 - w / 2);
        width = w;
    }
    if (h > height) {
        y = Clamp32(static_cast<long long>(y) + height / 2 - h / 2);
        height = h;
    }
}

CRVRect CRVRect::BreakOffLeft(int a, int gap)
{
    // The piece is a - gap wide, and the rectangle gives up all a columns, so the gap sits between
    // the two. For example, width 100, a = 30, gap = 4 gives a piece 26 wide at x and leaves x +
    // 30 with width 70.
    CRVRect piece(x, y, Clamp32(static_cast<long long>(a) - gap), height);
    x = Clamp32(static_cast<long long>(x) + a);
    width = Clamp32(static_cast<long long>(width) - a);
    return piece;
}

CRVRect CRVRect::BreakOffRight(int a, int gap)
{
    // The piece ends at the right edge and the gap lies on its left, facing what remains.
    CRVRect piece(
        Clamp32(static_cast<long long>(x) + width - a + gap), y, Clamp32(static_cast<long long>(a) - gap), height);
    width = Clamp32(static_cast<long long>(width) - a);
    return piece;
}

CRVRect CRVRect::BreakOffTop(int a, int gap)
{
    CRVRect piece(x, y, width, Clamp32(static_cast<long long>(a) - gap));
    y = Clamp32(static_cast<long long>(y) + a);
    height = Clamp32(static_cast<long long>(height) - a);
    return piece;
}

CRVRect CRVRect::BreakOffBottom(int a, int gap)
{
    CRVRect piece(
        x, Clamp32(static_cast<long long>(y) + height - a + gap), width, Clamp32(static_cast<long long>(a) - gap));
    height = Clamp32(static_cast<long long>(height) - a);
    return piece;
}

// Allocate first so that a failed allocation leaves this rectangle as it was.
#define RV_CREATE_BREAKOFF(Side)                                                                                       \
    CRVRect* CRVRect::CreateBreakOff##Side(int a, int gap)                                                             \
    {                                                                                                                  \
        if (a < 1)                                                                                                     \
            return nullptr;                                                                                            \
        CRVRect* piece = new (std::nothrow) CRVRect;                                                                   \
        if (piece)                                                                                                     \
            *piece = BreakOff##Side(a, gap);                                                                           \
        return piece;                                                                                                  \
    }
// A size below 1 returns null and leaves the rectangle unchanged.
RV_CREATE_BREAKOFF(Left)
RV_CREATE_BREAKOFF(Right)
RV_CREATE_BREAKOFF(Top)
RV_CREATE_BREAKOFF(Bottom)
#undef RV_CREATE_BREAKOFF

static int ClampSize(int n, int size) { return std::max(0, std::min(n, size)); }

CRVRect CRVRect::CreateSplitLeft(int n) const { return CRVRect(x, y, ClampSize(n, width), height); }

CRVRect CRVRect::CreateSplitRight(int n) const
{
    int c = ClampSize(n, width);
    return CRVRect(Clamp32(static_cast<long long>(x) + width - c), y, c, height);
}

CRVRect CRVRect::CreateSplitTop(int n) const { return CRVRect(x, y, width, ClampSize(n, height)); }

CRVRect CRVRect::CreateSplitBottom(int n) const
{
    int c = ClampSize(n, height);
    return CRVRect(x, Clamp32(static_cast<long long>(y) + height - c), width, c);
}

CRVRect CRVRect::CreateXSection(int i, int n, int gap) const
{
    if (n < 1)
        return CRVRect(x, y, 0, height);
    // Each section takes an equal step of (width + gap) / n. For example, width 100, gap 5, n = 3
    // gives a step of 35 and sections 30 wide starting at 0, 35 and 70. Any rounding remainder is
    // left over on the right.
    long long s = (static_cast<long long>(width) + gap) / n;
    return CRVRect(Clamp32(x + static_cast<__int128>(i) * s), y, Clamp32(s - gap), height);
}

CRVRect CRVRect::CreateYSection(int i, int n, int gap) const
{
    if (n < 1)
        return CRVRect(x, y, width, 0);
    long long s = (static_cast<long long>(height) + gap) / n;
    return CRVRect(x, Clamp32(y + static_cast<__int128>(i) * s), width, Clamp32(s - gap));
}

CRVRect CRVRect::CreateXSectionWeighted(int i, const int* weights, int n, int gap) const
{
    if (!weights || n < 1 || i < 0 || i >= n)
        return CRVRect(x, y, 0, height);
    long long total = 0;
    long long before = 0;
    for (int k = 0; k < n; ++k) {
        if (k == i)
            before = total;
        // Negative weights count as zero.
        total += std::max(weights[k], 0);
    }
    if (total <= 0)
        return CRVRect(x, y, 0, height);
    // Each column starts at its share of (width + gap), so the gaps fall between
    // columns and the last column ends at the right edge.
    __int128 span = static_cast<long long>(width) + gap;
    // For example, weights {1, 2, 1}, width 100 and gap 4 give a span of 104 and a total of 4.
    // Column 1 then runs from 26 to 78, which makes it 48 wide at x + 26.
    long long start = static_cast<long long>(span * before / total);
    long long end = static_cast<long long>(span * (before + std::max(weights[i], 0)) / total);
    return CRVRect(Clamp32(x + start), y, Clamp32(end - start - gap), height);
}

CRVRect CRVRect::ConfineToAspect(int aw, int ah) const
{
    // A non-positive aspect has no rectangle; aw = 0 would also divide by zero below.
    if (ah <= 0 || aw <= 0 || height <= 0)
        return CRVRect(0, 0, 0, 0);
    long long w = width;
    long long h = height;
    // The two aspects are compared as integers scaled by 100. For example, a 1600x900 rectangle
    // with aspect 4:3 gives 133 < 177, so the width is fitted to 4 * 900 / 3 = 1200 and centred at
    // x + 200.
    if (aw * 100LL / ah < w * 100 / h) {
        long long fitted = aw * h / ah;
        if (fitted < w)
            return CRVRect(Clamp32(x + w / 2 - fitted / 2), y, Clamp32(fitted), height);
        return *this;
    }
    long long fitted = ah * w / aw;
    if (fitted < h)
        return CRVRect(x, Clamp32(y + h / 2 - fitted / 2), width, Clamp32(fitted));
    return *this;
}

static int Blend(int from, int to, int t)
{
    // 128 bits: t is not limited to 0..1000, so an overshooting animation
    // cannot overflow the products.
    __int128 v = static_cast<__int128>(from) * (1000 - static_cast<long long>(t)) + static_cast<__int128>(to) * t;
    // t is in thousandths: 0 gives from and 1000 gives to. For example, from 100 to 200 at t = 250
    // gives 125.
    return Clamp32(v / 1000);
}

void CRVRect::BlendWith(const CRVRect& other, int t)
{
    x = Blend(x, other.x, t);
    y = Blend(y, other.y, t);
    width = Blend(width, other.width, t);
    height = Blend(height, other.height, t);
}

void CRVRect::Flip()
{
    // Swaps the axes, turning a column layout into a row layout.
    std::swap(x, y);
    std::swap(width, height);
}

int CRVRect::IsPointInside(const POINT& point) const { return IsPointInside(point.x, point.y); }

int CRVRect::IsPointInside(int px, int py) const { return ContainsX(px) && ContainsY(py); }

int CRVRect::ContainsX(int column) const { return column >= x && column <= LastX(*this); }

int CRVRect::ContainsY(int row) const { return row >= y && row <= LastY(*this); }

int CRVRect::Contains(const CRVRect& other) const { return other.IsInside(*this); }

int CRVRect::IsInside(const CRVRect& other) const { return IsWithinXBoundsOf(other) && IsWithinYBoundsOf(other); }

int CRVRect::IsWithinXBoundsOf(const CRVRect& other) const { return x >= other.x && LastX(*this) <= LastX(other); }

int CRVRect::IsWithinYBoundsOf(const CRVRect& other) const { return y >= other.y && LastY(*this) <= LastY(other); }

int CRVRect::SameTopBottom(const CRVRect& other) const { return y == other.y && height == other.height; }

int CRVRect::SameLeftRight(const CRVRect& other) const { return x == other.x && width == other.width; }

int CRVRect::IntersectsWith(const CRVRect& other) const
{
    // A rectangle that IsEmpty reports as empty intersects nothing, even when its position lies
    // inside the other.
    if (IsEmpty() || other.IsEmpty())
        return 0;
    return x <= LastX(other) && other.x <= LastX(*this) && y <= LastY(other) && other.y <= LastY(*this);
}

CRVRect CRVRect::IntersectWith(const CRVRect& other) const
{
    long long x0 = std::max(x, other.x);
    long long y0 = std::max(y, other.y);
    // Right and bottom edges are exclusive here: x + width.
    long long x1 = std::min(static_cast<long long>(x) + width, static_cast<long long>(other.x) + other.width);
    long long y1 = std::min(static_cast<long long>(y) + height, static_cast<long long>(other.y) + other.height);
    return CRVRect(static_cast<int>(x0), static_cast<int>(y0), Clamp32(x1 - x0), Clamp32(y1 - y0));
}

void CRVRect::CombineWith(const CRVRect& other)
{
    if (other.IsEmpty())
        return;
    // An empty rectangle takes no part in the union, so combining with one either keeps this
    // rectangle or copies the other.
    if (IsEmpty()) {
        *this = other;
        return;
    }
    *this = rvrect::FromEdges(std::min(x, other.x), std::min(y, other.y), std::max(LastX(*this), LastX(other)),
        std::max(LastY(*this), LastY(other)));
}

RECT CRVRect::GetRECT() const
{
    RECT r;
    r.left = x;
    r.top = y;
    // RECT right and bottom are one past the last column and row.
    r.right = Clamp32(static_cast<long long>(x) + width);
    r.bottom = Clamp32(static_cast<long long>(y) + height);
    return r;
}

// The corners are inclusive, so x1 = 10 and x2 = 19 give a width of 10.
CX12Rect::CX12Rect(int x1, int y1, int x2, int y2)
    : CRVRect(x1, y1, Clamp32(static_cast<long long>(x2) - x1 + 1), Clamp32(static_cast<long long>(y2) - y1 + 1))
{}
