// Each selection screen asks for its rows, and the progress behind them, once when it opens.
#include "screens/level_select_scene.h"
#include "screens/mode_select_scene.h"
#include "screens/stage_select_scene.h"
#include "selection_fixture.h"

namespace selectiontest {
namespace {

// The screen, counting the rows its table asks it for.
template <class Screen>
class Counting : public Screen {
public:
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, long idx) override {
        ++filled;
        return Screen::tableCellAtIndex(table, idx);
    }
    int filled = 0;
};

class SelectionFillTest : public SelectionTest {
protected:
    template <class Screen>
    void expectFilledOnce(const char* name) {
        SCOPED_TRACE(name);
        auto* screen = engine::createNode<Counting<Screen>>();
        ASSERT_NE(screen, nullptr);
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(screen);
        open(scene);
        EXPECT_GT(screen->filled, 0);
        EXPECT_EQ(screen->filled, static_cast<int>(screen->getTable()->visibleCells().size()));
    }
};

TEST_F(SelectionFillTest, EachTableIsFilledOnceWhenItsScreenOpens) {
    settings().setInt("Mode_Select", 0);
    settings().setInt("Grid_Select", 9);
    Common::getInstance()->setLevelCount(9, 150);
    expectFilledOnce<ModeSelectScene>("modes");
    expectFilledOnce<StageSelectScene>("stages");
    expectFilledOnce<LevelSelectScene>("levels");
}

}  // namespace
}  // namespace selectiontest
