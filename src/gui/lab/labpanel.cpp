/*
 * Turns the publisher's state, or a settings problem, into one status-bar label. The panel starts
 * hidden, and each show method sets text, tool tip and visibility together, so any of them can
 * follow any other.
 */
#include "gui/lab/labpanel.h"

#include "core/language/language.h"

CLabPanel::CLabPanel(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("LB_LabStatus"));
    setVisible(false);
}

void CLabPanel::showState(const SLabState& state) {
    QString text =
        state.connected
            ? LookupMessage(QStringLiteral("msg_LabConnected"), QStringLiteral("Брокер: подключён"))
            : LookupMessage(QStringLiteral("msg_LabNotConnected"), QStringLiteral("Брокер: нет связи"));
    // The waiting count is left out only when connected with nothing waiting: a lost connection
    // with 0 waiting still reads "Брокер: нет связи, 0 ждут отправки".
    if (state.waiting > 0 || !state.connected)
        text += QStringLiteral(", %1 %2")
                    .arg(state.waiting)
                    .arg(LookupMessage(QStringLiteral("msg_LabWaiting"), QStringLiteral("ждут отправки")));
    if (state.lost > 0)
        text += QStringLiteral(", %1 %2")
                    .arg(state.lost)
                    .arg(LookupMessage(QStringLiteral("msg_LabLost"), QStringLiteral("потеряно")));
    setText(text);
    // The empty style sheet removes the red left by an earlier lost link or settings problem.
    setStyleSheet(state.connected ? QString() : QStringLiteral("color: red"));
    setToolTip(state.error);
    setVisible(true);
}

void CLabPanel::showOff() {
    setText(QString());
    setToolTip(QString());
    setVisible(false);
}

void CLabPanel::showProblem(const QString& problem) {
    setText(LookupMessage(QStringLiteral("msg_LabSettings"), QStringLiteral("Настройки брокера")) +
            QStringLiteral(": ") + problem);
    setStyleSheet(QStringLiteral("color: red"));
    setToolTip(problem);
    setVisible(true);
}
