#pragma once

#include <functional>

class CMeasurementSession;
class CRunStopper;
struct SLinkOptions;

// The measuring commands drive the same measurement session as the window, which tells what happens
// through queued signals: they serve its events here. Every 10 ms `poll` runs (a stop asked by a
// signal or a time limit is passed to the session there) and then `done` is asked; the loop ends as
// soon as it holds.
void ServeUntil(const std::function<bool()>& done, const std::function<void()>& poll = {});

// The ID wait of the ports the session opened, until it ends; a stop (signal) cancels it.
void ServeConnect(CMeasurementSession& session, const CRunStopper& stopper);

// Starts the measurement unless a stop came first, serves it until it ends (a stop, the time limit
// `seconds`, a lost link), stops it and takes every reading the readers handed over before they
// ended; one that arrived during the stop was dropped, as in the program.
void ServeMeasurement(CMeasurementSession& session, CRunStopper& stopper, const SLinkOptions& link,
                      double seconds);
