#include "board/finger_circle.h"

#include <algorithm>

#include "engine/frame_fit.h"
#include "engine/scene_runner.h"

namespace {
const char* const kPicture = "finger_circle.png";
constexpr float kCellsAcross = 2;
constexpr float kLargestCentimetres = 1.5f;
constexpr float kCentimetresPerInch = 2.54f;
// Where the platform does not say (a desktop window, a browser), a screen unit is taken to be
// a phone's density-independent pixel, 1/160 inch: the window stands for a phone's screen.
constexpr float kAssumedUnitsPerInch = 160;
}  // namespace

FingerCircle* FingerCircle::create(engine::Rgb colour, float diameter) {
    return engine::createNode<FingerCircle>(colour, diameter);
}

FingerCircle::~FingerCircle() = default;

bool FingerCircle::init(engine::Rgb colour, float diameter) {
    if (!Sprite::init(kPicture)) {
        return false;
    }
    setColor(colour);
    const float width = getContentSize().width;
    if (width > 0) {
        setScale(diameter / width);
    }
    return true;
}

float FingerCircle::diameterFor(float cellSize) {
    return std::min(kCellsAcross * cellSize, largestDiameter());
}

float FingerCircle::largestDiameter() {
    const engine::SceneRunner& runner = engine::SceneRunner::instance();
    float unitsPerInch = runner.viewUnitsPerInch();
    if (!(unitsPerInch > 0)) {
        unitsPerInch = kAssumedUnitsPerInch;
    }
    const float unitsPerDesignUnit = runner.frameFit().scaleX;
    if (!(unitsPerDesignUnit > 0)) {
        return 0;
    }
    return kLargestCentimetres / kCentimetresPerInch * unitsPerInch / unitsPerDesignUnit;
}
