// The web page's view into the running game (engine-private; web build only).
#pragma once

namespace engine {

// Time the game spent on one browser frame (input, update, drawing calls), in milliseconds.
void recordWebFrameWork(double milliseconds);

// Lets the page say which files it is still fetching (Files::setExpectedFileSource).
void installWebFileSource();

}  // namespace engine
