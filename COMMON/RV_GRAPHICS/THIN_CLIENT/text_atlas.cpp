// CTextAtlas: the cache of packed texts and the per-frame batch of draws.
#include "text_atlas.h"

#include "FontServer.h"
#include "gl_es.h"
#include "gl_thread.h"
#include "rvdebug.h"
#include "shaders_gl.h"

#include <string.h>

#include <algorithm>

// The render object starts with one reference, the atlas's own, which the destructor releases.
CTextAtlas::CTextAtlas()
    : m_pEntries {},
      m_iEntries(0),
      m_Queue {},
      m_iQueued(0),
      m_uEpoch(0),
      m_pRenderObject(new CTextAtlasRenderObjectDefault)
{}

CTextAtlas::~CTextAtlas()
{
    // Queued draws drop their references first. Entries still held by surfaces outlive the atlas
    // through their own counts.
    ClearQueue();
    for (int i = 0; i < m_iEntries; i++)
        m_pEntries[i]->Release();
    m_iEntries = 0;
    m_pRenderObject->Release();
}

CTextAtlasEntry* CTextAtlas::FindEntry(const CRVString& sText, const RVT_TEXT_RENDER_PARAMS& params, int bCut) const
{
    for (int i = 0; i < m_iEntries; i++) {
        CTextAtlasEntry* e = m_pEntries[i];
        // A match needs a live entry with the same text and size, the requested cut state (bCut 0
        // finds only uncut entries), an image that fits the box, and the same layout.
        if (!e->IsStale() && e->Compare(sText, params.iSize) == 0 &&
            ((e->Flags() & CTextAtlasEntry::FLAG_CUT) != 0) == (bCut != 0) && e->WillFit(params) &&
            e->SameLayout(params))
            return e;
    }
    return nullptr;
}

CTextAtlasEntry* CTextAtlas::GetTextAtlasEntry(const CRVString& sText, const RVT_TEXT_RENDER_PARAMS* pParams)
{
    if (!pParams)
        return nullptr;
    const RVT_TEXT_RENDER_PARAMS& params = *pParams;
    // Outlines need room the packed coverage does not have; long texts would
    // crowd out the short labels the atlas is for.
    if ((params.iStrokeAlpha && params.iStrokeWidth) || sText.GetLength() > MAX_TEXT)
        return nullptr;
    if (CTextAtlasEntry* e = FindEntry(sText, params, 0))
        return e;
    if (!g_pFontServer)
        return nullptr;
    // The text is measured only when no uncut entry matched.
    const SIZE extent = g_pFontServer->GetTextExtent(params.iSize, sText);
    // Too wide for the box: an entry that was cut (or wrapped) the same way serves.
    if (params.iMaxWidth < extent.cx) {
        if (CTextAtlasEntry* e = FindEntry(sText, params, 1))
            return e;
    }
    // With the table full, the first entry held by the atlas alone is evicted; if there is none,
    // the request fails.
    if (m_iEntries >= MAX_ENTRIES && !FreeBlocks(0))
        return nullptr;
    return AddEntry(sText, params, extent);
}

CTextAtlasEntry* CTextAtlas::AddEntry(const CRVString& sText, const RVT_TEXT_RENDER_PARAMS& params, SIZE extent)
{
    RVT_TEXT_RENDER_PARAMS copy = params;
    copy.bOutputFlags |= RVT_TEXT_RENDER_PARAMS::OUTPUT_MEMORY;
    // A memory bitmap never reuses a texture.
    copy.iTextureID = -1;
    copy.iTextureWidth = copy.iTextureHeight = 0;
    CGLDIB* pDib = g_pFontServer->CreateGLDIB(sText, &copy);
    if (!pDib)
        return nullptr;
    // Only a bitmap in memory can be packed.
    const int w = pDib->ImageWidth(), h = pDib->ImageHeight();
    int x = 0, y = 0;
    // First fit; when there is no room, every entry held by the atlas alone is evicted and the
    // search runs once more. A bitmap without a memory image is never placed.
    int bPlaced = pDib->Image() != nullptr && FindEmptySlot(w, h, &x, &y);
    if (!bPlaced && pDib->Image() && FreeBlocks(1))
        bPlaced = FindEmptySlot(w, h, &x, &y);
    // On any failure the bitmap is released and nothing is added, so no slot is taken.
    if (!bPlaced || m_iEntries >= MAX_ENTRIES || !m_pRenderObject->Blt(x, y, pDib)) {
        RV_ASSERT(m_iEntries < MAX_ENTRIES);
        pDib->Release();
        return nullptr;
    }
    // A server that reports the natural width writes it into the max width;
    // otherwise the measured width is the natural one.
    const int iNatural = copy.iMaxWidth != params.iMaxWidth ? copy.iMaxWidth : extent.cx;
    // Example: a natural width of 200 and an image of 150 mark the entry as cut.
    const int iFlags = w < iNatural ? CTextAtlasEntry::FLAG_CUT : 0;
    CTextAtlasEntry* e =
        new CTextAtlasEntry(sText, params, iFlags, iNatural, extent.cy, w, h, pDib->TextCenterLine(), x, y);
    pDib->Release();
    // The stamp is the current draw count; ForgetEntries later marks as stale the entries stamped
    // in an earlier draw.
    e->Epoch(m_uEpoch);
    m_pEntries[m_iEntries++] = e;
    return e;
}

