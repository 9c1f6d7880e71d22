// FingerCircle: a translucent circle in the pipe's colour under the finger that draws it, so
// the player sees which pipe the finger holds where the finger hides the pipe itself.
#pragma once

#include "engine/sprite.h"
#include "engine/types.h"

class FingerCircle : public engine::Sprite {
public:
    const char* kind() const override { return "FingerCircle"; }
    // `diameter` in the units of the node it is added to.
    static FingerCircle* create(engine::Rgb colour, float diameter);
    ~FingerCircle() override;

    using engine::Sprite::init;
    bool init(engine::Rgb colour, float diameter);

    // The diameter on screen, in design units, for cells `cellSize` design units wide: two
    // cells, but never more than 1.5 cm on the screen, where a fingertip would no longer hide
    // it (that is all of a 5 x 5 board's cells on a phone).
    static float diameterFor(float cellSize);
    // The most it may be, in design units, on the window as it is now.
    static float largestDiameter();
};
