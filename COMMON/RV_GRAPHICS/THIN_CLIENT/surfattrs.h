// The surface vocabulary of the controller protocol, beside the message
// identifiers (msgids.h): surface record kinds and flag fields, the attribute
// bits the controller sets on every surface and the engine's state bits, the
// answers of a hit test, the attribute commands every surface understands,
// and the flags and encodings of image updates.
//
// Bits that only one surface kind reads are declared with that kind.
#pragma once

// Kinds of surface records (messages 20113 and 20114). 11, 16 and 29 and
// up have no class of their own: the parent's CreateSubSurface may make one.
enum SURF_KIND : int {
    SURF_KIND_CONTAINER = 0,  // a plain surface that only holds children
    SURF_KIND_RECT = 1,
    SURF_KIND_IMAGE_STORE = 2,  // shows canvases of the graphic store
    SURF_KIND_IMAGE_LOCAL = 3,  // holds its own picture, sent by image updates
    SURF_KIND_BUTTON = 4,
    SURF_KIND_SCROLL = 5,
    SURF_KIND_TEXT = 6,
    SURF_KIND_GRADIENT = 7,
    SURF_KIND_TOOLBAR_BUTTON = 8,  // opaque colours
    SURF_KIND_MIRROR = 9,
    SURF_KIND_ROW = 10,
    SURF_KIND_BUTTON_BAR = 12,
    SURF_KIND_BAR_BUTTON = 13,  // made by its button bar parent
    SURF_KIND_SCROLL_BAR = 14,
    SURF_KIND_WAIT_GRAPHIC = 15,
    SURF_KIND_DRAW = 17,
    SURF_KIND_WAIT_GRAPHIC_COLORED = 18,  // a wait graphic with its own colours
    SURF_KIND_VIDEO = 19,
    SURF_KIND_BORDER_BOX = 20,
    SURF_KIND_AUDIO_FX = 21,
    SURF_KIND_COLOR_BOX = 22,
    SURF_KIND_TOOLBAR_BUTTON_ALPHA = 23,  // colours with alphas
    SURF_KIND_TEXT_EFFECT = 24,           // with effect, margin and a second colour
    SURF_KIND_PANEL_IMAGE = 25,           // a panel showing a graphic-store canvas
    SURF_KIND_BUTTON_OVERLAY = 26,        // with an overlay canvas and its level
    SURF_KIND_BUTTON_BLEND = 27,          // with additive blend bits per image
    SURF_KIND_PANEL_SURFACE = 28,         // a panel showing another surface
};

// Flag fields of a surface record.
enum {
    SURF_REC_KIND_MASK = 0xFF,
    SURF_REC_CHILD_SHIFT = 8,
    SURF_REC_CHILD_MASK = 0x3FF,
    SURF_REC_TRANSFORM = 0x40000,
    SURF_REC_ROTATIONS = 0x80000,
    SURF_REC_ALPHA_SHIFT = 20,
    SURF_REC_VARIANT_SHIFT = 28,
    SURF_REC_FULL_POSITIONS = 0x10000000,
};

