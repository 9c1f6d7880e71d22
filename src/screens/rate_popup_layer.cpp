/*
 * Shows a dimmed layer with a white panel that asks for a rating and closes on either answer.
 * addDesign() builds the panel and both buttons, placing the parts by fractions of the panel's
 * width and height. Both buttons end in answer(), which starts the rating if asked to, stores that
 * the question was answered and removes the popup.
 */
#include "screens/rate_popup_layer.h"

#include <string>

#include "board/round_rect_node.h"
#include "common/common.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/scene_runner.h"
#include "engine/settings.h"
#include "engine/sprite.h"
#include "platform/platform_helper.h"
#include "store/setting_keys.h"

namespace {

constexpr engine::Rgba kTextGrey{50, 50, 50, 255};
constexpr engine::Rgba kRuleGrey{220, 220, 220, 255};

// A transparent area with a centred label.
engine::Node* textLook(const std::string& text, float fontSize, engine::Size size) {
    auto* look = engine::ColorLayer::create({0, 0, 0, 0}, size.width, size.height);
    Common::addLabel(look, text, fontSize, kTextGrey, {0.5f, 0.5f},
                     {0.5f * size.width, 0.5f * size.height});
    return look;
}

// A colour bar placed by its centre.
void addRule(engine::Node* parent, engine::Rgba color, engine::Size size, engine::Vec2 centre) {
    auto* rule = engine::ColorLayer::create(color, size.width, size.height);
    // Without this the anchor would not count, and `centre` would be taken as the bar's lower left
    // corner.
    rule->setIgnoreAnchorForPosition(false);
    rule->setAnchorPoint({0.5f, 0.5f});
    rule->setPosition(centre);
    parent->addChild(rule);
}

}  // namespace

bool RatePopupLayer::init() {
    if (!engine::ColorLayer::init({0, 0, 0, 150})) {
        return false;
    }
    setCoversWhatIsBeneath(true);
    addDesign();
    addMenuItem();
    return true;
}

void RatePopupLayer::addDesign() {
    engine::Size window = engine::SceneRunner::instance().getWindowSize();
    const float pw = 0.7f * window.width;
    // The height also derives from the window's width, so the panel keeps a 7:4 shape in every
    // window: a width of 1000 gives 700 x 400.
    const float ph = 0.4f * window.width;

    auto* panel = engine::Layer::create();
    panel->setContentSize({pw, ph});
    panel->setIgnoreAnchorForPosition(false);
    panel->setAnchorPoint({0.5f, 0.5f});
    panel->setPosition(0.5f * window.width, 0.5f * window.height);
    addChild(panel);

    auto* background = RoundRectNode::create({pw, ph}, 10, 10, engine::Rgba{255, 255, 255, 255}, 1,
                                             engine::Rgba{0, 0, 0, 255});
    background->setPosition(0.5f * pw, 0.5f * ph);
    panel->addChild(background);
    // The two rules split the panel into bands: title on top, text in the middle, buttons below.
    // In a panel 400 high they are centred at 280 and 120.
    addRule(panel, {51, 181, 228, 255}, {0.99f * pw, 4}, {0.5f * pw, 0.7f * ph});
    addRule(panel, kRuleGrey, {0.99f * pw, 4}, {0.5f * pw, 0.3f * ph});
    auto* divider = engine::ColorLayer::create(kRuleGrey, 4, 0.3f * ph);
    // Placed by its lower left corner, unlike the rules, so half of its width comes off to centre
    // it: in a panel 700 wide it covers 348 to 352.
    divider->setPosition((pw - 4) / 2, 0);
    panel->addChild(divider);

    auto* icon = engine::Sprite::create("icon.png");
    if (icon->getContentSize().width > 0) {
        icon->setScale(70 / icon->getContentSize().width);
    }
    icon->setPosition(0.1f * pw, 0.85f * ph);
    panel->addChild(icon);
    Common::addLabel(panel, "Rate Our App", 30, {100, 160, 40, 255}, {0, 0.5f},
                     {0.25f * pw, 0.85f * ph});
    Common::addLabel(panel, "If you love our app, please take\na moment to rate it", 22, kTextGrey,
                     {0, 0.5f}, {0.1f * pw, 0.5f * ph});

    // Touches that miss the two buttons end here.
    Common::addOverlayMenu(this, -1);

    // Each button fills half of the lowest band, 350 x 120 in a 700 x 400 panel, not just the area
    // of its word. The centres set below follow from this size and must change with it.
    const engine::Size buttonSize{0.5f * pw, 0.3f * ph};
    auto* close = engine::NodeButton::create(textLook("Close", 24, buttonSize),
                                             textLook("Close", 28, buttonSize),
                                             [this](engine::Node*) { answer(false); });
    close->setPosition(0.25f * pw, 0.15f * ph);
    auto* rate = engine::NodeButton::create(textLook("Rate", 24, buttonSize),
                                            textLook("Rate", 28, buttonSize),
                                            [this](engine::Node*) { answer(true); });
    rate->setPosition(0.75f * pw, 0.15f * ph);
    auto* menu = engine::Menu::create({close, rate});
    menu->setPosition(0, 0);
    // Added to the panel, not to the layer, because the button positions are measured from the
    // panel's corner.
    panel->addChild(menu);
}

void RatePopupLayer::addMenuItem() {}

void RatePopupLayer::answer(bool openStore) {
    if (openStore) {
        PlatformHelper::openRate();
    }
    // Stored for Close as well as for Rate, without asking whether a rating was really given.
    engine::Settings::instance().setBool(setting::kRated, true);
    // Has to stay last: removal can destroy this popup, so no member may be used after it.
    removeFromParentAndCleanup(true);
}
