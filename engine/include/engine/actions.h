// Actions: timed changes of a node, advanced once per frame by the scene runner.
#pragma once

#include <functional>
#include <vector>

#include "engine/object.h"
#include "engine/types.h"

namespace engine {

class Node;

class Action : public Object {
public:
    // Called once when the action starts on a target (on the frame after runAction).
    virtual void start(Node* target);
    // Advances by dt seconds.
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;
    // Stopped while running (stopAction, removal with clean-up): a sequence or a repeat then
    // goes no further, even when a call inside it did the stopping.
    virtual void stop() { stopped_ = true; }

protected:
    Node* target_ = nullptr;
    bool stopped_ = false;
};

// An action with a duration, driven by update(t) with t from 0 to 1.
class IntervalAction : public Action {
public:
    void start(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return elapsed_ >= duration_ && started_; }
    float getDuration() const { return duration_; }
    // Leftover time past the end of the last step (lets sequences and repeats keep pace).
    float overshoot() const { return elapsed_ > duration_ ? elapsed_ - duration_ : 0; }
    virtual void update(float t) = 0;

protected:
    bool initWithDuration(float duration);
    float duration_ = 0;
    float elapsed_ = 0;
    bool started_ = false;
};

class Delay : public IntervalAction {
public:
    static Delay* create(float seconds);
    void update(float) override {}
};

// Calls a function once.
class Call : public IntervalAction {
public:
    static Call* create(std::function<void()> function);
    void start(Node* target) override;
    void update(float t) override;

private:
    std::function<void()> function_;
    bool called_ = false;
};

class Sequence : public IntervalAction {
public:
    static Sequence* create(const std::vector<IntervalAction*>& actions);
    ~Sequence() override;
    void start(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    void update(float) override {}
    void stop() override;

private:
    std::vector<IntervalAction*> actions_;
    size_t current_ = 0;
};

class RepeatForever : public Action {
public:
    static RepeatForever* create(IntervalAction* action);
    ~RepeatForever() override;
    void start(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    void stop() override;

private:
    IntervalAction* inner_ = nullptr;
};

// Turns from the current angle (mod 360) to the target angle by the shorter way;
// a half turn goes forward (clockwise).
class RotateTo : public IntervalAction {
public:
    static RotateTo* create(float seconds, float degrees);
    void start(Node* target) override;
    void update(float t) override;

private:
    float to_ = 0;
    float from_ = 0;
    float delta_ = 0;
};

class MoveTo : public IntervalAction {
public:
    static MoveTo* create(float seconds, Vec2 position);
    void start(Node* target) override;
    void update(float t) override;

private:
    Vec2 to_;
    Vec2 from_;
};

// Scales evenly from the current scale (x and y each) to `scale`.
class ScaleTo : public IntervalAction {
public:
    static ScaleTo* create(float seconds, float scale);
    void start(Node* target) override;
    void update(float t) override;

private:
    float to_ = 1;
    float fromX_ = 1;
    float fromY_ = 1;
};

// Runs an action fast at first and gently at the end (cubic), in the action's own time.
class EaseOut : public IntervalAction {
public:
    static EaseOut* create(IntervalAction* action);
    ~EaseOut() override;
    void start(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    IntervalAction* inner_ = nullptr;
};

}  // namespace engine
