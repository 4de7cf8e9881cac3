// "Момент от частоты вращения...": the motor curve of the experiment on screen, in a window of its
// own made on first use.
#include "gui/main/mainwindow.h"

#include "gui/chart/motorcurvewindow.h"

void TfrmMain::menu_MotorCurveClick() {
    if (!m_motorCurve)
        m_motorCurve = new CMotorCurveWindow(Chart1, this);
    m_motorCurve->show();
    m_motorCurve->raise();
    m_motorCurve->activateWindow();
}
