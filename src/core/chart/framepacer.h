#pragma once

#include <functional>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Runs a piece of work at most once per display frame however often it is asked for: requests
// that arrive before the next frame join the one already pending. Mouse moves and wheel steps
// come faster than a screen can show them; each of them asks, the frame does the work once.
class CFramePacer final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CFramePacer)

public:
    static constexpr int kFrameMs = 16; // a 60 Hz display

    explicit CFramePacer(std::function<void()> work, QObject* parent = nullptr);

    // The work runs at the next frame: at once (on the next event-loop pass) when the last run was
    // a frame ago or more, else when that frame has passed.
    void request();

    bool pending() const { return m_timer.isActive(); }
    // How many times the work ran.
    int runs() const { return m_runs; }

private:
    void run();

    std::function<void()> m_work;
    QTimer m_timer;
    QElapsedTimer m_sinceRun;
    int m_runs = 0;
};
