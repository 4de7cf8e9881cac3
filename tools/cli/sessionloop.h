#pragma once

#include <functional>

// The measuring commands drive the same measurement session as the window, which tells what happens
// through queued signals: they serve its events here. Every 10 ms `poll` runs (a stop asked by a
// signal or a time limit is passed to the session there) and then `done` is asked; the loop ends as
// soon as it holds.
void ServeUntil(const std::function<bool()>& done, const std::function<void()>& poll = {});