void CTextAtlas::ForgetEntries()
{
    // Entries stamped with the current count were made since the last Render, and so by the new
    // font server.
    for (int i = 0; i < m_iEntries; i++)
        if (m_pEntries[i]->Epoch() != m_uEpoch)
            m_pEntries[i]->SetStale();
}

void CTextAtlas::AddTextAtlasRenderRef(CTextAtlasEntry* pEntry, const float* pMatrix, int iAlpha, unsigned int uColor)
{
    if (!pEntry || !pMatrix)
        return;
    // Drawing a full queue empties it, so the new draw always finds a slot.
    if (m_iQueued >= MAX_QUEUED)
        Render();
    RVT_ATLAS_DRAW& d = m_Queue[m_iQueued++];
    pEntry->Retain();  // its slot stays its own until it is drawn
    d.pEntry = pEntry;
    memcpy(d.fMatrix, pMatrix, sizeof(d.fMatrix));
    // The alpha is clamped to 0..255 and the colour's top byte is dropped.
    d.iAlpha = std::clamp(iAlpha, 0, 255);
    d.uColor = uColor & 0xFFFFFF;
}

void CTextAtlas::ClearQueue()
{
    for (int i = 0; i < m_iQueued; i++)
        m_Queue[i].pEntry->Release();
    m_iQueued = 0;
}

void CTextAtlas::Render()
{
    // The count advances on every call, even with an empty queue, so the epochs of two frames
    // always differ.
    m_uEpoch++;
    if (m_iQueued == 0)
        return;
    // Without the program, or off the drawing thread, the queue is only emptied, which releases
    // each draw's reference.
    if (!g_pShaderText || !GLIsDrawingThread()) {
        ClearQueue();
        return;
    }
    const RVT_PROGRAM& program = m_pRenderObject->TextTextureFormat() == CTextAtlasRenderObject::FORMAT_GREEN
        ? g_pShaderText->GreenCoverage()
        : g_pShaderText->AlphaCoverage();
    if (program.uProgram == 0 || program.iMVP < 0 || !m_pRenderObject->InitTexture()) {
        ClearQueue();
        return;
    }
    glUseProgram(program.uProgram);
    // GL_ONE as the source factor matches the colour uniform, which is premultiplied by alpha a
    // few lines below.
    BlendOn(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    unsigned int uColor = 0;
    // A clamped alpha is never -1, so the first draw always uploads the colour; after that, it is
    // uploaded only when the colour or alpha changes.
    int iAlpha = -1;  // nothing uploaded yet
    for (int i = 0; i < m_iQueued; i++) {
        const RVT_ATLAS_DRAW& d = m_Queue[i];
        const int iVBO = d.pEntry->GetVtxBufferID();
        // An entry whose buffer the GL did not give is skipped, and the others are still drawn.
        if (iVBO == -1)
            continue;
        BindTextured(iVBO);
        if (d.uColor != uColor || d.iAlpha != iAlpha) {
            const float a = d.iAlpha / 255.0f;
            glUniform4f(program.iColor, Red(d.uColor) * a, Green(d.uColor) * a, Blue(d.uColor) * a, a);
            uColor = d.uColor;
            iAlpha = d.iAlpha;
        }
        glUniformMatrix4fv(program.iMVP, 1, GL_FALSE, d.fMatrix);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    // The colour uniform changed behind the text program's back.
    g_pShaderText->InvalidateColor();
    ClearQueue();
}

void CTextAtlas::OnGLContextLost()
{
    static const char kLine[] = "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX";
    static_assert(sizeof(kLine) == 73, "72 characters");
    RVLog(RV_LOG_DEBUG, "%s", kLine);
    RVLog(RV_LOG_DEBUG, "CTextAtlas OnGLContextLost()!");
    RVLog(RV_LOG_DEBUG, "%s", kLine);
    // The texture and each entry's buffer are forgotten, and made again on their next use.
    m_pRenderObject->OnGLContextLost();
    for (int i = 0; i < m_iEntries; i++)
        m_pEntries[i]->OnGLContextLost();
}
