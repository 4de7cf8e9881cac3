#include "gui/sensors/soundalert.h"

#include "core/platform/programdir.h"

#include <QApplication>
#include <QFileInfo>
#include <QSoundEffect>
#include <QThread>
#include <QTimer>
#include <QUrl>

TSoundAlert::TSoundAlert(QTimer* timer, QObject* parent) : QObject(parent), m_timer(timer) {
    SetEnabled(true);
    Reset();
    m_waveFile = ProgramDataFile(QStringLiteral("alarm.WAV"));
    if (m_timer)
        connect(m_timer, &QTimer::timeout, this, &TSoundAlert::TimerTick);
}

TSoundAlert::~TSoundAlert() = default;

bool TSoundAlert::isSlotActive(int slot) const {
    return slot >= 0 && slot < kSlots && m_slots[static_cast<std::size_t>(slot)];
}

bool TSoundAlert::soundLoading() const {
    return m_effect && m_effect->status() == QSoundEffect::Loading;
}

void TSoundAlert::StartAlert(int slot) {
    if (m_activeCount == 0 && m_timer) {
        m_timer->setInterval(kFirstInterval);
        m_timer->start();
    }
    if (slot < 0 || slot >= kSlots)
        return;
    bool& flag = m_slots[static_cast<std::size_t>(slot)];
    if (flag)
        return;
    ++m_activeCount;
    flag = true;
}

void TSoundAlert::StopAlert(int slot) {
    if (slot >= 0 && slot < kSlots) {
        bool& flag = m_slots[static_cast<std::size_t>(slot)];
        if (flag) {
            --m_activeCount;
            flag = false;
        }
    }
    if (m_activeCount == 0 && m_timer)
        m_timer->stop();
}

void TSoundAlert::Reset() {
    // A timer can only be stopped from its own thread; the measurement thread's Reset at its end is
    // queued to the user-interface thread, and dropped if the alert is gone by then.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, &TSoundAlert::resetNow, Qt::QueuedConnection);
        return;
    }
    resetNow();
}

void TSoundAlert::resetNow() {
    m_slots.fill(false);
    m_activeCount = 0;
    if (m_timer)
        m_timer->stop();
}

void TSoundAlert::SetEnabled(bool on) {
    m_enabled = on;
    if (m_timer)
        m_timer->setInterval(kFirstInterval);
}

void TSoundAlert::SetWaveFile(const QString& path) {
    m_waveFile = path;
    if (m_effect)
        m_effect->setSource(QUrl::fromLocalFile(m_waveFile));
}

QSoundEffect* TSoundAlert::effect() {
    // Created on first use so an alert that never sounds never opens the audio system.
    if (!m_effect) {
        m_effect = std::make_unique<QSoundEffect>();
        // A file that turns out unplayable while loading still gets its warning sound.
        connect(m_effect.get(), &QSoundEffect::statusChanged, this, [this] {
            if (m_effect->status() == QSoundEffect::Error && m_playPending)
                QApplication::beep();
            if (m_effect->status() != QSoundEffect::Loading)
                m_playPending = false;
        });
        m_effect->setSource(QUrl::fromLocalFile(m_waveFile));
    }
    return m_effect.get();
}

TSoundAlert::PlayResult TSoundAlert::Play() {
    if (!m_enabled)
        return PlayResult::Disabled;
    if (m_waveFile.isEmpty() || !QFileInfo(m_waveFile).isFile()) {
        QApplication::beep();
        return PlayResult::Beeped;
    }
    QSoundEffect* sound = effect();
    if (sound->status() == QSoundEffect::Error) {
        QApplication::beep();
        return PlayResult::Beeped;
    }
    m_playPending = sound->status() == QSoundEffect::Loading || sound->status() == QSoundEffect::Null;
    sound->stop();
    sound->play(); // while still loading, it starts once loaded
    return PlayResult::Played;
}

void TSoundAlert::TimerTick() {
    if (m_timer)
        m_timer->setInterval(kRepeatInterval);
    Play();
}
