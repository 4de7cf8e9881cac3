#pragma once

#include "core/lab/labpublisher.h"

#include <QLabel>

// The status-bar panel of the lab's broker: "Брокер: подключён" or "Брокер: нет связи" (red, with
// the reason as its tool tip), and how many readings wait to go out and how many could not be kept.
class CLabPanel final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CLabPanel)

public:
    explicit CLabPanel(QWidget* parent = nullptr);

    void showState(const SLabState& state);
    // Hidden: no broker is set.
    void showOff();
    // A setting that cannot be used (a bad address, a password file others may read).
    void showProblem(const QString& problem);
};
