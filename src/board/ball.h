// Ball: a dot of a colour pair and the owner of the pipe drawn from it.
#pragma once

#include <string>
#include <vector>

#include "board/board_model.h"
#include "engine/sprite.h"
#include "engine/types.h"

class Bridge;
class Line;

// The pipe's rules are the board model's; the dot draws what the model holds for it.

class Ball : public engine::Sprite {
public:
    const char* kind() const override { return "Ball"; }
    static Ball* create(engine::Rgba color);
    ~Ball() override;

    using engine::Sprite::init;
    bool init(engine::Rgba color);

    // Setting the pair number also creates the theme picture.
    void setType(int type);
    int getType() const { return type; }
    // Shows the theme picture of the stored theme ("kStyle").
    void updateStyle();

    void setLineCorrect(const std::vector<std::string>& items, bool reversed);
    const std::vector<int>& getLineCorrect() const { return lineCorrect; }
    void setBallConnect(Ball* ball) { ballConnect = ball; }
    Ball* getBallConnect() const { return ballConnect; }
    engine::Rgba getColour() const { return colour; }
    engine::Sprite* getThemePicture() const { return themePicture; }

    // The cell under the dot's position.
    int getIndex() const;

    // The board's model and this dot's number in it; until then the pipe takes no segment.
    void attachModel(BoardModel* model, int dot);
    int getDot() const { return dot; }
    // Brings the drawn pipe in line with the model's: the segments past the part they share
    // go, from the last one back, and the model's further cells are drawn in order (their
    // squares hidden). Returns the segments drawn.
    std::vector<Line*> syncLines();
    // Shows or hides each segment's picture as the model does.
    void syncHides();

    std::vector<Line*> getLinesDraw() const { return linesDraw; }
    // The pipe without copying it.
    const std::vector<Line*>& linesDrawn() const { return linesDraw; }
    Line* getLastLineDraw() const;

    // Extends the pipe by one cell when the rules allow it; nullptr when refused.
    Line* addLineIndex(int index, Bridge* bridge);
    // Retreats the pipe to the cell when it holds it (and it is not already the end).
    void removeLineWithIndex(int index);
    // Cuts after `line` (inclusive: at it).
    void removeLineFromLine(Line* line, bool inclusive);
    void removeLine(Line* line);
    void removeAllLineDraw();
    // Hides this pipe from its first cell that `lines` covers, except compatible bridge
    // crossings; recomputed from scratch every call.
    void hideLineWithLines(const std::vector<Line*>& lines);
    // Removes the hidden tail for good.
    void removeLineHide();
    // The pipe follows the solution from this dot.
    bool isFinish() const;

private:
    int positionOf(const Line* line) const;
    Line* drawSegment(const BoardModel::Segment& segment);

    std::vector<int> lineCorrect;
    std::vector<Line*> linesDraw;
    Ball* ballConnect = nullptr;
    engine::Sprite* themePicture = nullptr;
    engine::Rgba colour;
    int type = 0;
    BoardModel* model = nullptr;
    int dot = BoardModel::kNone;
};
