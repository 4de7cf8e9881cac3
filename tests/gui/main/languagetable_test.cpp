// The interface text table over the whole program: which rule each row follows, with and without
// a language file.
#include <optional>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QDockWidget>
#include <QComboBox>
#include <QListWidget>

#include "core/language/language.h"
#include "core/platform/cp1251.h"
#include "core/role/userrole.h"
#include "gui/admin/aboutwindow.h"
#include "gui/admin/changeuser.h"
#include "core/session/measurementsession.h"
#include "gui/main/mainwindow.h"
#include "gui/main/messagerecorder.h"
#include "gui/main/appwindows.h"
#include "gui/main/startup.h"
#include "gui/sensors/calibrzerowindow.h"
#include "gui/settings/colorshemewindow.h"
#include "gui/settings/optionswindow.h"
#include "gui/settings/selectfewportswindow.h"
#include "gui/settings/setlanguagewindow.h"
#include "qcustomplot.h"
#include "support/temphome.h"
#include "support/control.h"

namespace {

class LanguageTableTest : public CTempHomeTest {
protected:
    void TearDown() override {
        // The program's windows go first, then the active language, which is shared by the whole
        // process and would otherwise carry over into the next test.
        startup.reset();
        ResetActiveLanguage();
    }

    // Language files are stored in code page 1251, so Russian text must be converted before it is
    // written.
    void writeLanguage(const QString& name, const QString& text) { home.write(name, ToCp1251(text)); }

    // Language files and Settings.INI have to be written before this call, since the windows take
    // their first texts during startup.
    void start() {
        startup.emplace(QStringList{QStringLiteral("momentrix")});
        QCoreApplication::processEvents();
    }

    TfrmMain& main() const { return startup->mainWindow(); }

