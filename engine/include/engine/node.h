// Node: the scene-graph element with a transform, children, actions and callbacks.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/types.h"

namespace engine {

class Action;
class Renderer;
class EventListener;

// Coordinates: y up, rotation in degrees, positive clockwise.
// Placement: a node is placed by its anchor point, unless ignoresAnchorForPosition() is set
// (layers), in which case its lower-left corner sits at the position while it still rotates and
// scales about the anchor point.
class Node : public Object {
public:
    static Node* create() { return createNode<Node>(); }
    virtual bool init() { return true; }
    ~Node() override;

    // --- transform -------------------------------------------------------------------------
    void setPosition(Vec2 p) {
        position_ = p;
        transformStale_ = true;
    }
    void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setAnchorPoint(Vec2 a) {
        anchor_ = a;
        transformStale_ = true;
    }
    Vec2 getAnchorPoint() const { return anchor_; }
    virtual void setContentSize(Size s) {
        contentSize_ = s;
        transformStale_ = true;
    }
    Size getContentSize() const { return contentSize_; }
    void setIgnoreAnchorForPosition(bool ignore) {
        ignoreAnchor_ = ignore;
        transformStale_ = true;
    }
    bool ignoresAnchorForPosition() const { return ignoreAnchor_; }
    void setScale(float s) {
        scaleX_ = scaleY_ = s;
        transformStale_ = true;
    }
    void setScaleX(float s) {
        scaleX_ = s;
        transformStale_ = true;
    }
    void setScaleY(float s) {
        scaleY_ = s;
        transformStale_ = true;
    }
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setRotation(float degrees) {
        rotation_ = degrees;
        transformStale_ = true;
    }
    float getRotation() const { return rotation_; }

    // Parent space <- node space.
    Affine nodeToParentTransform() const;
    // Design (world) space <- node space, through every ancestor.
    Affine nodeToWorldTransform() const;
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    // The node's rectangle (0,0)-(contentSize) in its parent's space (axis-aligned bounds).
    Rect getBoundingBox() const;

    // --- look ------------------------------------------------------------------------------
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    // Visible itself and through every ancestor.
    bool isVisibleInTree() const;
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    virtual void setColor(Rgb c) { color_ = c; }
    Rgb getColor() const { return color_; }

    // --- tree ------------------------------------------------------------------------------
    void addChild(Node* child);
    void addChild(Node* child, int zOrder);
    // The child is released at the end of the frame, never while it is on the call stack.
    // With cleanup its actions, scheduled callbacks and listeners stop at once.
    void removeChild(Node* child, bool cleanup = true);
    void removeAllChildren();
    // Virtual so that a node with pieces elsewhere in the tree takes them along.
    virtual void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    Node* getParent() const { return parent_; }
    // Children in draw order: z-order, then insertion order.
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const { return children_.size(); }
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return zOrder_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& getName() const { return name_; }
    Node* getChildByName(const std::string& name) const;

    // True while the node is part of the running scene.
    bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onExit();

    // --- time ------------------------------------------------------------------------------
    // Actions take their first step on the frame after they are started.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    size_t getNumberOfRunningActions() const;
    // Per-frame update(dt) until unscheduleUpdate().
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt) { (void)dt; }
    // A named per-frame callback.
    void schedule(std::function<void(float)> callback, const std::string& key);
    void unschedule(const std::string& key);
    // Stops update() and every named callback.
    void unscheduleAllCallbacks();
    // Stops actions, callbacks and the node's event listeners (children untouched).
    void cleanup();
    // cleanup() of this node and of every descendant.
    void cleanupTree();

    // --- drawing ---------------------------------------------------------------------------
    // Draws this node and its children; negative-z children before the node's own content.
    virtual void visit(Renderer& renderer, const Affine& parentTransform);
    // The node's own content, in node space mapped by `transform`.
    virtual void draw(Renderer& renderer, const Affine& transform) {
        (void)renderer;
        (void)transform;
    }
    // What fills the window fills the bands beside (or above and below) a frame that does not
    // cover the window too: backgrounds and dimmers. Such a node also draws in the band pass,
    // before the frame itself is drawn.
    void setFillsWindow(bool fills) { fillsWindow_ = fills; }
    bool fillsWindow() const { return fillsWindow_; }
    // A node that lies over the whole frame (a dimmed overlay): what its parent draws before it
    // is kept as a picture and drawn from it for as long as it stays the same.
    void setCoversWhatIsBeneath(bool covers) { coversBeneath_ = covers; }
    bool coversWhatIsBeneath() const { return coversBeneath_; }
    // Of such an overlay (or the overlay itself), the black layer over the whole frame that
    // dims what is beneath: its dimming goes into the colours beneath as they are drawn, and
    // costs no pixels of its own (beside the frame, in the bands, it is drawn as ever).
    void setFoldedIntoWhatIsBeneath(bool folded) { foldsDim_ = folded; }
    // The alpha of the black the node lays over everything beneath it (0: none).
    virtual uint8_t dimmingAlpha() const { return 0; }
    // The node's content as it continues into the bands (see setFillsWindow).
    virtual void drawBands(Renderer& renderer, const Affine& transform) {
        (void)renderer;
        (void)transform;
    }

    // The class name state dumps report ("Sprite", "GameLayer", ...). Every node class names
    // itself; one that does not reports its base's name.
    virtual const char* kind() const { return "Node"; }

private:
    void sortChildren() const;
    void setRunningRecursive(bool running);
    void detachChild(Node* child, bool cleanup);

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool ignoreAnchor_ = false;
    // Every frame asks for it; its sine and cosine are dear in the browser.
    mutable Affine transform_;
    mutable bool transformStale_ = true;
    bool visible_ = true;
    bool fillsWindow_ = false;
    bool coversBeneath_ = false;
    bool foldsDim_ = false;
    bool dimFolded_ = false;  // its dimming is in what was drawn beneath this frame
    uint8_t opacity_ = 255;
    Rgb color_;
    int zOrder_ = 0;
    unsigned arrival_ = 0;
    unsigned nextArrival_ = 0;
    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;
    mutable bool childrenDirty_ = false;
    bool running_ = false;
    std::string name_;
};

}  // namespace engine
