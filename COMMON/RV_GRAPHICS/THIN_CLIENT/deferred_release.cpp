// CDeferredRelease: the lists and their release on the drawing thread.
#include "deferred_release.h"

#include "surf.h"

#include <stdlib.h>

int RVT_GARBAGE_LIST::Add(void* pItem)
{
    if (iCount == iCapacity) {
        int iNew = iCapacity ? iCapacity * 2 : 256;
        // The capacity doubles, starting at 256. If realloc fails, the list is left as it was and
        // the item is not queued.
        void** pp = (void**)realloc(ppItems, (size_t)iNew * sizeof(void*));
        if (!pp)
            return 0;
        ppItems = pp;
        iCapacity = iNew;
    }
    ppItems[iCount++] = pItem;
    return 1;
}

void RVT_GARBAGE_LIST::Free()
{
    free(ppItems);
    ppItems = nullptr;
    // After Free the list is empty and can be used again.
    iCount = iCapacity = 0;
}

CDeferredRelease::~CDeferredRelease()
{
    m_Surfaces.Free();
    m_DIBs.Free();
    m_Objects.Free();
}

void CDeferredRelease::DeleteSurfaces()
{
    for (int i = 0; i < m_Surfaces.iCount; i++)
        delete static_cast<CSurf*>(m_Surfaces.ppItems[i]);
    m_Surfaces.iCount = 0;
}

int CDeferredRelease::ReleaseDIBs(void (*pfnRelease)(CDIBDC32*))
{
    const int iCount = m_DIBs.iCount;
    // With a null function nothing is released, yet the count is still cleared.
    for (int i = 0; pfnRelease && i < iCount; i++)
        pfnRelease(static_cast<CDIBDC32*>(m_DIBs.ppItems[i]));
    m_DIBs.iCount = 0;
    return iCount;
}

void CDeferredRelease::ReleaseObjects(void (*pfnRelease)(CRenderObject*))
{
    // Taken out first: releasing one object may hand in another.
    RVT_GARBAGE_LIST objects = m_Objects;
    m_Objects = RVT_GARBAGE_LIST();
    for (int i = 0; pfnRelease && i < objects.iCount; i++)
        pfnRelease(static_cast<CRenderObject*>(objects.ppItems[i]));
    // If nothing new was queued, the emptied buffer is put back to keep its capacity. Otherwise
    // the new list stays and the walked one is freed.
    if (m_Objects.iCount == 0) {
        objects.iCount = 0;
        m_Objects = objects;
    } else {
        objects.Free();
    }
}
