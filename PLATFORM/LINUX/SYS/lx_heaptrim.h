// Giving the heap's free memory back to the system while the viewer idles.
//
// The software GL's compiler allocates tens of megabytes while a new page's
// programs are built and frees them again, but glibc keeps the freed pages
// mapped at the top of its arenas: a viewer left on a wall panel would hold
// them for ever. Once the page has stood still for a while, one trim hands
// them back; the next change of the page starts another spell.
#pragma once

class CLxHeapTrim
{
public:
    enum { QUIET_MS = 2000 };  // how long the page stands before the trim
    virtual ~CLxHeapTrim() = default;
    // One call per loop round: bQuiet when the page has stood for QUIET_MS.
    // Trims at the first quiet round after a change; true when it did.
    bool Tick(bool bQuiet);

protected:
    // The trim itself (malloc_trim); a test counts calls instead.
    virtual void Trim();

private:
    bool m_bTrimmed = false;
};

// Limits malloc to two arenas: the viewer's dozen threads rarely allocate at
// once, and every extra arena keeps its own free pages. Call before threads start.
void LxLimitMallocArenas();
