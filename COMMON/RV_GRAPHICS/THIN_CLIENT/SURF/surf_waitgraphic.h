// CSurfWaitGraphic: a turning ring of fading dots (kinds 15 and 18).
//
// A repeating 20 ms timer turns the ring by the speed (degrees per tick);
// kind 15 turns at once, kind 18 waits for a speed (attribute 0x10000). The
// timer stops while the graphic is invisible (alpha below 1). The dots are
// one soft disc image, drawn additively at alphas fading from the first dot
// to the last.
#pragma once

#include "surf.h"

class CGLDIB;
class CVBO;

class CSurfWaitGraphic : public CSurf
{
public:
    enum { ANGLES = 360 };
    enum { TICK_MS = 20, ATTR_SPEED = 0x10000, DEFAULT_SPEED = 18 };

    // iVariant: 0 for kind 15 (turns at once), 1 for kind 18 (waits for a
    // speed, has a look of its own).
    CSurfWaitGraphic(CSurf* pParent, int iID, CRVRect rc0, CRVRect rc1, int iVariant);
    // Cancels the timer; the dot image and quad go with it.
    ~CSurfWaitGraphic() override;

    // Variant 1: colour bytes, then byte dot count, first-dot alpha, last-dot
    // alpha and dot diameter. Variant 0 reads nothing.
    void SetSurfaceProps(CRVMSG* pMsg, int iVariant) override;
    // The timer stops below alpha 1 and runs again at a positive alpha when
    // there is a speed.
    int SetAlpha(int iAlpha, MODIFY_CONTEXT ctx = 0) override;
    // 0x10000: the speed; other kinds as every surface.
    void SetAttribute(int iKind, int iValue, int iTime) override;
    void ProcessAnimationUpdate(CSurfAnimation* pAnimation) override;
    // One tick: the ring turns by the speed.
    void ExecuteTimer() override;
    int RenderThis(int iAlpha, CClipStack* pClip, float* pMatrix, RVT_MATRIX_CONFIG* pConfig) override;
    void BeginAnimations() { StartTimer(); }
    void EndAnimations() { StopTimer(); }

    int Angle() const { return m_iAngle; }
    int Ticks() const { return m_iTicks; }
    int IsTimerRunning() const { return m_bTimerRunning; }
    // The dot i of count is drawn at this angle (degrees).
    static int DotAngle(int iAngle, int i, int iCount) { return (iAngle + (i + 1) * (360 / iCount)) % 360; }
    // The dot image's alpha at (x, y) for diameter d.
    static int DotAlpha(int d, int x, int y);

    int Variant() const { return m_iVariant; }
    int Speed() const { return m_iSpeed; }
    unsigned int DotColor() const { return m_uDotColor; }
    int DotCount() const { return m_iDotCount; }
    int FirstDotAlpha() const { return m_iFirstAlpha; }
    int LastDotAlpha() const { return m_iLastAlpha; }
    int DotDiameter() const { return m_iDiameter; }

protected:
    void StartTimer();
    void StopTimer();
    // The timer follows speed and alpha.
    void UpdateTimer(int iAlpha);
    // First draw: the dot image, its quad, the tables.
    int InitDots();

    int m_iTicks;
    int m_iAngle;  // degrees, 0 .. 359
    int m_iSpeed;  // degrees per tick
    // Cosines and sines of each degree times 1000, filled on the first draw.
    int m_iCos[ANGLES];
    int m_iSin[ANGLES];
    CGLDIB* m_pDot;  // made when drawn; none yet
    CVBO* m_pQuad;
    int m_iVariant;
    std::atomic<int> m_bTimerRunning;
    int m_bInitialised;
    unsigned int m_uDotColor;
    int m_iDotCount;
    int m_iFirstAlpha;
    int m_iLastAlpha;
    int m_iDiameter;
};
