// CSurfScroll: a scroll view, a window onto content larger than itself (kind 5).
//
// The children lie in content coordinates, shifted by a content offset per
// orientation: 0 at the content's start, negative when scrolled forward.
// The user drags, flings and pages the content or drags the thumbs of the
// two bars the view draws itself; the controller moves it by attribute,
// page and cursor commands. Touch, fling, page and bar moves keep each
// offset within [view size - content size, 0]; the controller's own offsets
// are applied as given. The view reports its offset (20202) with one report
// outstanding at a time.
#pragma once

#include "surf.h"

#include <vector>

class CDIBDC32;
class CScrollBarVBO;

enum SCROLLBAR_TYPE {
    SCROLLBAR_VERTICAL = 0,
    SCROLLBAR_HORIZONTAL = 1,
};

struct RVT_SCROLLBAR_INFO
{
    int iGraphicID;  // graphic-store ID of the bar image
    int iThickness;
    unsigned short wOuterMargin;
    unsigned short wStartMargin;
    unsigned short wEndMargin;
    unsigned short wStartCap;
    unsigned short wEndCap;
    unsigned short wReportStep;
    int iThumbLength;
    int bEnabled;
    CDIBDC32* pImage;  // held from the graphic store
    CScrollBarVBO* pGeometry;
    CRVRect rcTrack;  // in the view's coordinates
    int iThumbPos;    // along the track
    int iFlags;       // bit 0: rebuild the geometry before the next draw
};

class CSurfScroll : public CSurf
{
public:
    // Attribute bits the view reads.
    enum : int {
        SA_CLIP_ORIENT_0 = 0x100,
        SA_CLIP_ORIENT_1 = 0x200,
        SA_VERTICAL_BAR = 0x10000,
        SA_HORIZONTAL_BAR = 0x20000,
        SA_NO_FLING = 0x200000,
        SA_FOLLOW_Y = 0x400000,       // the other orientation's y follows
        SA_FOLLOW_SCALED = 0x800000,  // ... in proportion to the two ranges
        SA_VERTICAL_LIST = 0x1000000,
        SA_PAGED = 0x4000000,
        SA_PINNED_HEADER = (int)0x80000000,  // on a child
    };
    // State bits of the view.
    enum : int {
        SS_LAYOUT = SS_CHILDREN,          // lay out the list and the bars before the next drawing
        SS_SCROLL_TIMER = 0x40000,        // a delay timer runs (pending press or bar fade)
        SS_CANCEL_CHILDREN = 0x10000000,  // a drag must cancel the press handed out
    };
    // Animation keys of the view.
    enum {
        AK_SCROLL_X0 = 2,
        AK_SCROLL_X1 = 3,
        AK_SCROLL_Y0 = 4,
        AK_SCROLL_Y1 = 5,
        AK_BAR_BASE_ALPHA = 8,
        AK_BAR_LOCAL_ALPHA = 19,
    };
    // Attribute command kinds (SetAttribute, SetAttributeExt).
    enum : int {
        ATTR_REPORT_ACK = 0x100000,
        ATTR_HEADER = 0x1000000,
        ATTR_X_0 = 0x2000000,
        ATTR_Y_0 = 0x3000000,
        ATTR_X_1 = 0x4000000,
        ATTR_Y_1 = 0x5000000,
        ATTR_KEEP_X_0 = 0x6000000,
        ATTR_KEEP_Y_0 = 0x7000000,
        ATTR_KEEP_X_1 = 0x8000000,
        ATTR_KEEP_Y_1 = 0x9000000,
        ATTR_CONTENT_0 = 0xA000000,
        ATTR_CONTENT_1 = 0xB000000,
        ATTR_BAR_ALPHA = 0xC000000,
    };
    // The variant bit carrying initial offsets.
    enum { VARIANT_OFFSETS = 0x2 };
    enum {
        VELOCITY_SAMPLES = 32,
        MAX_FLING_SPEED = 7500,  // pixels per second
        FLING_DECEL = 600,       // pixels per second²
        COMMAND_DECEL = 7500,
        BAR_IDLE_ALPHA = 64,
        BAR_SHOWN_ALPHA = 255,
    };

    CSurfScroll(CSurf* pParent, int iID, CRVRect rc0, CRVRect rc1);
    ~CSurfScroll() override;

