// Menus and their buttons.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/layer.h"

namespace engine {

class EventListener;
class Touch;

// A button: fires its callback when a touch that began on it ends on it.
class MenuItem : public Node {
public:
    const char* kind() const override { return "MenuItem"; }
    using Callback = std::function<void(Node* sender)>;

    bool init() override;
    void setCallback(Callback callback) { callback_ = std::move(callback); }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }
    // Pressed look on/off; activate() runs the callback.
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    virtual void activate();
    // The item's rectangle in its parent's (the menu's) space.
    Rect rect() const;
    // Hit test in the item's own space, so every ancestor's rotation and scale count.
    bool containsWorldPoint(Vec2 worldPoint) const;

private:
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

// A button made of two nodes: the normal look and the pressed look (either may be any node).
class NodeButton : public MenuItem {
public:
    const char* kind() const override { return "NodeButton"; }
    static NodeButton* create(Node* normal, Node* pressed, Callback callback = nullptr) {
        return createNode<NodeButton>(normal, pressed, std::move(callback));
    }
    bool init() override { return MenuItem::init(); }
    bool init(Node* normal, Node* pressed, Callback callback);

    Node* getNormalNode() const { return normal_; }
    Node* getPressedNode() const { return pressed_; }
    void selected() override;
    void unselected() override;

private:
    void updateLook();
    Node* normal_ = nullptr;
    Node* pressed_ = nullptr;
};

// A button from two picture files.
class ImageButton : public NodeButton {
public:
    const char* kind() const override { return "ImageButton"; }
    static ImageButton* create(const std::string& normalFile, const std::string& pressedFile,
                               Callback callback = nullptr) {
        return createNode<ImageButton>(normalFile, pressedFile, std::move(callback));
    }
    bool init() override { return MenuItem::init(); }
    bool init(const std::string& normalFile, const std::string& pressedFile, Callback callback);
};

// Holds buttons placed at their own positions (a menu at (0, 0) puts them where they say) and
// claims every touch that begins on one of its enabled, visible items.
class Menu : public Layer {
public:
    const char* kind() const override { return "Menu"; }
    static Menu* create(const std::vector<MenuItem*>& items = {}) {
        return createNode<Menu>(items);
    }
    bool init() override;
    bool init(const std::vector<MenuItem*>& items);
    void addItem(MenuItem* item) { addChild(item); }
    // A modal menu cancels every touch that is down when it enters the running scene: a
    // button it covers must not fire for a finger that pressed it before.
    void setModal(bool modal) { modal_ = modal; }
    bool isModal() const { return modal_; }
    void onEnter() override;
    void onExit() override;
    ~Menu() override;

private:
    MenuItem* itemAt(Vec2 worldPoint) const;
    // Moves the pressed look to item (nullptr: none); the pressed item is retained.
    void select(MenuItem* item);
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled();

    MenuItem* selectedItem_ = nullptr;
    bool tracking_ = false;
    bool modal_ = false;
};

}  // namespace engine
