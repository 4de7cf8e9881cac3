// The whole interface in the chosen language: every window of the program, switched to English in
// the language dialog, shows no Russian text but data; switched back, it is Russian again.
#include <map>
#include <optional>
#include <set>

#include <QApplication>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/language/language.h"
#include "core/settings/settings.h"
#include "gui/admin/aboutwindow.h"
#include "gui/admin/calibrationwindow.h"
#include "gui/admin/changeuser.h"
#include "gui/admin/comporterrwindow.h"
#include "gui/admin/debugwindow.h"
#include "gui/admin/diagnosticwindow.h"
#include "gui/admin/fileinfowindow.h"
#include "gui/admin/staterrorswindow.h"
#include "gui/main/interfacetexts.h"
#include "gui/main/mainwindow.h"
#include "gui/main/messagerecorder.h"
#include "gui/main/appwindows.h"
#include "gui/main/startup.h"
#include "gui/sensors/aboutsensorwindow.h"
#include "gui/sensors/calibrzerowindow.h"
#include "gui/sensors/sensorparamswindow.h"
#include "gui/settings/colorshemewindow.h"
#include "gui/settings/optionswindow.h"
#include "gui/settings/programoptionswindow.h"
#include "gui/settings/savethemewindow.h"
#include "gui/settings/selectfewportswindow.h"
#include "gui/settings/setlanguagewindow.h"
#include "support/temphome.h"
#include "support/control.h"

namespace {

// Texts that stay Russian in every language, because they are data, not interface. The place is
// "window/widget:kind" as CollectInterfaceTexts names it.
bool IsDataText(const QString& place) {
    static const QString places[] = {
        // The units a sensor file stores as its unit text, offered as they are written.
        QStringLiteral("frmSensorParams/CBRazmernost:item0"),
        QStringLiteral("frmSensorParams/CBRazmernost:item1"),
        QStringLiteral("frmSensorParams/CBRazmernost:item2"),
        // The name rus.lng gives its language.
        QStringLiteral("frmSetLanguage/LB_Languages:item1"),
    };
    // A window owned by another one is also met below its owner.
    for (const QString& data : places)
        if (place == data || place.endsWith(QLatin1Char('/') + data))
            return true;
    return false;
}

std::vector<QWidget*> ProgramWindows(const SAppWindows& w) {
    return {w.frmMain,           w.frmOptions,    w.frmComPortErr, w.frmSensorParams,   w.frmCalibrZero,
            w.frmProgramOptions, w.frmColorSheme, w.frmSaveTheme,  w.frmSelectFewPorts, w.frmStatErrors,
            w.frmAboutSensor,    w.frmFileInfo,   w.frmChangeUser, w.frmDebug,          w.frmDiagnostic,
            w.frmSetLanguage,    w.frmAbout};
}

InterfaceTexts AllTexts(const SAppWindows& windows) {
    InterfaceTexts all;
    for (QWidget* window : ProgramWindows(windows)) {
        EXPECT_NE(window, nullptr);
        const InterfaceTexts texts = CollectInterfaceTexts(window);
        all.insert(all.end(), texts.begin(), texts.end());
    }
    return all;
}

class InterfaceLanguageTest : public CTempHomeTest {
protected:
    void SetUp() override {
        for (const char* shipped : {"rus.lng", "eng.lng"})
            home.copyShipped(QString::fromLatin1(shipped));
        home.write(QStringLiteral("Settings.INI"), "[Common]\r\nlang_ID=1\r\n");
        startup.emplace(QStringList{QStringLiteral("momentrix")});
        startup->showMainWindow();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        startup.reset();
        ResetActiveLanguage();
    }

    // Picks the entry of the file in the language dialog, as the user does from the menu.
    void choose(const QString& file) {
        TfrmSetLanguage* dialog = startup->windows().frmSetLanguage;
        QTimer::singleShot(0, [dialog, file] {
            auto* list = dialog->findChild<QListWidget*>(QStringLiteral("LB_Languages"));
            for (int row = 0; row < list->count(); ++row)
                if (list->item(row)->toolTip() == file)
                    list->setCurrentRow(row);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btn_Apply")), Qt::LeftButton);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btn_Close")), Qt::LeftButton);
        });
        Control<QAction>(startup->mainWindow(), "menu_SelectLanguage")->trigger();
        // Qt's own dialogs take their translation from the posted language-change events.
        QCoreApplication::processEvents();
    }

    MessageRecorder messages;
    std::optional<CStartup> startup;
};

} // namespace

TEST_F(InterfaceLanguageTest, InEnglishNoWindowShowsRussianButData) {
    const InterfaceTexts russian = AllTexts(startup->windows());
    choose(QStringLiteral("eng.lng"));
    EXPECT_EQ(ReadLangId(), 0);

    QStringList left;
    for (const auto& [place, text] : AllTexts(startup->windows()))
        if (HasCyrillic(text) && !IsDataText(place))
            left << place + QStringLiteral(" = ") + text;
    // The calibration window, created anew at each opening, takes the language in force.
    {
        TFCalibration calibration(startup->mainWindow().liveReadings(), [] { return nullptr; });
        for (const auto& [place, text] : CollectInterfaceTexts(&calibration))
            if (HasCyrillic(text))
                left << place + QStringLiteral(" = ") + text;
    }
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char('\n')).toStdString();
    // The walk saw the Russian interface before: it looks where the texts are.
    EXPECT_GT(
        std::count_if(russian.begin(), russian.end(), [](const auto& t) { return HasCyrillic(t.second); }),
        300);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(InterfaceLanguageTest, BackInRussianEveryTextIsAsAtTheStart) {
    const InterfaceTexts before = AllTexts(startup->windows());
    choose(QStringLiteral("eng.lng"));
    choose(QStringLiteral("rus.lng"));
    EXPECT_EQ(ReadLangId(), 1);
    const InterfaceTexts after = AllTexts(startup->windows());
    // A key missing from rus.lng would leave the English text behind.
    // The language list is filled when the dialog opens: it is no text of the start.
    const auto comparable = [](const InterfaceTexts& texts) {
        std::map<QString, QString> map;
        for (const auto& [place, text] : texts)
            if (!place.contains(QStringLiteral("frmSetLanguage/LB_")))
                map[place] = text;
        return map;
    };
    const std::map<QString, QString> start = comparable(before);
    const std::map<QString, QString> end = comparable(after);
    QStringList changed;
    for (const auto& [place, text] : end)
        if (!start.contains(place) || start.at(place) != text)
            changed << place + QStringLiteral(": ") +
                           (start.contains(place) ? start.at(place) : QStringLiteral("(none)")) +
                           QStringLiteral(" -> ") + text;
    for (const auto& [place, text] : start)
        if (!end.contains(place))
            changed << place + QStringLiteral(": ") + text + QStringLiteral(" -> (none)");
    EXPECT_TRUE(changed.isEmpty()) << changed.join(QLatin1Char('\n')).toStdString();
}
