// The question before a command discards an experiment whose readings were never saved.
#include <QAction>
#include <QToolButton>

#include "core/language/language.h"
#include "livefixture.h"
#include "support/control.h"

namespace {

// Checks when the main window asks before it drops readings, and what each answer does to them.
// The fixture makes a short measurement and stops it without a question; a test then sets the
// answer the recorder will give, triggers a command and compares the recorded texts and the number
// of points. Cancel must leave the experiment as it was, Ok lets the command go on. A successful
// save or the switched-off setting removes the question, a failed save does not.
const QString kNotSaved = QStringLiteral("Эксперимент не сохранён. Продолжить?");

} // namespace

class UnsavedTest : public LiveTest {
protected:
    // A measurement with a few readings, stopped without a question.
    void measureAndStop() {
        // A failed ASSERT in this helper ends only the helper; the calling test still runs on.
        startMeasuring();
        ASSERT_TRUE(waitForPoints(0, 2));
        ASSERT_TRUE(window->StopMeasurement(false));
        ASSERT_TRUE(window->HasUnsavedReadings());
        // Forgets whatever was recorded so far, so that texts() holds just the questions of the
        // command under test.
        messages.messages.clear();
    }

    std::vector<QString> texts() const {
        std::vector<QString> all;
        for (const SMessageRequest& request : messages.messages)
            all.push_back(request.text);
        return all;
    }
};

TEST_F(UnsavedTest, NewAsksAndCancelKeepsTheExperiment) {
    measureAndStop();
    const int kept = points(0);
    // The answer has to be in place before the trigger, because the question is asked and answered
    // inside that call.
    messages.answer = QMessageBox::Cancel;
    Control<QAction>(*window, "menu_NewFile")->trigger();
    EXPECT_EQ(texts(), std::vector<QString>{kNotSaved});
    EXPECT_EQ(messages.messages[0].caption, QStringLiteral("Предупреждение"));
    EXPECT_EQ(points(0), kept);
    // The kept experiment can still be saved after Cancel.
    EXPECT_TRUE(Control<QAction>(*window, "menu_SaveFile")->isEnabled());

    messages.answer = QMessageBox::Ok;
    Control<QAction>(*window, "menu_NewFile")->trigger();
    EXPECT_EQ(points(0), 0);
    EXPECT_FALSE(window->HasUnsavedReadings());
    // Nothing left to lose: the next command asks nothing.
    messages.messages.clear();
    Control<QAction>(*window, "menu_NewFile")->trigger();
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(UnsavedTest, AStartAfterAStoppedExperimentAsksAndCancelDoesNotStart) {
    measureAndStop();
    const int kept = points(0);
    messages.answer = QMessageBox::Cancel;
    Control<QAction>(*window, "menu_Start")->trigger();
    EXPECT_EQ(texts(), std::vector<QString>{kNotSaved});
    // Cancel must stop the command before it touches anything: no measurement runs and the old
    // points are still there.
    EXPECT_FALSE(window->Measuring);
    EXPECT_EQ(points(0), kept);

    messages.answer = QMessageBox::Ok;
    Control<QAction>(*window, "menu_Start")->trigger();
    EXPECT_TRUE(window->Measuring) << messageTexts();
}

TEST_F(UnsavedTest, NewWhileMeasuringAsksToStopThenAboutTheReadings) {
    startMeasuring();
    ASSERT_TRUE(waitForPoints(0, 2));
    messages.answer = QMessageBox::Ok;
    Control<QAction>(*window, "menu_NewFile")->trigger();
    // Two separate questions in this order, both answered by the one Ok set above: first the
    // running measurement, then its readings.
    EXPECT_EQ(texts(), (std::vector<QString>{QStringLiteral("Остановить измерения?"), kNotSaved}));
    EXPECT_EQ(points(0), 0);
}

TEST_F(UnsavedTest, ViewingTheRawRecordingAsksFirst) {
    measureAndStop();
    const int kept = points(0);
    messages.answer = QMessageBox::Cancel;
    // click() does nothing on a disabled button, so it is enabled by hand to reach the question.
    Control<QToolButton>(*window, "btn_ViewData")->setEnabled(true);
    Control<QToolButton>(*window, "btn_ViewData")->click();
    EXPECT_EQ(texts(), std::vector<QString>{kNotSaved});
    EXPECT_EQ(points(0), kept);
    // The title would name the recording if it had been opened in spite of Cancel.
    EXPECT_FALSE(window->windowTitle().contains(QStringLiteral("temp.tzu")));
}

TEST_F(UnsavedTest, ASavedExperimentIsDiscardedWithoutAQuestion) {
    measureAndStop();
    ASSERT_TRUE(window->SaveDataFile(home.file(QStringLiteral("kept.tzu"))));
    EXPECT_FALSE(window->HasUnsavedReadings());
    Control<QAction>(*window, "menu_NewFile")->trigger();
    EXPECT_TRUE(messages.messages.empty()) << messageTexts();
    EXPECT_EQ(points(0), 0);
}

TEST_F(UnsavedTest, AFailedSaveLeavesTheReadingsUnsaved) {
    measureAndStop();
    // The folders in this path do not exist, so the file cannot be created.
    EXPECT_FALSE(window->SaveDataFile(home.file(QStringLiteral("missing/folder/x.tzu"))));
    EXPECT_TRUE(window->HasUnsavedReadings());
}

TEST_F(UnsavedTest, TheSettingTurnsTheQuestionOff) {
    WriteAskUnsaved(false);
    measureAndStop();
    // True means the command may go on, here without a question.
    EXPECT_TRUE(window->ConfirmDiscardUnsaved());
    Control<QAction>(*window, "menu_NewFile")->trigger();
    EXPECT_TRUE(messages.messages.empty()) << messageTexts();
    EXPECT_EQ(points(0), 0);
}

TEST_F(UnsavedTest, TheQuestionSpeaksTheInterfaceLanguage) {
    home.copyShipped(QStringLiteral("eng.lng"));
    measureAndStop();
    ApplyLanguage(0);
    messages.answer = QMessageBox::Cancel;
    EXPECT_FALSE(window->ConfirmDiscardUnsaved());
    // The active language outlives the window, so it is put back. The question's text is already
    // recorded and does not change with it.
    ResetActiveLanguage();
    EXPECT_EQ(texts(), std::vector<QString>{QStringLiteral("The experiment is not saved. Continue?")});
}
