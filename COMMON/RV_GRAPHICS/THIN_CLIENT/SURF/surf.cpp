// CSurf: construction, the tree, state and attribute bits, deletion.
#include "surf.h"

#include "surf_index.h"

#include "msgids.h"
#include "rvcritical.h"
#include "rvdebug.h"
#include "rvmsg.h"
#include "surf_animation.h"

#include "matrix.h"
#include "text_atlas.h"

int CSurf::g_bRenderGL = 1;

// One shared context, built on the first call, for surfaces that have no parent to take one from;
// this is why Context() is never null.
CSurfContext* CSurfContext::Inert()
{
    static CSurfContext s_inert;
    return &s_inert;
}

// Garbage is freed at once here: animations and timers are released before the delete.
void CSurfContext::AddToGarbage(CSurf* pSurf)
{
    if (!pSurf)
        return;
    pSurf->PrepareDelete();
    delete pSurf;
}

// The context is inherited from the parent, but the surface is not linked into the parent's
// children. The pinch scale starts at 1000 per mille, within 1000 to 20000.
CSurf::CSurf(CSurf* pParent, int iID, CRVRect rc0, CRVRect rc1)
    : m_pParent(pParent),
      m_pContext(pParent ? pParent->m_pContext : CSurfContext::Inert()),
      m_pCacheOwner(nullptr),
      m_pTextAtlasOwner(nullptr),
      m_pTextAtlas(nullptr),
      m_iID(iID),
      m_iAlpha(255),
      m_iAttribs(0),
      m_pNext(nullptr),
      m_pPrev(nullptr),
      m_pFirstChild(nullptr),
      m_pLastChild(nullptr),
      m_iState(0),
      m_pAnimations(nullptr),
      m_pNextAnimating(nullptr),
      m_rcTransform(0, 0, 1000, 1000),
      m_iRotation {0, 0, 0},
      m_iContentX(0),
      m_iContentY(0),
      m_bStencilSet(0),
      m_ptTouch1 {0, 0},
      m_ptTouch2 {0, 0},
      m_iStartScale(1000),
      m_iStartOffX(0),
      m_iStartOffY(0),
      m_iScale(1000),
      m_iPinchOffX(0),
      m_iPinchOffY(0),
      m_iScaleLimit {1000, 1000, 1000, 1000},
      m_iOffsetLimit {0, 0, 0, 0},
      m_iPinchMin(1000),
      m_iPinchMax(20000),
      m_uLastScaleReport(0),
      m_iSpare {-1, -1}
{
    m_rcPos[0] = rc0;
    m_rcPos[1] = rc1;
    MatrixSetIdentity(m_fMatrix);
    if (pParent) {
        // Marking and row membership pass down from the parent at construction only.
        if (pParent->m_iState & (SS_MARK_SOURCE | SS_MARK_INHERITED))
            m_iState |= SS_MARK_INHERITED;
        if (pParent->m_iState & SS_ROW)
            m_iState |= SS_IN_ROW;
    }
}

CSurf::~CSurf()
{
    // Children are deleted first, in sibling order; each child's destructor takes its own subtree
    // with it.
    CSurf* pChild = m_pFirstChild;
    while (pChild) {
        CSurf* pNext = pChild->m_pNext;
        delete pChild;
        pChild = pNext;
    }
    m_pFirstChild = m_pLastChild = nullptr;
    // A surface deleted while linked (its parent goes with it) must not stay
    // in the index; the root deletes the index after its children left it.
    if (m_pIDIndex) {
        // The root owns the index; any other surface only removes its own entry.
        if (m_pIDIndex->Root() == this)
            delete m_pIDIndex;
        else
            m_pIDIndex->Remove(m_iID, this);
        m_pIDIndex = nullptr;
    }
    delete m_pTextAtlas;
    DeleteAnimations();
    // A surface deleted without PrepareDelete leaves no timer behind either.
    // The main window hands its trees the inert context before its own part
    // goes, and empties its lists itself.
    {
        // The lock is held only while the surface leaves the animating list.
        CRVHold hold(m_pContext->AnimationLock());
        m_pContext->UnRegisterAnimations(this);
    }
    m_pContext->CancelDelayCallback(this);
}

int CSurf::StateFlags() { return m_iState; }

void CSurf::StateFlags(int iFlags) { m_iState = iFlags; }

void CSurf::Attribs(int iAttribs)
{
    m_iAttribs = iAttribs;
    // An atlas owner becomes its own atlas owner and drops the cache-owner bit, so both bits given
    // together leave only the atlas.
    if (m_iAttribs & SA_TEXT_ATLAS) {
        m_pTextAtlasOwner = this;
        m_iAttribs &= ~SA_CACHE_OWNER;
    }
    // Setting the bit points m_pCacheOwner at this surface; clearing it leaves the pointer as it
    // was.
    if (m_iAttribs & SA_CACHE_OWNER)
        m_pCacheOwner = this;
}