    // ---- overrides ----
    // The view's own screen coordinate of v plus the offset (the target
    // offset when ctx is non-zero).
    int XScreenClient(ORIENT eOrient, int v, POSITION_CTX ctx = 0) override;
    int YScreenClient(ORIENT eOrient, int v, POSITION_CTX ctx = 0) override;
    int SetPosition(ORIENT eOrient, CRVRect rc, MODIFY_CONTEXT ctx = 0) override;
    // The visible window of the content, relative to rc's origin.
    CRVRect ClipRect(ORIENT eOrient, CRVRect rc) override;
    int Render(int iAlpha, CClipStack* pClip, float* pMatrix, RVT_MATRIX_CONFIG* pConfig) override;
    int OnTouchMove(ORIENT eOrient, POINT pt, unsigned int uIndex) override;
    int OnTouchMove(ORIENT eOrient, POINT pt1, POINT pt2, unsigned int uIndex) override;
    int OnTouchDown(ORIENT eOrient, POINT pt, unsigned int uIndex, CClipStack* pClip) override;
    int OnTouchDown(ORIENT eOrient, POINT pt1, POINT pt2, unsigned int uIndex, CClipStack* pClip) override;
    int OnTouchUp(ORIENT eOrient, POINT pt, unsigned int uIndex) override;
    // Content width and height for orientation 0 and 1 (ints); the vertical
    // and the horizontal bar record (four ints each); with variant bit 0x2,
    // x and y offsets for orientation 0 and 1, which also become the targets.
    void SetSurfaceProps(CRVMSG* pMsg, int iVariant) override;
    void SetAttribute(int iKind, int iValue, int iTime) override;
    void SetAttributeExt(int iKind, int iValue1, int iValue2, int iTime) override;
    // Scrolls a focused descendant into view; the scroll's time (250) or 0.
    int OnChildGainCursor(CSurf* pChild) override;
    void InvalidateGraphStorePointers() override;
    void ProcessAnimationUpdate(CSurfAnimation* pAnimation) override;
    void AnimationsCompleted() override;
    void ExecuteTimer() override;
    // 20148: 0 and 1 page up and down, 2 and 3 left and right.
    void MovePage(ORIENT eOrient, int iPage) override;
    // 20149: 0 to 3 to an end, others a kinetic move by the running speed
    // that reports the row under the cursor (20214).
    void MoveCommand(ORIENT eOrient, int iType, int iValue, CRVRect rc) override;

    // ---- own operations ----
    // A bar record: int 1 thickness (bits 24-31), outer, start and end margins
    // (bits 16-23, 8-15, 0-7); int 2 graphic ID; int 3 start and end caps
    // (bits 8-15, 0-7); int 4 report step (low 16 bits).
    static void UnpackScrollBarInfo(RVT_SCROLLBAR_INFO* pInfo, CRVMSG* pMsg);
    static void ClearInfo(RVT_SCROLLBAR_INFO* pInfo);
    // Track, thumb length and position, image of one bar.
    void InitScrollInfo(ORIENT eOrient, RVT_SCROLLBAR_INFO* pBar, SCROLLBAR_TYPE eType);
    // Shows (255) or fades (64) the bars over 250 ms.
    void SetLocalScrollAlpha(int iAlpha);
    // Keeps the floating header at the top of the view.
    void UpdateHeaderOffset(ORIENT eOrient);
    // Sends 20202 with that orientation's offsets.
    void NotifyOffset(ORIENT eOrient);
    // 1 when the point hit the bar's track (paging or thumb drag started).
    int HandleScrollBarTouchDown(ORIENT eOrient, POINT pt, RVT_SCROLLBAR_INFO* pBar, SCROLLBAR_TYPE eType);
    // Wheel and touchpad scrolling: 1 when the content can move by (dx, dy)
    // (a scrollable axis with a step along it, and no touch in progress).
    int CanScroll(ORIENT eOrient, int dx, int dy) const;
    // Moves the content by (dx, dy) within its range, as a drag would, with
    // the same reports; bSmooth applies it at the next round, else it is
    // eased over 100 ms. 1 when it moved.
    int OnWheel(ORIENT eOrient, int dx, int dy, int bSmooth);
    // The average velocity of the last 100 ms of samples: x in the low half.
    long long CalculateExitVelocity();
    // The snap of a paged view after a drag.
    void AnimateToPage(int iKey, int iOffsetAtDown, int iPage, int iVelocity, int iMinimum, int iMaximum);

    // ---- plain access ----
    SIZE ContentSize(ORIENT eOrient) const { return m_ContentSize[OrientIndex(eOrient)]; }
    POINT Offset(ORIENT eOrient) const { return m_Offset[OrientIndex(eOrient)]; }
    POINT TargetOffset(ORIENT eOrient) const { return m_Target[OrientIndex(eOrient)]; }
    const RVT_SCROLLBAR_INFO& Bar(SCROLLBAR_TYPE eType) const { return eType == SCROLLBAR_VERTICAL ? m_VBar : m_HBar; }
    int TouchState() const { return m_iTouchState; }
    int YReportDelta() const { return m_iYReportDelta; }
    int ReportArmed() const { return m_bReportArmed; }
    POINT LastReported() const { return m_ptLastReported; }
    int BarLocalAlpha() const { return m_iBarLocalAlpha; }
    int BarBaseAlpha() const { return m_iBarBaseAlpha; }
    int HeaderID() const { return m_iHeaderID; }

    // The lower end of an offset range: view - content, never above 0, in
    // 64 bits (content sizes come from the controller).
    static int RangeLow(int iView, int iContent);
    // -offset * (track - thumb) / (content - view); 0 without a range.
    static int ThumbPosFor(int iOffset, int iTrack, int iThumb, int iContent, int iView);

protected:
    struct VELOCITY_SAMPLE
    {
        int iVX;  // pixels per second
        int iVY;
        long long llSec;
        long long llUSec;
    };

