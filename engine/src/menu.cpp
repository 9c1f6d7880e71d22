// Menus: buttons that show a pressed look while held and fire when the finger lifts on them.
#include "engine/menu.h"

#include "engine/events.h"
#include "engine/scene_runner.h"
#include "engine/sprite.h"

namespace engine {

namespace {

// Puts a look's lower-left corner at the button's origin, whatever its anchor.
void placeAtOrigin(Node* look) {
    // Such a node is already placed by its lower-left corner, so no anchor offset is wanted.
    if (look->ignoresAnchorForPosition()) {
        look->setPosition(0, 0);
        return;
    }
    Size size = look->getContentSize();
    Vec2 anchor = look->getAnchorPoint();
    // A 100 by 40 look with its anchor at (0.5, 0.5) goes to (50, 20), which leaves its lower-left
    // corner at (0, 0).
    look->setPosition(anchor.x * size.width, anchor.y * size.height);
}

}  // namespace

bool MenuItem::init() {
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

void MenuItem::activate() {
    if (enabled_ && callback_) {
        Callback callback = callback_;  // the callback may replace itself
        callback(this);
    }
}

Rect MenuItem::rect() const {
    return getBoundingBox();
}

bool MenuItem::containsWorldPoint(Vec2 worldPoint) const {
    Vec2 local = convertToNodeSpace(worldPoint);
    Size size = getContentSize();
    return Rect(0, 0, size.width, size.height).containsPoint(local);
}

bool NodeButton::init(Node* normal, Node* pressed, Callback callback) {
    if (!MenuItem::init()) {
        return false;
    }
    setCallback(std::move(callback));
    normal_ = normal;
    pressed_ = pressed;
    if (normal_) {
        // The touch area follows the normal look alone; the pressed look may be larger or smaller
        // without changing it.
        setContentSize(normal_->getContentSize());
        placeAtOrigin(normal_);
        addChild(normal_);
    }
    if (pressed_) {
        placeAtOrigin(pressed_);
        addChild(pressed_);
    }
    // Both looks are children by now, so this hides the pressed one before the first draw.
    updateLook();
    return true;
}

void NodeButton::selected() {
    MenuItem::selected();
    updateLook();
}

void NodeButton::unselected() {
    MenuItem::unselected();
    updateLook();
}

void NodeButton::updateLook() {
    // Without a pressed look the normal one stays visible while the button is held.
    const bool showPressed = isSelected() && pressed_;
    if (normal_) {
        normal_->setVisible(!showPressed);
    }
    if (pressed_) {
        pressed_->setVisible(showPressed);
    }
}

bool ImageButton::init(const std::string& normalFile, const std::string& pressedFile,
                       Callback callback) {
    return NodeButton::init(Sprite::create(normalFile), Sprite::create(pressedFile),
                            std::move(callback));
}

bool Menu::init() {
    return init({});
}

bool Menu::init(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) {
        return false;
    }
    for (MenuItem* item : items) {
        if (item) {
            addChild(item);
        }
    }
    auto* listener = SingleTouchListener::create();
    listener->onTouchBegan = [this](Touch* touch, Event*) { return onTouchBegan(touch); };
    listener->onTouchMoved = [this](Touch* touch, Event*) { onTouchMoved(touch); };
    listener->onTouchEnded = [this](Touch* touch, Event*) { onTouchEnded(touch); };
    listener->onTouchCancelled = [this](Touch*, Event*) { onTouchCancelled(); };
    SceneRunner::instance().getEventDispatcher().addListener(listener, this);
    return true;
}

Menu::~Menu() {
    // Gives back the reference that select holds on the item.
    select(nullptr);
}

void Menu::onEnter() {
    Layer::onEnter();
    if (modal_) {
        SceneRunner::instance().cancelTouches();
    }
}

void Menu::onExit() {
    select(nullptr);
    // If this stayed set, onTouchBegan would refuse every touch after the menu enters again.
    tracking_ = false;
    Layer::onExit();
}

MenuItem* Menu::itemAt(Vec2 worldPoint) const {
    const auto& children = getChildren();
    // Top-most first: later children draw over earlier ones.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->isEnabled() && item->isVisible() &&
            item->containsWorldPoint(worldPoint)) {
            return item;
        }
    }
    return nullptr;
}

// The menu holds one reference on the selected item, taken here and given back here when the
// selection changes. Choosing the same item again does nothing, so a finger moving within one
// button does not take further references.
void Menu::select(MenuItem* item) {
    if (item == selectedItem_) {
        return;
    }
    if (selectedItem_) {
        MenuItem* previous = selectedItem_;
        // Cleared before the call below, so a nested select finds nothing selected and cannot give
        // the same reference back twice.
        selectedItem_ = nullptr;
        previous->unselected();
        // Not released here: the item may be the one whose callback is running.
        previous->autorelease();
    }
    if (item) {
        item->retain();
        selectedItem_ = item;
        item->selected();
    }
}

bool Menu::onTouchBegan(Touch* touch) {
    if (tracking_) {
        return false;  // one finger at a time
    }
    MenuItem* item = itemAt(touch->getLocation());
    if (!item) {
        return false;
    }
    tracking_ = true;
    select(item);
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    // The pressed look follows the finger: sliding off a button clears it, and sliding onto
    // another button of this menu presses that one.
    select(itemAt(touch->getLocation()));
}

void Menu::onTouchCancelled() {
    tracking_ = false;
    select(nullptr);
}

void Menu::onTouchEnded(Touch* touch) {
    tracking_ = false;
    MenuItem* item = itemAt(touch->getLocation());
    // The finger lifted somewhere other than on the item last shown as pressed, so nothing fires.
    if (item != selectedItem_) {
        select(nullptr);
        return;
    }
    if (!item) {
        return;
    }
    // The callback may remove the item or the whole menu. This extra reference keeps the item
    // alive through activate, and the selection is cleared first so that no member of the menu is
    // needed once the callback has run.
    item->retain();
    select(nullptr);
    item->activate();
    item->autorelease();
}

}  // namespace engine
