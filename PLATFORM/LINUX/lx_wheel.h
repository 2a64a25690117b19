// Mouse wheels and two-finger touchpad scrolling, as the window system
// reports them, turned into scroll steps in canvas pixels.
//
// A wheel notch scrolls 48 pixels (three 16-pixel lines), eased; a touchpad
// reports fractions of a notch many times a second, and those are scrolled
// as they come, with the fractions of a pixel carried to the next event.
#pragma once

struct LX_WHEEL_STEP
{
    int dx, dy;   // content offset change: positive shows what lies left and above
    int bSmooth;  // a touchpad's fine steps, not a notch
};

class CLxWheel
{
public:
    enum { NOTCH_PX = 48 };

    // x and y in notches as the window system gives them (positive y away
    // from the user, positive x to the right; bFlipped for "natural"
    // scrolling, which reports them the other way round).
    LX_WHEEL_STEP Step(float fX, float fY, int bFlipped);

private:
    float m_fRestX = 0.0f;  // fractions of a pixel not yet scrolled
    float m_fRestY = 0.0f;
};