    // Stores an offset and keeps the base's content offset (which hit tests
    // and the children's screen positions read) equal to its negative.
    void StoreX(int o, int x);
    void StoreY(int o, int y);
    // The point made relative to a child (view offsets and a pinned
    // header's drawn shift counted).
    POINT ToContent(CSurf* pChild, ORIENT eOrient, POINT pt) const;
    // View and content sizes along an axis for an orientation.
    int ViewW(int o) const { return m_rcPos[o].width; }
    int ViewH(int o) const { return m_rcPos[o].height; }
    static int KeyX(int o) { return o ? AK_SCROLL_X1 : AK_SCROLL_X0; }
    static int KeyY(int o) { return o ? AK_SCROLL_Y1 : AK_SCROLL_Y0; }
    int IsPinned(CSurf* p) const { return (p->Attributes() & SA_PINNED_HEADER) != 0; }
    // Ends running offset animations of a key and sets its target.
    void StopScroll(int iKey);
    // Animates one offset key and sets its target.
    void ScrollTo(int iKey, int iFrom, int iTo, unsigned int uDuration, ACCEL_PROFILE eProfile, int iFlags);
    // Sends a report when armed and the offset moved more than iThreshold
    // from the last report on that axis; any such move disarms.
    void ReportBeyond(ORIENT eOrient, int iMoved, int iThreshold);
    // Thumb positions from the current offsets.
    void UpdateThumbX(int o);
    void UpdateThumbY(int o);
    void ReleaseBar(RVT_SCROLLBAR_INFO* pBar);
    // Vertical list: stacks the children and sets the content height.
    void LayoutList(ORIENT eOrient);
    int RenderScrollBarVT(int iAlpha, CClipStack* pClip, float* pMatrix, RVT_MATRIX_CONFIG* pConfig);
    int RenderScrollBarHZ(int iAlpha, CClipStack* pClip, float* pMatrix, RVT_MATRIX_CONFIG* pConfig);
    int RenderBar(RVT_SCROLLBAR_INFO* pBar, int bHorizontal, int iAlpha, float* pMatrix, RVT_MATRIX_CONFIG* pConfig);
    void RenderPinnedHeaders(
        int iAlpha, CClipStack* pClip, float* pMatrix, RVT_MATRIX_CONFIG* pConfig, int iViewH, int iOffY);
    void RenderPinnedHeader(CSurf* p, int iAlpha, CClipStack* pClip, float* pMatrix, RVT_MATRIX_CONFIG* pConfig,
        int iViewH, int iOffY, long long* pLimit);
    // Draws the ordinary children that meet the view; 1 when there are pinned
    // headers to draw after them.
    int RenderChildren(
        int iAlpha, CClipStack* pClip, float* pMatrix, RVT_MATRIX_CONFIG* pConfig, CRVRect pos, int iOffX, int iOffY);
    // The header surface in the subtree, or null.
    CSurf* Header();
    // The clip of the children's hit tests (touch-down step 6); 0 when none.
    int PushHitClip(ORIENT eOrient, CClipStack* pClip);
    // A point of the view as the header's own point.
    POINT ToHeader(ORIENT eOrient, CSurf* pHeader, POINT pt);
    // Hands a pending press to the children, else the header.
    void DeliverPendingPress(ORIENT eOrient);
    void KeepInRange(int o, int bY, int iMin, int iMax, int iTime);
    // An offset (y when bY, else x) and its target set at once, the thumb
    // and the floating header with it.
    void SetOffsetNow(int o, int bY, int v);
    void SetContentSize(int o, int cx, int cy);
    void OnReportAck();
    void SampleVelocity(POINT pt);
    void Fling();

    int m_iYReportDelta;
    POINT m_Offset[2];  // per orientation; 0 at the content's start, negative forward
    POINT m_Target[2];  // where each offset is when its animation ends
    SIZE m_ContentSize[2];
    int m_iTouchState;  // 0 idle .. 5 dragging the horizontal thumb
    POINT m_ptTouchDown;
    POINT m_ptLastSample;
    POINT m_ptOffsetAtDown;
    VELOCITY_SAMPLE m_Samples[VELOCITY_SAMPLES];
    int m_iSampleCount;
    int m_iSampleIndex;
    long long m_llLastSec;  // time of the last sample
    long long m_llLastUSec;
    RVT_SCROLLBAR_INFO m_VBar;
    RVT_SCROLLBAR_INFO m_HBar;
    int m_iBarBaseAlpha;
    int m_iBarLocalAlpha;
    int m_iBarLocalTarget;
    POINT m_ptLastReported;
    int m_bReportArmed;
    int m_iHeaderID;  // 0: none
    ORIENT m_eLastOrient;
    ORIENT m_eTouchOrient;  // of the touch in progress
    // A vertical list's children in order with the bottoms the layout gave
    // them, and its pinned headers: a frame finds the rows on the screen by
    // a binary search instead of testing every row. Made by the layout, which
    // runs again after any change of the children, before they are read.
    std::vector<CSurf*> m_List;
    std::vector<long long> m_ListBottom;
    std::vector<CSurf*> m_Pinned;
};
