// CSurfIDIndex: the surfaces of one tree by ID, so that the controller's
// messages, which name their surfaces by ID, find them without walking the
// tree.
//
// The tree keeps it exact: a surface is in the index exactly while it is
// linked below the index's root (CSurf adds a subtree when it is linked under
// an indexed surface and takes it out when it is unlinked or deleted). IDs
// need not be unique: when several surfaces share one, the caller walks the
// tree, so that the first in depth-first order still wins.
//
// It also bounds the tree: a controller's surface records are refused once
// the tree holds MaxSurfaces() surfaces, so that no stream of records can
// make the viewer's memory and drawing time grow without end.
#pragma once

#include <stddef.h>

#include <unordered_map>

class CSurf;

// Surfaces below an indexed root (the main window's screen). A page shows
// hundreds at most (the demo's panel fewer); every drawn surface may own a
// texture and a vertex buffer, and on a software GL 20,000 rounded
// rectangles already take some 700 MB and seconds per frame.
enum { RV_MAX_SURFACES = 20000 };

class CSurfIDIndex
{
public:
    explicit CSurfIDIndex(CSurf* pRoot) : m_pRoot(pRoot) {}

    CSurf* Root() const { return m_pRoot; }
    void Add(int iID, CSurf* pSurf) { m_Surfaces.emplace(iID, pSurf); }
    void Remove(int iID, CSurf* pSurf);
    // The one surface with the ID; null when there is none. *pbShared is set
    // when more than one has it (null is returned then too).
    CSurf* Find(int iID, bool* pbShared) const;
    size_t Size() const { return m_Surfaces.size(); }

    // Whether nPending surfaces built but not linked yet leave room for one
    // more. Called and changed under the tree's lock, like the index itself.
    bool HasRoom(size_t nPending) const { return m_Surfaces.size() + nPending < m_nMaxSurfaces; }
    size_t MaxSurfaces() const { return m_nMaxSurfaces; }
    void SetMaxSurfaces(size_t n) { m_nMaxSurfaces = n; }
    // A builder refused a surface for want of room; TakeRefused tells it once.
    void NoteRefused() { m_bRefused = true; }
    bool TakeRefused()
    {
        const bool b = m_bRefused;
        m_bRefused = false;
        return b;
    }

private:
    CSurf* m_pRoot;
    std::unordered_multimap<int, CSurf*> m_Surfaces;
    size_t m_nMaxSurfaces = RV_MAX_SURFACES;
    bool m_bRefused = false;
};
