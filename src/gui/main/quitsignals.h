#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGINT and SIGTERM (Ctrl+C, logout, system shutdown) into a Qt signal on the user-interface
// thread, so the program can end as "Выход" does and still save what it saves on exit.
class CQuitSignals final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CQuitSignals)

public:
    explicit CQuitSignals(QObject* parent = nullptr);
    ~CQuitSignals() override;

signals:
    void quitRequested(int signalNumber);

private:
    void readSignal();

    QSocketNotifier* m_notifier = nullptr;
};
