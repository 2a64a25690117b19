// CCornerMasks: the corner images of rounded rectangles, one per radius and
// shared by every rectangle of the tree.
//
// A mask is a square whose four corners are cut by the arc of its radius:
// opaque white inside, transparent outside, and along the arc the part of
// each pixel the arc covers (anti-aliased). Rectangles stretch it as a
// nine-slice frame and tint it with their colour when they draw, so a page
// of thousands of rounded rectangles costs one small texture per radius, not
// one per rectangle and colour.
//
// Drawing thread only: masks are made there, with the context current.
#pragma once

class CGLDIB;

class CCornerMasks
{
public:
    // Masks kept at once; beyond, the least recently asked for is dropped
    // (the rectangles still drawing with it keep their own reference). The
    // radius comes from the controller, and each radius costs (2r + 32)^2
    // pixels.
    enum { MAX_MASKS = 32 };

    CCornerMasks();
    ~CCornerMasks();
    CCornerMasks(const CCornerMasks&) = delete;
    CCornerMasks& operator=(const CCornerMasks&) = delete;

    // The mask for a radius of 1 or more, made on first use; null when no
    // texture could be made. The caller retains what it keeps past the
    // frame.
    CGLDIB* Get(int iRadius);
    // Drops every mask (before the context goes).
    void Clear();
    int Count() const { return m_iCount; }

    // Side of the mask for a radius: 2r + 32, rounded up to a multiple of 4.
    static int Side(int iRadius) { return (2 * iRadius + 32 + 3) & ~3; }

private:
    static CGLDIB* Make(int iRadius);

    struct MASK
    {
        int iRadius;
        CGLDIB* pMask;
        unsigned int uLastUse;
    };
    MASK m_Masks[MAX_MASKS];
    int m_iCount;
    unsigned int m_uClock;
};