    template <class T>
    static T* child(QWidget* window, const char* name) {
        // A null window is reported like a missing widget: the expectation fails with the widget's
        // name and the result is null.
        T* found = window ? window->findChild<T*>(QString::fromLatin1(name)) : nullptr;
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    MessageRecorder messages;
    std::optional<CStartup> startup;
};

} // namespace

// The home holds no language file here, so the texts come either from the table's defaults or from
// the window design, depending on the rule of the row.
TEST_F(LanguageTableTest, WithoutAnyLanguageFileDefaultRowsShowTheirTextsAndKeepRowsTheDesign) {
    start();
    // Group 2: the defaults, not the design texts.
    const std::pair<QAction*, const char*> items[] = {
        {Control<QAction>(main(), "menu_OpenFile"), "Открыть"},
        {Control<QAction>(main(), "menu_SelectPort"), "Настройка портов"},
        {Control<QAction>(main(), "menu_SensorParams"), "Параметры датчика"},
        {Control<QAction>(main(), "menu_SelectLanguage"), "Выбор языка"},
    };
    for (const auto& [item, text] : items)
        EXPECT_EQ(item->text(), QString::fromUtf8(text));
    EXPECT_EQ(Control<QMenu>(main(), "menu_MenuHelp")->title(), QStringLiteral("&?"));
    // Group 3 with its suffixes.
    EXPECT_EQ(Control<QLabel>(main(), "Title_Moment")->text(), QStringLiteral("Крутящий момент,"));
    // The comma is a suffix added by the table, not part of the text; the temperature and type
    // rows below end differently.
    EXPECT_EQ(Control<QLabel>(main(), "Title_Temp")->text(), QStringLiteral("Частота вращения,"));
    EXPECT_EQ(Control<QLabel>(main(), "Title_Power")->text(), QStringLiteral("Мощность,"));
    EXPECT_EQ(Control<QLabel>(main(), "title_Temperature")->text(), QStringLiteral("Температура, °C"));
    EXPECT_EQ(Control<QLabel>(main(), "title_SensorType")->text(), QStringLiteral("Тип:"));
    EXPECT_EQ(main().chart()->xAxis->label(), QStringLiteral("Время эксперимента, сек"));
    // Group 9 is all keep rule: the options dialog keeps its design captions.
    QWidget* options = startup->windows().frmOptions;
    EXPECT_EQ(options->windowTitle(), QStringLiteral("Параметры"));
    EXPECT_EQ(child<QPushButton>(options, "btn_Apply")->text(), QStringLiteral("&Применить"));
    EXPECT_EQ(child<QLabel>(options, "title_DataAveragingOptions")->text(),
              QStringLiteral("Период усреднения для момента, сек:"));
    EXPECT_EQ(child<QCheckBox>(options, "SoundAlert")->text(),
              QStringLiteral("Звуковой сигнал при превышении величины момента"));
    // Group 14 too.
    QWidget* colours = startup->windows().frmColorSheme;
    EXPECT_EQ(colours->windowTitle(), QStringLiteral("Настройка цветов"));
    EXPECT_EQ(child<QListWidget>(colours, "LB_Graphik")->item(4)->text(), QStringLiteral("Фон внешний"));
    EXPECT_EQ(child<QLabel>(startup->windows().frmSetLanguage, "title_ChangeLanguage")->text(),
              QStringLiteral("Изменить язык:"));
}

// The keys are present but empty, which is not the same as absent. A default row accepts the empty
// text, a keep row treats it as no text and leaves the design caption. No Settings.INI is written,
// and eng.lng is the file in force.
TEST_F(LanguageTableTest, AnEmptyTextIsAssignedByTheDefaultRuleAndIgnoredByTheKeepRule) {
    writeLanguage(QStringLiteral("eng.lng"),
                  QStringLiteral("[Titles]\r\ntt_Moment=\r\ntt_Apply=\r\ntt_PortSettings=\r\n"));
    start();
    // The suffix is still added to the empty text, which leaves a lone comma. The radio button
    // takes the same key without a suffix and becomes empty.
    EXPECT_EQ(Control<QLabel>(main(), "Title_Moment")->text(), QStringLiteral(","));
    EXPECT_EQ(Control<QRadioButton>(main(), "RB_VisibleMoment")->text(), QString());
    EXPECT_EQ(child<QPushButton>(startup->windows().frmOptions, "btn_Apply")->text(),
              QStringLiteral("&Применить"));
    EXPECT_EQ(startup->windows().frmSelectFewPorts->windowTitle(), QStringLiteral("Настройка порта"));
}

// Runs the program twice, once with the keys set and once without them. A text from the file gets
// its suffix, "Обнулить" becoming "Обнулить >>", while a kept design caption already holds its own
// ending and must not get a second one.
TEST_F(LanguageTableTest, SuffixesGoWithTheTextOnlyWhenItIsAssigned) {
    struct Case {
        const char* name;
        const char* titles;
        QString setZero;
        QString userName;
        QString schemeTitle;
    };
    const Case cases[] = {
        {"set", "[Titles]\r\ntt_Set0=Обнулить\r\ntt_UserName=Кто\r\n[Colors]\r\nct_SchemeTitle=Тема\r\n",
         QStringLiteral("Обнулить >>"), QStringLiteral("Кто :"), QStringLiteral("Тема : ")},
        {"absent", "[Titles]\r\n", QStringLiteral("&Установить 0 >>"), QStringLiteral("Пользователь :"),
         QStringLiteral("Название темы:")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeLanguage(QStringLiteral("eng.lng"), QString::fromUtf8(c.titles));
        start();
        EXPECT_EQ(child<QPushButton>(startup->windows().frmCalibrZero, "Btn_SetZero")->text(), c.setZero);
        EXPECT_EQ(child<QLabel>(startup->windows().frmChangeUser, "title_UserName")->text(), c.userName);
        EXPECT_EQ(child<QLabel>(startup->windows().frmColorSheme, "title_SchemeTitle")->text(),
                  c.schemeTitle);
        // The program must be gone before the next round rewrites eng.lng and starts again;
        // resetting the language keeps the first round's texts out of the second.
        startup.reset();
        ResetActiveLanguage();
    }
}

// rus.lng is language 1 and eng.lng language 0. Only ht_ZoomIn is in both, so it alone should
// change on the way there and back.
TEST_F(LanguageTableTest, ALanguageWithoutTheToolBarHintsKeepsTheToolTipsShown) {
    writeLanguage(QStringLiteral("rus.lng"),
                  QStringLiteral("[Hints]\r\nht_NewFile=Новый файл\r\nht_ControlPanelTitle=Панель\r\n"
                                 "ht_ZoomIn=Крупнее\r\n"));
    writeLanguage(QStringLiteral("eng.lng"), QStringLiteral("[Hints]\r\nht_ZoomIn=Zoom in\r\n"));
    home.write(QStringLiteral("Settings.INI"), "[Common]\r\nlang_ID=1\r\n");
    // Read right after the start, before any language change, to have the window's own tool tip
    // for comparison at the end.
    const QString openHint = [this] {
        start();
        return Control<QToolButton>(main(), "btn_Open")->toolTip();
    }();
    ASSERT_FALSE(openHint.isEmpty()); // the window's own tool tip: rus.lng has no ht_OpenFile
    EXPECT_EQ(Control<QToolButton>(main(), "btn_New")->toolTip(), QStringLiteral("Новый файл"));
    EXPECT_EQ(Control<QDockWidget>(main(), "tb_ControlPanel")->toolTip(), QStringLiteral("Панель"));
    // eng.lng lacks the tool-bar hints: the last texts given stay, also after coming back.
    ApplyLanguage(0);
    EXPECT_EQ(Control<QToolButton>(main(), "btn_New")->toolTip(), QStringLiteral("Новый файл"));
    EXPECT_EQ(Control<QDockWidget>(main(), "tb_ControlPanel")->toolTip(), QStringLiteral("Панель"));
    // One hint feeds both the tool tip and the caption of the dock, so both must survive the
    // change.
    EXPECT_EQ(Control<QDockWidget>(main(), "tb_ControlPanel")->windowTitle(), QStringLiteral("Панель"));
    EXPECT_EQ(Control<QToolButton>(main(), "btn_ZoomIn")->toolTip(), QStringLiteral("Zoom in"));
    ApplyLanguage(1);
    EXPECT_EQ(Control<QToolButton>(main(), "btn_New")->toolTip(), QStringLiteral("Новый файл"));
    // No file ever gave this hint, so the design tool tip must still be there after both changes.
    EXPECT_EQ(Control<QToolButton>(main(), "btn_Open")->toolTip(), openHint);
    EXPECT_EQ(Control<QDockWidget>(main(), "tb_ControlPanel")->toolTip(), QStringLiteral("Панель"));
    EXPECT_EQ(Control<QToolButton>(main(), "btn_ZoomIn")->toolTip(), QStringLiteral("Крупнее"));
}

// Covers texts that are composed or chosen at run time, where assigning a caption once is not
// enough: they have to be built again when the language changes.
TEST_F(LanguageTableTest, ALanguageChangeRenewsFilterListsAxisTitlesAndRoleNames) {
    writeLanguage(
        QStringLiteral("eng.lng"),
        QStringLiteral("[Messages]\r\nmsg_Hertz=Hz\r\nmsg_No=None\r\nmsg_Newton=N\r\nmsg_Watt=W\r\n"
                       "msg_Speed=rpm\r\nmsg_SpeedTitle=Rotation speed, rpm\r\n"
                       "[Titles]\r\ntt_Time=Time, s\r\ntt_Operator=Operator\r\ntt_ProgramTitle=Torque\r\n"));
    home.write(QStringLiteral("Settings.INI"), "[Common]\r\nlang_ID=1\r\n");
    start();
    EXPECT_EQ(Control<QComboBox>(main(), "LB_Filter")->itemText(0), QStringLiteral("100 Гц"));
    // Selects the speed curve, so that the vertical axis shows the speed title before the change
    // and has to be renewed in the new language.
    Control<QRadioButton>(main(), "RB_VisibleFreq")->click();
    EXPECT_EQ(main().chart()->yAxis->label(), QStringLiteral("Частота вращения, об/мин"));

    ApplyLanguage(0);
    EXPECT_EQ(Control<QComboBox>(main(), "LB_Filter")->itemText(0), QStringLiteral("100 Hz"));
    // The same msg_Hertz also reaches the filter list of the options dialog, not only that of the
    // main window.
    EXPECT_EQ(child<QComboBox>(startup->windows().frmOptions, "ComboBoxTypeFilter")->itemText(1),
              QStringLiteral("1000 Hz"));
    EXPECT_EQ(main().chart()->yAxis->label(), QStringLiteral("Rotation speed, rpm"));
    EXPECT_EQ(main().chart()->xAxis->label(), QStringLiteral("Time, s"));
    EXPECT_EQ(Control<QLabel>(main(), "LabelMomentAmount")->text(), QStringLiteral("N"));
    EXPECT_EQ(Control<QLabel>(main(), "title_SpeedUnit")->text(), QStringLiteral("rpm"));
    // The role name is renewed from tt_Operator, but eng.lng has no text for the words before it,
    // so they stay Russian.
    EXPECT_EQ(main().StatusText(0), QStringLiteral("Пользователь : Operator"));
    // Only the beginning is compared, because the version number follows it.
    EXPECT_TRUE(main().windowTitle().startsWith(QStringLiteral("Torque v.")));
}

// A language change writes the table's torque texts to labels that a sensor may have taken over.
// The sensor in slot 0 must win afterwards, and an empty slot must bring the table's texts back.
TEST_F(LanguageTableTest, AfterALanguageChangeTheIndicatorKeepsTheSensorOfSlotZero) {
    writeLanguage(
        QStringLiteral("eng.lng"),
        QStringLiteral("[Titles]\r\ntt_Moment=Torque\r\n[Messages]\r\nmsg_Newton=N\r\nmsg_Kilo=k\r\n"
                       "msg_ForceQuantity=Force\r\n"));
    start();
    SSensorInfo force{};
    force.SensorID = 1695;
    force.NonRotating = 1;
    force.setTitle(QStringLiteral("Датчик силы"));
    force.setQuantityName(QStringLiteral("Сила"));
    force.setUnitText(QStringLiteral("кН"));
    // The slot is what the language change consults later; AdaptToSensor only sets the indicator
    // for now. Without the assignment, the next ApplyLanguage would bring back the torque texts.
    main().session().assignSlotSensor(0, force);
    main().AdaptToSensor(force);
    ApplyLanguage(0);
    // The factory table's words of a force sensor, in the language of the interface.
    EXPECT_EQ(Control<QLabel>(main(), "Title_Moment")->text(), QStringLiteral("Force"));
    EXPECT_EQ(Control<QRadioButton>(main(), "RB_VisibleMoment")->text(), QStringLiteral("Force"));
    // Put together from msg_Kilo and msg_Newton, "k" and "N", in place of the Russian unit text
    // stored in the sensor.
    EXPECT_EQ(Control<QLabel>(main(), "LabelMomentAmount")->text(), QStringLiteral("kN"));
    // Emptying the slot changes nothing on the labels that this test relies on; the next
    // ApplyLanguage restores the torque name with its comma and the plain unit.
    main().session().assignSlotSensor(0, std::nullopt);
    ApplyLanguage(0);
    EXPECT_EQ(Control<QLabel>(main(), "Title_Moment")->text(), QStringLiteral("Torque,"));
    EXPECT_EQ(Control<QLabel>(main(), "LabelMomentAmount")->text(), QStringLiteral("N"));
}

// start() is not called, because it would apply a language before the first window is made. The
// windows here are created directly.
TEST_F(LanguageTableTest, AWindowCreatedAfterTheFirstApplyTakesTheLanguageInForceAtOnce) {
    writeLanguage(QStringLiteral("eng.lng"), QStringLiteral("[Titles]\r\ntt_VersionNumber=Version\r\n"));
    {
        // The block ends this window's life before the first language is applied, so it checks the
        // design text alone.
        TfrmAbout before; // no language applied yet: the design text
        EXPECT_EQ(before.Label_Version->text(), QStringLiteral("Номер версии"));
    }
    ApplyLanguage(0);
    TfrmAbout about;
    EXPECT_EQ(about.Label_Version->text(), QStringLiteral("Version"));
    writeLanguage(QStringLiteral("eng.lng"), QStringLiteral("[Titles]\r\ntt_VersionNumber=Release\r\n"));
    // The number is the same as before, so this also shows that applying a language reads its file
    // again instead of keeping the earlier texts.
    ApplyLanguage(0); // and follows every later change
    EXPECT_EQ(about.Label_Version->text(), QStringLiteral("Release"));
}
