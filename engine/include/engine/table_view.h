// TableView: a vertical, clipped, scrolling list of recycled rows.
#pragma once

#include <deque>
#include <vector>

#include "engine/layer.h"

namespace engine {

class TableView;
class SingleTouchListener;
class Touch;

class TableViewCell : public Node {
public:
    const char* kind() const override { return "TableViewCell"; }
    static TableViewCell* create() { return createNode<TableViewCell>(); }
    bool init() override { return true; }
    long getIdx() const { return idx_; }
    void setIdx(long idx) { idx_ = idx; }
    void reset() { idx_ = -1; }

private:
    long idx_ = -1;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual long numberOfCellsInTableView(TableView* table) = 0;
    virtual Size tableCellSizeForIndex(TableView* table, long idx) = 0;
    // Use table->dequeueCell() for a recycled row before creating a new one.
    virtual TableViewCell* tableCellAtIndex(TableView* table, long idx) = 0;
};

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    // A single touch began over the row.
    virtual void tableCellPressed(TableView*, TableViewCell*, Vec2 /*touchPoint*/) {}
    // The touch turned into a scroll, was cancelled, or ended.
    virtual void tableCellReleased(TableView*, TableViewCell*, Vec2 /*touchPoint*/) {}
    // The touch ended inside the table without scrolling (after the release).
    virtual void tableCellTapped(TableView*, TableViewCell*, Vec2 /*touchPoint*/) {}
};

// Rows are filled top-down: row 0 at the top; when the rows do not fill the view they start at
// its top. Each row's lower-left corner sits at its slot's lower-left corner.
class TableView : public Layer {
public:
    const char* kind() const override { return "TableView"; }
    // Asks the data source for its rows at once, scrolled to startOffset (clamped to the
    // rows); reloadData() only when they change.
    static TableView* create(TableViewDataSource* source, Size viewSize, float startOffset = 0) {
        return createNode<TableView>(source, viewSize, startOffset);
    }
    bool init() override { return Layer::init(); }
    bool init(TableViewDataSource* source, Size viewSize, float startOffset);
    ~TableView() override;

    void setDelegate(TableViewDelegate* delegate) { delegate_ = delegate; }
    TableViewDataSource* getDataSource() const { return source_; }
    Size getViewSize() const { return viewSize_; }

    // Asks the data source again for the count and the rows in view.
    void reloadData();
    // A row that scrolled out of view, ready for reuse, or nullptr.
    TableViewCell* dequeueCell();
    // The live row showing idx, or nullptr when it is not in view.
    TableViewCell* cellAtIndex(long idx) const;
    const std::vector<TableViewCell*>& visibleCells() const { return cellsInUse_; }

    // Scroll offset: 0 shows the top of the list; grows as the list moves up.
    float getScrollOffset() const { return offset_; }
    void setScrollOffset(float offset);
    // Moves the list by delta (positive: up, towards its end), within its ends; a fling stops.
    void scrollBy(float delta);
    // How far one notch of the mouse wheel moves the list.
    static constexpr float kWheelStep = 120;
    float getMaxScrollOffset() const;
    bool isDragging() const { return dragging_; }
    bool isScrolling() const;

    void update(float dt) override;
    void visit(Renderer& renderer, const Affine& parentTransform) override;

private:
    void layoutCells();
    float contentHeight() const;
    float slotTop(long idx) const;
    TableViewCell* cellAtPoint(Vec2 worldPoint) const;
    bool containsWorldPoint(Vec2 worldPoint) const;
    // Parks a row for reuse (the caller takes it out of cellsInUse_).
    void recycle(TableViewCell* cell);
    // The pressed row is retained while pressed.
    void setTouchedCell(TableViewCell* cell);
    void releaseTouchedCell(Vec2 location);
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled(Touch* touch);
    bool onWheel(Vec2 location, float notches);

    TableViewDataSource* source_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    Size viewSize_;
    Node* container_ = nullptr;
    std::vector<TableViewCell*> cellsInUse_;
    std::deque<TableViewCell*> cellsFree_;
    std::vector<float> slotSizes_;  // row heights
    std::vector<float> slotTops_;   // distance of each row's top from the list's top; last: total
    long cellCount_ = 0;
    float offset_ = 0;
    float velocity_ = 0;
    float speed_ = 0;  // how fast the list moved in the last frame, fling or spring-back
    bool dragging_ = false;
    bool touchMoved_ = false;
    float dragDistance_ = 0;  // finger travel since the last update (for the fling speed)
    int touchId_ = -1;
    Vec2 touchStart_;
    Vec2 touchLast_;
    TableViewCell* touchedCell_ = nullptr;
};

}  // namespace engine
