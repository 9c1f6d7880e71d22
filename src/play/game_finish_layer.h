// GameFinishLayer: the level-cleared overlay.
#pragma once

#include "engine/layer.h"
#include "engine/menu.h"
#include "store/sqlite_helper.h"

// The figures of a clear that beat the level's stored record.
struct NewBest {
    bool move = false;
    bool time = false;

    // Against the record as stored before this clear (DataHelper::Get). A first clear beats
    // nothing: there was no record, and a mark on every first clear would mean nothing.
    static NewBest over(const Row& stored, int move, int time);
};

class GameFinishLayer : public engine::Layer {
public:
    const char* kind() const override { return "GameFinishLayer"; }
    static GameFinishLayer* create() { return engine::createNode<GameFinishLayer>(); }
    ~GameFinishLayer() override;
    bool init() override;

    // Builds the overlay for a game won in `move` moves and `time` whole seconds; "New best!"
    // under the figures when one beat the record, "Perfect!" beside the moves when they were
    // as few as the pairs.
    void addDesign(int move, int time, NewBest newBest = {}, bool perfect = false);

private:
    void addButtons(engine::Node* panel);
    engine::ImageButton* createContinueButton();
    void countClear();
};
