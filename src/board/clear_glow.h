// ClearGlow: a cleared board lights up, its pipes brightening one after another from the one
// closed last and settling back, in well under a second.
#pragma once

#include <vector>

#include "engine/node.h"
#include "engine/types.h"

class ClearGlow : public engine::Node {
public:
    const char* kind() const override { return "ClearGlow"; }
    // The whole effect, from the first pipe's start to the last one's end.
    static constexpr float kSeconds = 0.6f;
    // How long one pipe takes to brighten and settle back.
    static constexpr float kPipeSeconds = 0.25f;
    // The share of the way to white a pipe reaches at its brightest.
    static constexpr float kBrightest = 0.6f;

    // `pipes`: the pictures of each pipe (its steps and dots), in the order they light up.
    static ClearGlow* create(const std::vector<std::vector<engine::Node*>>& pipes) {
        return engine::createNode<ClearGlow>(pipes);
    }
    ~ClearGlow() override;
    using engine::Node::init;
    bool init(const std::vector<std::vector<engine::Node*>>& pipes);
    void update(float dt) override;

    // How bright the `pipe`-th of `pipes` is `seconds` into the effect: 0 (its own colour) to 1.
    static float brightness(size_t pipe, size_t pipes, float seconds);
    bool isDone() const { return elapsed >= kSeconds; }

private:
    struct Piece {
        engine::Node* node;
        engine::Rgb colour;
    };
    void paint();

    std::vector<std::vector<Piece>> pipes;
    float elapsed = 0;
};
