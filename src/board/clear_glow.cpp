/*
 * Repaints the board's own pictures to make a wave of light. init holds each picture with its
 * colour, update advances the clock, and paint mixes each stored colour with white by the share
 * brightness gives.
 */
#include "board/clear_glow.h"

#include <algorithm>
#include <cmath>

namespace {
uint8_t towardsWhite(uint8_t channel, float share) {
    return static_cast<uint8_t>(std::lround(channel + (255 - channel) * share));
}
}  // namespace

ClearGlow::~ClearGlow() {
    for (const auto& pipe : pipes) {
        for (const Piece& piece : pipe) {
            piece.node->release();
        }
    }
}

bool ClearGlow::init(const std::vector<std::vector<engine::Node*>>& pictures) {
    if (!engine::Node::init()) {
        return false;
    }
    // Held, so that a piece taken off the board meanwhile is still safe to paint.
    for (const auto& pipe : pictures) {
        std::vector<Piece> pieces;
        for (engine::Node* node : pipe) {
            node->retain();
            // The colour is stored once, so each frame mixes from it and not from an already
            // brightened one.
            pieces.push_back({node, node->getColor()});
        }
        pipes.push_back(std::move(pieces));
    }
    scheduleUpdate();
    return true;
}

float ClearGlow::brightness(size_t pipe, size_t count, float seconds) {
    // The starts spread evenly so that the last pipe ends with the effect.
    const float spacing = count > 1 ? (kSeconds - kPipeSeconds) / (count - 1) : 0;
    const float into = (seconds - pipe * spacing) / kPipeSeconds;
    if (into <= 0 || into >= 1) {
        return 0;
    }
    return std::sin(into * static_cast<float>(M_PI));
}

void ClearGlow::update(float dt) {
    // Stopping exactly at kSeconds makes the final paint give the pipes their stored colours back.
    elapsed = std::min(elapsed + dt, kSeconds);
    paint();
    if (isDone()) {
        unscheduleUpdate();
    }
}

void ClearGlow::paint() {
    for (size_t i = 0; i < pipes.size(); ++i) {
        const float share = kBrightest * brightness(i, pipes.size(), elapsed);
        for (const Piece& piece : pipes[i]) {
            piece.node->setColor({towardsWhite(piece.colour.r, share),
                                  towardsWhite(piece.colour.g, share),
                                  towardsWhite(piece.colour.b, share)});
        }
    }
}