CSurf* CSurf::CreateSubSurface(int, int, CRVRect, CRVRect) { return nullptr; }

CRenderObject* CSurf::GetRenderObject() { return nullptr; }

int CSurf::RenderThis(int, CClipStack*, float*, RVT_MATRIX_CONFIG*) { return 0; }

void CSurf::SetSurfaceProps(CRVMSG*, int) {}
void CSurf::SetAttributeExt(int, int, int, int) {}
void CSurf::UpdateImageData(int, CRVMSG*) {}
void CSurf::UpdateImageDataSub(CRVMSG*) {}
void CSurf::ProcessSTUN_MSG(CRVMSG*) {}
void CSurf::AnimationsCompleted() {}
void CSurf::MovePage(ORIENT, int) {}
void CSurf::MoveCommand(ORIENT, int, int, CRVRect) {}

int CSurf::OnChildGainCursor(CSurf*) { return 0; }

// The base passes each of these three notices on to every child in order.
void CSurf::EvaluateVisibility()
{
    for (CSurf* p = m_pFirstChild; p; p = p->m_pNext)
        p->EvaluateVisibility();
}

void CSurf::OnDisconnectController()
{
    for (CSurf* p = m_pFirstChild; p; p = p->m_pNext)
        p->OnDisconnectController();
}

void CSurf::InvalidateGraphStorePointers()
{
    for (CSurf* p = m_pFirstChild; p; p = p->m_pNext)
        p->InvalidateGraphStorePointers();
}

SIZE CSurf::PreferredSize(ORIENT eOrient)
{
    // Takes the rectangle of the orientation: orientation 1 uses the second, and every other value
    // the first.
    const CRVRect& rc = m_rcPos[OrientIndex(eOrient)];
    return SIZE {rc.width, rc.height};
}

int CSurf::PreferredDY(ORIENT eOrient, int) { return m_rcPos[OrientIndex(eOrient)].height; }

// ---- tree ----

void CSurf::AddChildHead(CSurf* pChild)
{
    RV_ASSERT(pChild && !pChild->m_pNext && !pChild->m_pPrev);
    // Release builds skip the assertion, so a null child is still refused here.
    if (!pChild)
        return;
    pChild->m_pParent = this;
    pChild->m_pPrev = nullptr;
    pChild->m_pNext = m_pFirstChild;
    if (m_pFirstChild)
        m_pFirstChild->m_pPrev = pChild;
    else
        m_pLastChild = pChild;
    m_pFirstChild = pChild;
    // A row parent also flags a font change whenever its children change.
    m_iState |= SS_CHILDREN | ((m_iState & SS_ROW) ? SS_FONT_CHANGED : 0);
    // The child is indexed after linking and then given this tree's context, which registers any
    // animations it already had.
    if (m_pIDIndex)
        pChild->IndexTree(m_pIDIndex);
    pChild->SetContext(m_pContext);
}

void CSurf::AddChildTail(CSurf* pChild)
{
    RV_ASSERT(pChild && !pChild->m_pNext && !pChild->m_pPrev);
    if (!pChild)
        return;
    pChild->m_pParent = this;
    pChild->m_pNext = nullptr;
    pChild->m_pPrev = m_pLastChild;
    if (m_pLastChild)
        m_pLastChild->m_pNext = pChild;
    else
        m_pFirstChild = pChild;
    m_pLastChild = pChild;
    m_iState |= SS_CHILDREN | ((m_iState & SS_ROW) ? SS_FONT_CHANGED : 0);
    if (m_pIDIndex)
        pChild->IndexTree(m_pIDIndex);
    pChild->SetContext(m_pContext);
}

CSurf* CSurf::RemoveSubSurf(int iID)
{
    for (CSurf* p = m_pFirstChild; p; p = p->m_pNext) {
        if (p->m_iID == iID)
            return RemoveSubSurf(p);
    }
    return nullptr;
}

CSurf* CSurf::RemoveSubSurf(CSurf* pChild)
{
    if (!pChild || pChild->m_pParent != this)
        return nullptr;
    // A child with no previous sibling must be the first child; otherwise the links disagree and
    // nothing changes.
    if (pChild->m_pPrev)
        pChild->m_pPrev->m_pNext = pChild->m_pNext;
    else if (m_pFirstChild == pChild)
        m_pFirstChild = pChild->m_pNext;
    else
        return nullptr;  // not in this list
    if (pChild->m_pNext)
        pChild->m_pNext->m_pPrev = pChild->m_pPrev;
    else
        m_pLastChild = pChild->m_pPrev;
    pChild->m_pNext = pChild->m_pPrev = nullptr;
    // The parent pointer and context stay as they were; only the subtree's index entries are
    // dropped.
    m_iState |= SS_CHILDREN;
    if (pChild->m_pIDIndex)
        pChild->UnindexTree();
    return pChild;
}

