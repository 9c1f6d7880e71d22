// Pieces the three selection screens (mode, stage, level) share.
#pragma once

#include <functional>

#include "engine/layer.h"
#include "engine/log.h"
#include "engine/table_view.h"

namespace selection {

using SceneFactory = std::function<engine::Scene*()>;

enum class Frame { Window, Letterboxed };

// A new scene holding a new Screen (an empty scene, logged, when the screen cannot be built),
// laid out for the window's frame or, letterboxed, in the design frame on every window.
template <class Screen>
engine::Scene* sceneWith(const char* screenName, Frame frame = Frame::Window) {
    engine::Scene* scene =
        frame == Frame::Letterboxed ? engine::Scene::createLetterboxed() : engine::Scene::create();
    if (Screen* screen = Screen::create()) {
        scene->addChild(screen);
    } else {
        engine::log("%s: could not build the screen", screenName);
    }
    return scene;
}

// Row idx of a list of Cells: a recycled cell if the table has one, filled for idx.
template <class Cell>
engine::TableViewCell* listRow(engine::TableView* table, long idx) {
    auto* cell = static_cast<Cell*>(table->dequeueCell());
    if (cell == nullptr) {
        cell = Cell::create(static_cast<int>(idx));
    }
    cell->update(static_cast<int>(idx));
    cell->updateStarInfo();
    return cell;
}

enum class BackCorner { Bottom, Top };
// The back button in the left corner; it opens `target` without a sound.
void addBackButton(engine::Node* screen, BackCorner corner, SceneFactory target);
// The device's back key: "Button.mp3", then `target`. Other keys are ignored.
void addBackKey(engine::Node* screen, SceneFactory target);

// Replaces the running scene by target().
void openScene(const SceneFactory& target);
void playButtonSound(const char* file);

// The stored selection (missing keys read as 0).
int storedMode();
int storedGrid();
// Levels in a grid of a mode: mode 1 has the second block of counts, every other mode the
// first; a grid outside 0..9 has none.
int levelCount(int mode, int grid);

}  // namespace selection
