#pragma once

class CLabLink;
class TfrmMain;
class TfrmProgramOptions;

// The window's bench publishes to the lab's broker of section [Network] (docs/lab.md): every start
// of measurements is an experiment, every measured reading goes out in order from the publisher's
// own thread, and each save is announced with its file's SHA-256. A status-bar panel says whether
// the broker is connected and how many readings wait. Nothing of this exists while no MQTT_URL is
// set. A change in the program settings window takes effect at once, or at the end of a running
// measurement, so an experiment is never split between two connections. The link belongs to the
// window.
CLabLink* PublishToLab(TfrmMain& window, TfrmProgramOptions& programOptions);