// The bits every surface carries; CSurf derives from this, so they read as
// CSurf::SA_TOUCHABLE or plainly inside a surface.
struct SURF_BITS
{
    // Attribute bits, set by the controller (surface records, attribute
    // commands).
    enum : int {
        SA_CACHE_OWNER = 0x8,  // its cached drawing is rebuilt when a descendant changes
        // Switched by attribute commands 16 and 0x80000 and kept for the
        // surface kinds that read them.
        SA_KIND_SWITCH_A = 0x10,
        SA_HIDE_ORIENT_0 = 0x20,      // not shown in orientation 0
        SA_HIDE_ORIENT_1 = 0x40,      // not shown in orientation 1
        SA_TEXT_ATLAS = 0x200,        // owns a text atlas for its subtree
        SA_TOUCHABLE = 0x400,         // reports touches to the controller
        SA_DELAYED_PRESS = 0x800,     // press reported after 100 ms, so a second finger can pinch; pinch-scalable
        SA_HIT_TAKES_TOUCH = 0x1000,  // hit test answers HIT_TAKES_TOUCH
        SA_STENCIL_CLIP = 0x2000,     // children are clipped to the surface with the stencil
        SA_HIT_SCROLLS = 0x8000,      // hit test answers HIT_SCROLLS
        SA_KIND_SWITCH_B = 0x80000,
        SA_OWN_CONTENT_OFFSET = (int)0x80000000,  // its own position moves with its own content offset
    };
    // State bits, kept by the engine.
    enum : int {
        SS_NEEDS_REDRAW = 0x1,  // on the root: the screen needs drawing
        SS_HIDDEN = 0x4,
        SS_DRAWN = 0x8,  // drawn in the last frame
        // A surface made below one with SS_MARK_SOURCE or SS_MARK_INHERITED
        // starts with SS_MARK_INHERITED, for the kinds that read it.
        SS_MARK_SOURCE = 0x20,
        SS_MARK_INHERITED = 0x40,
        SS_ROW = 0x80,            // lays its children out side by side
        SS_IN_ROW = 0x100,        // made below a row
        SS_FONT_CHANGED = 0x200,  // lay out again: a child or a font changed
        SS_SIZE_CHANGED = 0x800,
        SS_PRESSED = 0x1000,  // a touch-down was reported, its touch-up not yet
        SS_HAS_TRANSFORM = 0x2000,
        SS_ANIMATIONS_HELD = 0x4000,       // the animation thread leaves them alone
        SS_APPEARANCE = 0x10000,           // cached drawing must be rebuilt
        SS_CHILDREN = 0x20000,             // children changed
        SS_JOG_REPORT_OUT = 0x80000,       // a jog position report awaits its acknowledgement
        SS_JOG_REPORT_PENDING = 0x100000,  // ... and another one is due when it comes
        SS_PRESS_PENDING = 0x200000,       // the press delay runs
        SS_DEFERRED_REDRAW = 0x1000000,    // on the root: draw again once the tree settles
        SS_SCALE_PENDING = 0x2000000,      // a scale report waits for its timer
        SS_PINCH = 0x4000000,
        SS_TRANSFORM_CHANGED = 0x8000000,  // since the last frame
    };
    // What lies under a point (HitTest).
    enum : int {
        HIT_NONE = 0,
        HIT_TARGET = 1,       // a touchable surface; a scroll view above it decides first
        HIT_TAKES_TOUCH = 2,  // a touchable surface that takes the touch even inside a scroll view
        HIT_SCROLLS = 4,      // a touch there moves the scroll view
    };
};

// Attribute commands every surface understands (message 20120 and animation
// steps): kind, value, time. The switches set their attribute bit for a
// non-zero value and clear it for 0.
enum SURF_ATTRIBUTE_KIND : int {
    ATTR_ALPHA = 1,  // animated to the value over the time
    ATTR_CACHE_OWNER = SURF_BITS::SA_CACHE_OWNER,
    ATTR_KIND_SWITCH_A = SURF_BITS::SA_KIND_SWITCH_A,
    ATTR_RESET_PINCH = 128,  // back to no transform, scale 1000
    ATTR_STENCIL_CLIP = SURF_BITS::SA_STENCIL_CLIP,
    ATTR_KIND_SWITCH_B = SURF_BITS::SA_KIND_SWITCH_B,
};

// Image updates (message 20125): the flags word, whose low 16 bits are the
// encoding.
enum IMAGE_UPDATE_FLAG : int {
    IMAGE_ENCODING_MASK = 0xFFFF,
    IMAGE_POSITION_0 = 0x10000,  // a new position in orientation 0 comes first
    IMAGE_POSITION_1 = 0x20000,  // ... and in orientation 1
    IMAGE_FROM_CACHE = 0x80000,  // the data is the cache key of the image
    IMAGE_TO_CACHE = 0x100000,   // a cache key follows the image, to keep its bytes by
};
enum IMAGE_ENCODING : int {
    IMAGE_GIF = 1,
    IMAGE_JPEG = 2,
    IMAGE_PNG = 5,
    IMAGE_PRIMITIVE = 7,    // vector drawing: the rest of the message
    IMAGE_JPEG_MODE_2 = 8,  // JPEG drawn in render mode 2
    IMAGE_H264 = 9,         // one access unit
    IMAGE_DROP = 100,       // no image any more
};
