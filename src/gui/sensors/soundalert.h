#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <memory>

class QSoundEffect;
class QTimer;

// The overload warning: while any sensor slot reports a torque above its rated value, the wave
// file is played about 10 ms after the first such reading and then once a second. The slot
// bookkeeping and the timer run even with the sound switched off (SOUND_ON).
//
// The alert drives the main window's Timer_Alert and handles its timeout itself (interval to
// 1000 ms, then Play), so the window need not connect the timer.
class TSoundAlert final : public QObject {
    Q_OBJECT
public:
    static constexpr int kSlots = 20;
    static constexpr int kFirstInterval = 10;    // ms
    static constexpr int kRepeatInterval = 1000; // ms

    enum class PlayResult { Disabled, Played, Beeped };

    explicit TSoundAlert(QTimer* timer, QObject* parent = nullptr);
    ~TSoundAlert() override;
    Q_DISABLE_COPY_MOVE(TSoundAlert)

    void StartAlert(int slot);
    void StopAlert(int slot);
    // All slots out of overload, timer off. May be called from the measurement thread: the work is
    // then handed to the thread the alert lives in.
    void Reset();

    void SetEnabled(bool on);
    bool IsEnabled() const { return m_enabled; }
    void SetWaveFile(const QString& path);
    QString waveFile() const { return m_waveFile; }

    // Plays the wave file without waiting, replacing a sound still playing. A file that is missing
    // or cannot be played gives the system beep; no audio device is not an error.
    PlayResult Play();

    // Timer_Alert's handler.
    void TimerTick();

    int activeCount() const { return m_activeCount; }
    // True while the wave file is still being loaded for playing.
    bool soundLoading() const;
    bool isSlotActive(int slot) const;

private:
    void resetNow();
    QSoundEffect* effect();

    bool m_enabled = true;
    int m_activeCount = 0;
    std::array<bool, kSlots> m_slots{};
    QPointer<QTimer> m_timer;
    QString m_waveFile;
    std::unique_ptr<QSoundEffect> m_effect;
    bool m_playPending = false;
};
