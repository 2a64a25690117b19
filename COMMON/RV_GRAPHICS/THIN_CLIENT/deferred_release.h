// CDeferredRelease: what only the drawing thread may free - surfaces (their
// subtrees hold GL names), canvases (their textures) and render objects -
// waiting in growable lists until that thread releases them. The lists grow
// rather than overflowing, so nothing holding GL names is ever freed
// elsewhere.
//
// Not locked itself: the main window holds its tree lock around every call.
#pragma once

class CDIBDC32;
class CRenderObject;
class CSurf;

// A growable list of objects waiting for the drawing thread.
struct RVT_GARBAGE_LIST
{
    void** ppItems = nullptr;
    int iCount = 0;
    int iCapacity = 0;
    // 0 when out of memory.
    int Add(void* pItem);
    void Free();
};

class CDeferredRelease
{
public:
    CDeferredRelease() = default;
    // Frees the lists; what still waits is not released.
    ~CDeferredRelease();
    CDeferredRelease(const CDeferredRelease&) = delete;
    CDeferredRelease& operator=(const CDeferredRelease&) = delete;

    // 0 when out of memory.
    int Add(CSurf* pSurf) { return m_Surfaces.Add(pSurf); }
    int Add(CDIBDC32* pDIB) { return m_DIBs.Add(pDIB); }
    int Add(CRenderObject* pObject) { return m_Objects.Add(pObject); }
    int Surfaces() const { return m_Surfaces.iCount; }
    int DIBs() const { return m_DIBs.iCount; }
    int Objects() const { return m_Objects.iCount; }

    // Deletes the waiting surfaces.
    void DeleteSurfaces();
    // Releases the waiting canvases through pfnRelease (none when null, and
    // they are dropped); the number that waited.
    int ReleaseDIBs(void (*pfnRelease)(CDIBDC32*));
    // Releases the waiting render objects through pfnRelease (as above).
    // Releasing one may hand in another, which waits for the next time.
    void ReleaseObjects(void (*pfnRelease)(CRenderObject*));

private:
    RVT_GARBAGE_LIST m_Surfaces;
    RVT_GARBAGE_LIST m_DIBs;
    RVT_GARBAGE_LIST m_Objects;
};