void CSurf::DeleteAllSubSurf()
{
    // Each pass unlinks the current first child, so the loop ends when the list is empty.
    while (m_pFirstChild)
        m_pContext->AddToGarbage(RemoveSubSurf(m_pFirstChild));
}

CSurf* CSurf::FindSurface(int iID)
{
    if (m_iID == iID)
        return this;
    // Only the index's root asks the index. An ID that is not shared is answered by the index
    // alone, null included. With a shared ID, the walk below decides, so the first match in tree
    // order wins.
    if (m_pIDIndex && m_pIDIndex->Root() == this) {
        bool bShared = false;
        CSurf* pFound = m_pIDIndex->Find(iID, &bShared);
        if (!bShared)
            return pFound;
    }
    for (CSurf* p = m_pFirstChild; p; p = p->m_pNext) {
        if (CSurf* pFound = p->FindSurface(iID))
            return pFound;
    }
    return nullptr;
}

CSurf* CSurf::FindSurface(CSurf* pSurf)
{
    // Compares pointers only, walking the subtree depth first.
    if (this == pSurf)
        return this;
    for (CSurf* p = m_pFirstChild; p; p = p->m_pNext) {
        if (CSurf* pFound = p->FindSurface(pSurf))
            return pFound;
    }
    return nullptr;
}

void CSurf::EnableIDIndex()
{
    RV_ASSERT(!m_pIDIndex);
    if (m_pIDIndex)
        return;
    // The root itself is not entered; FindSurface matches its own ID before asking the index.
    m_pIDIndex = new CSurfIDIndex(this);
    for (CSurf* p = m_pFirstChild; p; p = p->m_pNext)
        p->IndexTree(m_pIDIndex);
}

void CSurf::IndexTree(CSurfIDIndex* pIndex)
{
    RV_ASSERT(!m_pIDIndex);
    // A surface already indexed stops the descent, leaving its subtree as it is.
    if (m_pIDIndex)
        return;
    m_pIDIndex = pIndex;
    pIndex->Add(m_iID, this);
    for (CSurf* p = m_pFirstChild; p; p = p->m_pNext)
        p->IndexTree(pIndex);
}

void CSurf::UnindexTree()
{
    // The root has no entry of its own, so only other surfaces are removed.
    if (m_pIDIndex && m_pIDIndex->Root() != this)
        m_pIDIndex->Remove(m_iID, this);
    m_pIDIndex = nullptr;
    for (CSurf* p = m_pFirstChild; p; p = p->m_pNext)
        p->UnindexTree();
}

void CSurf::SetContext(CSurfContext* pContext)
{
    if (!pContext)
        pContext = CSurfContext::Inert();
    // A surface already in the context is taken to have its whole subtree there, so the walk
    // stops.
    if (pContext == m_pContext)
        return;
    m_pContext = pContext;
    // Animations started before the link go on in the new context.
    if (m_pAnimations) {
        // Animations are registered with the new context; the old one is not told here.
        CRVHold hold(pContext->AnimationLock());
        pContext->RegisterAnimations(this);
    }
    for (CSurf* p = m_pFirstChild; p; p = p->m_pNext)
        p->SetContext(pContext);
}

CSurf* CSurf::Root()
{
    CSurf* p = this;
    while (p->m_pParent)
        p = p->m_pParent;
    return p;
}

// ---- deletion ----

void CSurf::PrepareDelete()
{
    {
        // The lock covers both leaving the animating list and freeing the animations.
        CRVHold hold(m_pContext->AnimationLock());
        m_pContext->UnRegisterAnimations(this);
        DeleteAnimations();
    }
    m_pContext->CancelDelayCallback(this);
    // Children follow once the parent's own timers are gone.
    for (CSurf* p = m_pFirstChild; p; p = p->m_pNext)
        p->PrepareDelete();
}

// ---- state ----

void CSurf::SetStateFlags(int iFlags)
{
    // Goes through the virtual accessors, so a kind that overrides them sees each change.
    StateFlags(StateFlags() | iFlags);
    for (CSurf* p = m_pFirstChild; p; p = p->m_pNext)
        p->SetStateFlags(iFlags);
}

