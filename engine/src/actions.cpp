// Actions: delay, call, sequence, repeat forever, rotate to, move to, scale to, ease out.
#include "engine/actions.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/node.h"

namespace engine {

namespace {

// Actions change a node over time: start() records the target and starting values, step() adds
// elapsed time, and update() applies progress from 0 to 1. Sequence and RepeatForever drive inner
// actions through start() and step(), passing on unused time, while EaseOut reshapes progress and
// calls the inner update() directly. Wrappers retain what they wrap and pass stop() down to it.
// The create() functions return autoreleased objects, so a caller that keeps one must retain it.
template <class T>
T* autoreleased(T* action) {
    action->autorelease();
    return action;
}

}  // namespace

void Action::start(Node* target) {
    target_ = target;
    // Cleared here so that an action stopped earlier can run again.
    stopped_ = false;
}

void IntervalAction::start(Node* target) {
    Action::start(target);
    elapsed_ = 0;
    started_ = true;
}

void IntervalAction::step(float dt) {
    elapsed_ += dt;
    // Progress is capped but elapsed_ is not: with duration 0.5 and elapsed 0.6, update() gets 1
    // and the extra 0.1 stays measurable. A zero duration gives 1 at once, without a division.
    update(duration_ > 0 ? std::min(1.0f, elapsed_ / duration_) : 1.0f);
}

bool IntervalAction::initWithDuration(float duration) {
    duration_ = std::max(0.0f, duration);
    return true;
}

Delay* Delay::create(float seconds) {
    auto* delay = new Delay();
    delay->initWithDuration(seconds);
    return autoreleased(delay);
}

Call* Call::create(std::function<void()> function) {
    auto* call = new Call();
    // Zero length, so the first step already reaches progress 1 and makes the call.
    call->initWithDuration(0);
    call->function_ = std::move(function);
    return autoreleased(call);
}

void Call::start(Node* target) {
    IntervalAction::start(target);
    // Rearmed on each start, so a call inside a repeated sequence runs once per round.
    called_ = false;
}

void Call::update(float t) {
    if (t < 1 || called_) {
        return;
    }
    // Set before the call, so that stepping this action again from inside the function cannot call
    // it twice.
    called_ = true;
    if (function_) {
        // A copy: the function may stop this very action.
        std::function<void()> function = function_;
        function();
    }
}

Sequence* Sequence::create(const std::vector<IntervalAction*>& actions) {
    auto* sequence = new Sequence();
    float duration = 0;
    for (IntervalAction* action : actions) {
        if (!action) {
            log("Sequence: a null action was left out");
            continue;
        }
        action->retain();
        sequence->actions_.push_back(action);
        duration += action->getDuration();
    }
    sequence->initWithDuration(duration);
    return autoreleased(sequence);
}

Sequence::~Sequence() {
    for (IntervalAction* action : actions_) {
        action->release();
    }
}

void Sequence::start(Node* target) {
    IntervalAction::start(target);
    current_ = 0;
    if (!actions_.empty()) {
        // Only the first action starts here. Later ones start when their turn comes, so a MoveTo
        // reads the position its predecessors left.
        actions_[0]->start(target);
    }
}

void Sequence::step(float dt) {
    elapsed_ += dt;
    float remaining = dt;
    // Time left over by one action goes to the next, so a chain keeps its pace; a zero-length
    // action following a finished one runs in the same step.
    while (current_ < actions_.size()) {
        IntervalAction* action = actions_[current_];
        action->step(remaining);
        // The step may have run a function that stopped this sequence; going on would start the
        // next action after the stop.
        if (stopped_) {
            return;
        }
        if (!action->isDone()) {
            return;
        }
        // Example: an action of 0.5 s at 0.4 s gets a step of 0.2 s, so the next one starts and
        // steps by the remaining 0.1 s.
        remaining = action->overshoot();
        if (++current_ < actions_.size()) {
            actions_[current_]->start(target_);
        }
    }
    // Reached only when every action is done; elapsed_ then exceeds duration_ by exactly the
    // unused time, which an enclosing sequence or repeat can use.
    elapsed_ = duration_ + remaining;
}

void Sequence::stop() {
    IntervalAction::stop();
    for (IntervalAction* action : actions_) {
        action->stop();
    }
}

bool Sequence::isDone() const {
    // Judged by position, not time, so rounding in the summed duration cannot end the chain early.
    // An empty sequence is done as soon as it starts.
    return started_ && current_ >= actions_.size();
}

RepeatForever* RepeatForever::create(IntervalAction* action) {
    auto* repeat = new RepeatForever();
    if (action) {
        action->retain();
        repeat->inner_ = action;
    } else {
        log("RepeatForever: no action to repeat");
    }
    return autoreleased(repeat);
}

RepeatForever::~RepeatForever() {
    if (inner_) {
        inner_->release();
    }
}

void RepeatForever::start(Node* target) {
    Action::start(target);
    if (inner_) {
        inner_->start(target);
    }
}

void RepeatForever::step(float dt) {
    if (!inner_) {
        return;
    }
    inner_->step(dt);
    // A zero-length inner action repeats once a frame rather than forever within one.
    while (!stopped_ && inner_->isDone()) {
        float leftover = inner_->overshoot();
        // Starting again rereads the target: a lone MoveTo has no distance left to cover in its
        // second round.
        inner_->start(target_);
        if (inner_->getDuration() <= 0) {
            return;
        }
        inner_->step(leftover);
    }
}

void RepeatForever::stop() {
    Action::stop();
    if (inner_) {
        // Passed down so that an inner sequence in the middle of a step also quits.
        inner_->stop();
    }
}

RotateTo* RotateTo::create(float seconds, float degrees) {
    auto* rotate = new RotateTo();
    rotate->initWithDuration(seconds);
    rotate->to_ = degrees;
    return autoreleased(rotate);
}

void RotateTo::start(Node* target) {
    IntervalAction::start(target);
    // fmod keeps the sign, so -30 stays -30 and becomes 330 below; both angles end up in 0..360
    // before they are compared.
    from_ = std::fmod(target->getRotation(), 360.0f);
    if (from_ < 0) {
        from_ += 360;
    }
    float to = std::fmod(to_, 360.0f);
    if (to < 0) {
        to += 360;
    }
    // The shorter way, in (-180, 180]: a half turn goes forward.
    delta_ = to - from_;
    // From 350 to 10 the difference is -340, which becomes +20. From 180 to 0 it is -180, which
    // becomes +180.
    if (delta_ > 180) {
        delta_ -= 360;
    } else if (delta_ <= -180) {
        delta_ += 360;
    }
}

void RotateTo::update(float t) {
    // The result is not folded back: turning from 350 to 10 ends at 370, and the next start()
    // folds it.
    target_->setRotation(from_ + delta_ * t);
}

MoveTo* MoveTo::create(float seconds, Vec2 position) {
    auto* move = new MoveTo();
    move->initWithDuration(seconds);
    move->to_ = position;
    return autoreleased(move);
}

void MoveTo::start(Node* target) {
    IntervalAction::start(target);
    from_ = target->getPosition();
}

void MoveTo::update(float t) {
    // Computed from the fixed start, not the current position, so a move made by other code
    // between steps is overwritten.
    target_->setPosition(from_ + (to_ - from_) * t);
}

ScaleTo* ScaleTo::create(float seconds, float scale) {
    auto* action = new ScaleTo();
    action->initWithDuration(seconds);
    action->to_ = scale;
    return autoreleased(action);
}

void ScaleTo::start(Node* target) {
    IntervalAction::start(target);
    fromX_ = target->getScaleX();
    fromY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    // Each axis runs from its own start to the same end: scales 1 and 3 going to 2 are 1.5 and 2.5
    // halfway.
    target_->setScaleX(fromX_ + (to_ - fromX_) * t);
    target_->setScaleY(fromY_ + (to_ - fromY_) * t);
}

EaseOut* EaseOut::create(IntervalAction* action) {
    auto* ease = new EaseOut();
    if (action) {
        action->retain();
        ease->inner_ = action;
        ease->initWithDuration(action->getDuration());
    } else {
        log("EaseOut: no action to ease");
        // Without an inner action it finishes on its first step, so a sequence holding it still
        // moves on.
        ease->initWithDuration(0);
    }
    return autoreleased(ease);
}

EaseOut::~EaseOut() {
    if (inner_) {
        inner_->release();
    }
}

void EaseOut::start(Node* target) {
    IntervalAction::start(target);
    if (inner_) {
        inner_->start(target);
    }
}

void EaseOut::update(float t) {
    if (inner_) {
        const float left = 1 - t;
        // Fast first, then slowing: half the time gives 1 - 0.125 = 0.875 of the way. The ends
        // stay at 0 and 1, so the inner action still lands on its target.
        inner_->update(1 - left * left * left);
    }
}

void EaseOut::stop() {
    IntervalAction::stop();
    if (inner_) {
        inner_->stop();
    }
}

}  // namespace engine
