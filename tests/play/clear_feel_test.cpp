// What a clear gives the player: the board lighting up, the chime, the overlay's marks, and the
// header's best figures brought up to date.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "board/ball.h"
#include "board/clear_glow.h"
#include "board/line.h"
#include "common/common.h"
#include "engine/audio.h"
#include "play/game_finish_layer.h"
#include "play/popup_panel.h"
#include "play_fixture.h"

namespace playtest {
namespace {

using ClearFeel = PlayTest;

// Frames the level-cleared panel takes to grow to its place, its buttons with it.
constexpr int kEntranceFrames = static_cast<int>(kPanelEntranceSeconds * 60) + 2;

// Null until the board holds a ClearGlow, so tests assert the result before they dereference it.
ClearGlow* glow() {
    auto found = nodesOf<ClearGlow>(PlayTest::board());
    return found.empty() ? nullptr : found.front();
}

// The pipe owned by `ball` shows brighter than its own colour.
bool isLit(const Ball* ball) {
    const engine::Rgb own = ball->getColour().rgb();
    // Any difference from the ball's own colour counts, brighter or not, and one such line is
    // enough. A ball with no lines is reported as unlit.
    for (const Line* line : ball->linesDrawn()) {
        if (line->getDrawLine()->getColor() != own) {
            return true;
        }
    }
    return false;
}

// Balls that hold no lines are left out, since isLit would return false for them whatever the glow
// did.
std::vector<Ball*> pipeOwners() {
    std::vector<Ball*> owners;
    for (Ball* ball : PlayTest::board()->getBalls()) {
        if (!ball->linesDrawn().empty()) {
            owners.push_back(ball);
        }
    }
    return owners;
}

// Relative luminance of an sRGB colour, from 0 for black to 1 for white; the channels must be made
// linear before they are weighted.
double luminance(engine::Rgb c) {
    auto linear = [](uint8_t v) {
        const double x = v / 255.0;
        // sRGB is a straight line near black and a power curve above it: 10/255 = 0.039 is divided
        // by 12.92, while 11/255 = 0.043 takes the curve.
        return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

// The WCAG contrast ratio, the same whichever colour comes first. It runs from 1 for equal colours
// to 1.05 / 0.05 = 21 for black on white; the 0.05 also keeps black from dividing by zero.
double contrast(engine::Rgb a, engine::Rgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Matches the whole text exactly. Null means the label is absent, which the tests use to tell that
// a mark is not shown.
engine::Label* label(engine::Node* root, const std::string& text) {
    for (engine::Label* found : nodesOf<engine::Label>(root)) {
        if (found->getString() == text) {
            return found;
        }
    }
    return nullptr;
}

TEST(ClearGlowTiming, EachPipeInTurnWellUnderASecond) {
    for (size_t pipes : {1u, 2u, 14u}) {
        SCOPED_TRACE(pipes);
        float firstLit = -1;
        std::vector<float> peaks(pipes, -1);
        std::vector<float> best(pipes, 0);
        for (int frame = 0; frame <= 120; ++frame) {
            // Samples one second in steps of 1/120 s. As kSeconds may be at most 0.75, at least
            // the last quarter second checks that the glow is over.
            const float t = frame / 120.0f;
            for (size_t i = 0; i < pipes; ++i) {
                const float b = ClearGlow::brightness(i, pipes, t);
                EXPECT_GE(b, 0);
                EXPECT_LE(b, 1);
                if (b > 0 && firstLit < 0) {
                    firstLit = t;
                    EXPECT_EQ(i, 0u) << "the pipe closed last lights first";
                }
                // Strictly greater, so a peak that lasts several samples is dated by its first
                // one.
                if (b > best[i]) {
                    best[i] = b, peaks[i] = t;
                }
                if (t >= ClearGlow::kSeconds) {
                    EXPECT_EQ(b, 0) << "over by " << ClearGlow::kSeconds << " s";
                }
            }
        }
        EXPECT_LE(ClearGlow::kSeconds, 0.75f);
        for (size_t i = 0; i < pipes; ++i) {
            EXPECT_GT(best[i], 0.9f) << "pipe " << i << " never lights";
            if (i > 0) {
                // Two neighbours peaking in the same sample fail, so their peaks must fall in
                // different 1/120 s steps.
                EXPECT_GT(peaks[i], peaks[i - 1]) << "pipe " << i << " out of turn";
            }
        }
    }
}

TEST_F(ClearFeel, TheBoardLightsUpFromTheLastPipeWhileTheOverlayComesIn) {
    openPlay(0, 0, 1);
    solve();
    ASSERT_NE(glow(), nullptr);
    const std::vector<Ball*> owners = pipeOwners();
    Ball* last = board()->getLastBall();
    ASSERT_NE(last, nullptr);
    // The next frame: the overlay is laid at once, and the closed pipe alone is lit.
    frames(1);
    ASSERT_NE(overlay<GameFinishLayer>(), nullptr);
    EXPECT_TRUE(isLit(last));
    for (Ball* owner : owners) {
        if (owner != last) {
            EXPECT_FALSE(isLit(owner)) << "pair " << owner->getType() << " before its turn";
        }
    }
    // Every pipe takes its turn, and each ends in its own colour.
    std::vector<bool> lit(owners.size());
    // Sixty frames are one second, longer than the glow may last; the cap ends the loop if the
    // glow never finishes. The sighting of the last pipe above is not carried into lit, so that
    // pipe must still be lit a frame later.
    for (int frame = 0; frame < 60 && !glow()->isDone(); ++frame) {
        frames(1);
        for (size_t i = 0; i < owners.size(); ++i) {
            lit[i] = lit[i] || isLit(owners[i]);
        }
    }
    EXPECT_TRUE(glow()->isDone());
    for (size_t i = 0; i < owners.size(); ++i) {
        // White is as bright as a pipe gets.
        const bool white = owners[i]->getColour().rgb() == engine::Rgb(255, 255, 255);
        EXPECT_EQ(lit[i], !white) << "pair " << owners[i]->getType();
        EXPECT_FALSE(isLit(owners[i])) << "pair " << owners[i]->getType() << " stays lit";
    }
}

TEST_F(ClearFeel, TheChimeRingsOnlyWithSoundOn) {
    for (bool soundOn : {true, false}) {
        SCOPED_TRACE(soundOn ? "sound on" : "sound off");
        settings().setBool("Sound_On", soundOn);
        Common::updateSound();
        openPlay(0, 0, 1);
        solveAllButLast();
        // On the second pass this also needs the first pass's chime to have been replaced as the
        // last effect.
        EXPECT_NE(engine::Audio::instance().lastEffect(), "clear.mp3");
        const int before = engine::Audio::instance().effectsPlayed();
        drag(solution().back());
        EXPECT_EQ(engine::Audio::instance().lastEffect(), "clear.mp3");
        EXPECT_GT(engine::Audio::instance().effectsPlayed(), before);
        // With sound off the effect is still played and counted; the zero volume is what silences
        // it.
        EXPECT_EQ(engine::Audio::instance().getEffectsVolume(), soundOn ? 1.0f : 0.0f);
    }
}

TEST_F(ClearFeel, PerfectOnlyWithAsFewMovesAsPairs) {
    struct Case {
        const char* name;
        bool wastedMove;
        bool perfect;
    } cases[] = {{"each pipe drawn in one go", false, true},
                 {"one pair started and left", true, false}};
    settings().setBool("Rated", true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openPlay(0, 0, 1);
        auto paths = solution();
        if (c.wastedMove) {
            // Drawing one cell of the second pair and letting go costs a move, so the solve that
            // follows ends one above the number of pairs.
            drag({paths[1][0], paths[1][1]});
        }
        solve();
        frames(1);
        auto* finish = overlay<GameFinishLayer>();
        ASSERT_NE(finish, nullptr);
        engine::Label* perfect = label(finish, "Perfect!");
        ASSERT_EQ(perfect != nullptr, c.perfect);
        if (perfect != nullptr) {
            const engine::Label* moves =
                label(finish, "Move:" + std::to_string(play()->getMoveCount()));
            ASSERT_NE(moves, nullptr);
            EXPECT_EQ(perfect->getPositionY(), moves->getPositionY()) << "beside the moves";
        }
    }
}

TEST_F(ClearFeel, NewBestIsAsLargeAsTheFiguresAndReadsOnThePanel) {
    settings().setBool("Rated", true);
    openPlay(0, 0, 1);
    auto paths = solution();
    drag({paths[1][0], paths[1][1]});
    solve();
    // The replay button grows with the panel, so the tap has to wait until it has reached its
    // place.
    frames(kEntranceFrames);
    tap(overlayPanelPoint(0.5f, 0.2f));  // replay
    frames(1);
    solve();
    frames(1);
    auto* finish = overlay<GameFinishLayer>();
    ASSERT_NE(finish, nullptr);
    const engine::Label* mark = label(finish, "New best!");
    // The first clear took one move more than there are pairs; the replay takes exactly as many,
    // which makes it both a new best and perfect.
    const engine::Label* moves = label(finish, "Move:" + std::to_string(paths.size()));
    ASSERT_NE(mark, nullptr);
    ASSERT_NE(moves, nullptr);
    EXPECT_GE(mark->getFontSize() * mark->getScale(), moves->getFontSize() * moves->getScale());
    // The panel is white at 200 over the dimmed screen: darkest over black, lightest over white.
    const engine::Rgb mid = mark->getTextColor().rgb();
    // White at alpha 200 gives 200 over black. Over a white screen dimmed to about 107 it gains
    // 107 × 55 / 255 ≈ 23, hence 223. Against the darker panel, a ratio of 4.5 needs text with
    // luminance below about 0.09.
    for (engine::Rgb panel : {engine::Rgb{200, 200, 200}, engine::Rgb{223, 223, 223}}) {
        EXPECT_GE(contrast(mid, panel), 4.5);
    }
    EXPECT_NE(label(finish, "Perfect!"), nullptr) << "both marks";
}

TEST_F(ClearFeel, TheHeaderShowsTheRecordAsSoonAsItIsWritten) {
    settings().setBool("Rated", true);
    openPlay(0, 0, 1);
    EXPECT_EQ(playText("Best Move:"), "Best Move:0");
    auto paths = solution();
    drag({paths[1][0], paths[1][1]});
    // Two seconds of play before the solve make the first recorded time 002, which the quick
    // replay can then beat.
    frames(2 * 60);
    solve();
    frames(1);
    const int slow = static_cast<int>(paths.size()) + 1;
    EXPECT_EQ(playText("Best Move:"), "Best Move:" + std::to_string(slow));
    EXPECT_EQ(playText("Best Time:"), "Best Time:002");
    frames(kEntranceFrames);
    tap(overlayPanelPoint(0.5f, 0.2f));  // replay: the header reads the record on entry too
    frames(1);
    EXPECT_EQ(playText("Best Move:"), "Best Move:" + std::to_string(slow));
    solve();
    // No frame has run since the solve, so the header must still show the old record; the next
    // frame brings the new one.
    EXPECT_EQ(playText("Best Move:"), "Best Move:" + std::to_string(slow))
        << "before it is written";
    frames(1);
    EXPECT_EQ(playText("Best Move:"), "Best Move:" + std::to_string(paths.size()));
    // A clear in under a second counts as a time of 0 and replaces 002, so zero must not be taken
    // for a missing result here.
    EXPECT_EQ(playText("Best Time:"), "Best Time:000");
}

}  // namespace
}  // namespace playtest
