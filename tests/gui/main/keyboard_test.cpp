// The main window's shortcuts against its edits, and the indicator panel's designed places.
#include <memory>

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QSpinBox>
#include <QTest>

#include "core/session/measurementsession.h"
#include "gui/main/mainwindow.h"
#include "gui/main/messagerecorder.h"
#include "gui/sensors/controlindic.h"
#include "support/temphome.h"
#include "support/control.h"

namespace {

class KeyboardTest : public CTempHomeTest {
protected:
    void SetUp() override {
        window = std::make_unique<TfrmMain>();
        window->show();
        window->activateWindow();
        // Keyboard focus exists only in the active window, so without this wait the hasFocus()
        // checks and key clicks below would depend on timing.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override {
        // The first test leaves the measuring state on. It is cleared while the window still
        // exists, because the session is reached through it.
        window->session().setMeasuringState(false);
        window.reset();
    }

    // Declared before the window, so it is destroyed after it and can still record a message
    // raised while the window closes.
    MessageRecorder messages{QMessageBox::Cancel};
    std::unique_ptr<TfrmMain> window;
};

} // namespace

TEST_F(KeyboardTest, CtrlZInTheRecordTimeBoxIsTheStopCommand) {
    // As a running measurement leaves the controls; the stop's question shows the command came.
    window->session().setMeasuringState(true);
    window->SetMeasuringControls(true);
    Control<QSpinBox>(*window, "CSpinEditTime")->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Control<QSpinBox>(*window, "CSpinEditTime")->hasFocus(); }));
    Control<QSpinBox>(*window, "CSpinEditTime")->setValue(7);
    // A line edit would normally claim Ctrl+Z as its own undo. The single recorded question shows
    // that the key reached the stop command, and the unchanged 7 that the edit did not act on it.
    QTest::keyClick(Control<QSpinBox>(*window, "CSpinEditTime"), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("Остановить измерения?"));
    EXPECT_EQ(Control<QSpinBox>(*window, "CSpinEditTime")->value(), 7);
}

TEST_F(KeyboardTest, OtherKeysStillReachTheRecordTimeBox) {
    window->SetMeasuringControls(true);
    Control<QSpinBox>(*window, "CSpinEditTime")->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Control<QSpinBox>(*window, "CSpinEditTime")->hasFocus(); }));
    Control<QSpinBox>(*window, "CSpinEditTime")->setValue(5);
    // The counterpart of the Ctrl+Z case: with the same controls state, Up still steps the box
    // from 5 to 6 and raises no message.
    QTest::keyClick(Control<QSpinBox>(*window, "CSpinEditTime"), Qt::Key_Up);
    EXPECT_EQ(Control<QSpinBox>(*window, "CSpinEditTime")->value(), 6);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(KeyboardTest, TheTemperatureIndicatorHasFivePlacesWithUnlitDigits) {
    // The Tag property carries the number of places, and the shadow text below has as many unlit
    // digits.
    EXPECT_EQ(Control<QLabel>(*window, "LabelTemp1")->property("Tag").toInt(), 5);
    window->SlotIndicators[0]->ShowShadows(true);
    ASSERT_NE(window->SlotIndicators[0]->shadow(IndicValue::Temperature), nullptr);
    EXPECT_EQ(window->SlotIndicators[0]->shadow(IndicValue::Temperature)->text(), QStringLiteral("00000"));
    window->SlotIndicators[0]->SetTemperature(25.04f);
    // 25.04 is shown with one decimal and a decimal comma. That fills fewer than five places, yet
    // the shadow keeps its five characters.
    EXPECT_EQ(Control<QLabel>(*window, "LabelTemp1")->text(), QStringLiteral("25,0"));
    EXPECT_EQ(window->SlotIndicators[0]->shadow(IndicValue::Temperature)->text().size(), 5);
}