void CSurf::ClearStateFlags(int iFlags)
{
    StateFlags(StateFlags() & ~iFlags);
    for (CSurf* p = m_pFirstChild; p; p = p->m_pNext)
        p->ClearStateFlags(iFlags);
}

void CSurf::Invalidate()
{
    // A tree that does not draw keeps the request at its own root.
    CSurf* pRoot = m_pContext->TreeRoot();
    // When the context names no root, the flag goes on this surface's own root, for example the
    // top of a detached subtree.
    if (!pRoot)
        pRoot = Root();
    pRoot->StateFlags(pRoot->StateFlags() | SS_NEEDS_REDRAW);
}

void CSurf::SetHidden(int bHidden)
{
    int iState = bHidden ? (m_iState | SS_HIDDEN) : (m_iState & ~SS_HIDDEN);
    // Only a real change of the hidden bit asks for a redraw.
    if (iState == m_iState)
        return;
    m_iState = iState;
    Invalidate();
}

// ---- attributes ----

void CSurf::SetAttribute(int iKind, int iValue, int iTime)
{
    switch (iKind) {
    case ATTR_ALPHA:
        AnimateValue(AK_ALPHA, m_iAlpha, iValue, iTime, 0);
        break;
    case ATTR_CACHE_OWNER:
    case ATTR_KIND_SWITCH_A:
    case ATTR_STENCIL_CLIP:
    case ATTR_KIND_SWITCH_B: {
        // The attribute kinds double as their own bits in m_iAttribs.
        int iAttribs = m_iAttribs;
        // A text-atlas owner never caches on its own.
        if (iValue && !((iKind == ATTR_CACHE_OWNER || iKind == ATTR_KIND_SWITCH_A) && (m_iAttribs & SA_TEXT_ATLAS)))
            iAttribs |= iKind;
        else
            iAttribs &= ~iKind;
        // Nothing is invalidated when the bits end up unchanged, for example when clearing a bit
        // that is already clear.
        if (iAttribs == m_iAttribs)
            break;
        m_iAttribs = iAttribs;
        if (m_iAttribs & SA_CACHE_OWNER)
            m_pCacheOwner = this;
        Invalidate();
        break;
    }
    case ATTR_RESET_PINCH:
        // Resets the pinch to 1000 per mille with no offsets, and the transform to the identity
        // rectangle.
        m_iScale = m_iStartScale = 1000;
        m_iPinchOffX = m_iPinchOffY = 0;
        m_iStartOffX = m_iStartOffY = 0;
        SetTransform(CRVRect(0, 0, 1000, 1000));
        break;
    default:
        break;
    }
}

void CSurf::SetRotation(int iAxis, int iValue, int iTime, int iFlags)
{
    // Axes outside 0 to 2 are ignored; the animation key is AK_ROTATE_X plus the axis.
    if (iAxis < 0 || iAxis > 2)
        return;
    AnimateValue(AK_ROTATE_X + iAxis, m_iRotation[iAxis], iValue, iTime, iFlags);
}

void CSurf::SetRotation(int iAxis, int iValue)
{
    if (iAxis < 0 || iAxis > 2 || m_iRotation[iAxis] == iValue)
        return;
    m_iRotation[iAxis] = iValue;
    // Flags the transform as changed before asking for a redraw.
    m_iState |= SS_TRANSFORM_CHANGED;
    Invalidate();
}

int CSurf::GetRotation(int iAxis) const { return (iAxis >= 0 && iAxis <= 2) ? m_iRotation[iAxis] : 0; }

void CSurf::SetTransform(CRVRect rcTransform)
{
    if (rcTransform == m_rcTransform)
        return;
    m_rcTransform = rcTransform;
    // The identity (0, 0, 1000, 1000) clears the has-transform bit; (0, 0, 500, 500), half size,
    // sets it.
    if (rcTransform == CRVRect(0, 0, 1000, 1000))
        m_iState &= ~SS_HAS_TRANSFORM;
    else
        m_iState |= SS_HAS_TRANSFORM;
    m_iState |= SS_TRANSFORM_CHANGED;
    Invalidate();
}

// ---- messages ----

void CSurf::TXPosition(ORIENT eOrient, int iFlag)
{
    const CRVRect& rc = m_rcPos[OrientIndex(eOrient)];
    // The parent ID is 0 for a root surface; x and y are those of the orientation's rectangle as
    // stored.
    CRVMSG msg(0, MSG_POSITION_REPORT, 32, 1);
    msg.PutInt(ParentID());
    msg.PutInt(m_iID);
    msg.PutInt(rc.x);
    msg.PutInt(rc.y);
    msg.PutBYTE((unsigned char)iFlag);
    SendMSG(&msg);
}
