#include "gui/main/startup.h"

#include <QTimer>

#include "core/journal/journalfile.h"
#include "core/platform/trace.h"
#include "core/role/userrole.h"
#include "gui/admin/aboutwindow.h"
#include "gui/admin/changeuser.h"
#include "gui/admin/comporterrwindow.h"
#include "gui/admin/debugwindow.h"
#include "gui/admin/diagnosticwindow.h"
#include "gui/admin/staterrorswindow.h"
#include "gui/admin/fileinfowindow.h"
#include "gui/common/application.h"
#include "gui/main/appwindows.h"
#include "gui/main/journalwiring.h"
#include "gui/lab/labwiring.h"
#include "gui/main/mainwindow.h"
#include "core/session/measurementsession.h"
#include "gui/common/messagebox.h"
#include "gui/sensors/aboutsensorwindow.h"
#include "gui/sensors/calibrzerowindow.h"
#include "gui/sensors/sensorparamswindow.h"
#include "gui/sensors/sensorslots.h"
#include "core/language/language.h"
#include "core/settings/optionlists.h"
#include "core/settings/settings.h"
#include "core/settings/settingswriteerror.h"
#include "gui/settings/colorshemewindow.h"
#include "gui/settings/optionswindow.h"
#include "gui/settings/programoptionswindow.h"
#include "gui/settings/savethemewindow.h"
#include "gui/settings/selectfewportswindow.h"
#include "gui/settings/setlanguagewindow.h"
#include "senslink/senslink.h"

namespace {

// The slots as the diagnostics windows see them: handles and sensor IDs of the session.
SSlotLinks SessionSlotLinks(const CMeasurementSession& session) {
    SSlotLinks links;
    links.portHandle = [&session](int slot) { return session.slotHandle(slot); };
    links.sensorId = [&session](int slot) {
        const SSensorInfo* sensor = session.slotSensor(slot);
        return sensor ? sensor->SensorID : 0;
    };
    return links;
}

} // namespace

CStartup::CStartup(const QStringList& arguments) : m_windows(std::make_unique<CAppWindows>()) {
    SAppWindows& w = m_windows->windows();

    // 1. The main window first: every other window may reach it while it is created. It reaches the
    //    others through the owner, where each appears as it is made.
    w.frmMain = new TfrmMain(arguments);
    w.frmMain->SetAppWindows(&w);
    SenslinkSetPostFunction(&TfrmMain::PostLibraryMessage);
    // Every reading of a running experiment also goes to the journal, so a crash loses none.
    KeepJournalOf(*w.frmMain, JournalPath());

    // 2. Options dialog: its creation fills the filter list (copied to the main window's filter box)
    //    and resets the main window once more, so the box shows the stored filter.
    w.frmOptions = new TfrmOptions(
        [main = w.frmMain] {
            return TfrmOptions::FilterWords{main->UnitHertzText, main->NoFilterText};
        },
        w.frmMain);
    QObject::connect(w.frmOptions, &TfrmOptions::filterListFilled, w.frmMain,
                     &TfrmMain::SetFilterListEntries);
    w.frmOptions->FillFilterListShort();
    w.frmMain->ResetToNewFile();

    //    Port error flags window.
    w.frmComPortErr = new TfrmComPortErr(w.frmMain);

    //    Sensor parameters dialog, zero-setting dialog.
    w.frmSensorParams = new TfrmSensorParams(w.frmMain->sensorSlots(), w.frmMain);
    w.frmCalibrZero = new TfrmCalibrZero(w.frmMain->sensorSlots(), w.frmMain);

    //    Program options dialog: applies the stored stay-on-top choice.
    w.frmProgramOptions =
        new TfrmProgramOptions([main = w.frmMain](bool on) { main->SetStayOnTop(on); }, w.frmMain);
    // The bench's live readings to the lab's broker, when section [Network] names one.
    PublishToLab(*w.frmMain, *w.frmProgramOptions);

    //    Colour dialog: paints the main window with the stored theme. Save-theme dialog.
    w.frmColorSheme = new TfrmColorSheme(
        [main = w.frmMain](const SColorTheme& theme) { main->ApplyTheme(theme); }, w.frmMain);
    w.frmSaveTheme = new TfrmSaveTheme(w.frmColorSheme);
    w.frmColorSheme->SetSaveThemeDialog(w.frmSaveTheme);

    // 3. Port setup dialog: its creation loads the slot setup and hands the slots' devices to the
    //    sensor-link library.
    w.frmSelectFewPorts = new TfrmSelectFewPorts(w.frmMain);

    // 4. Error statistics window, about-sensor window.
    w.frmStatErrors = new TfrmStatErrors(w.frmMain);
    w.frmAboutSensor = new TfrmAboutSensor(w.frmMain);

    // 5. File information window.
    w.frmFileInfo = new TfrmFileInfo(w.frmMain);

    // 6. Login dialog: applies the current role silently, over every window created so far.
    w.frmChangeUser = new TfrmChangeUser(w.frmMain, m_windows->roleTargets());

    // 7. Debug window, diagnostics window.
    w.frmDebug = new TfrmDebug(SessionSlotLinks(w.frmMain->session()), w.frmStatErrors, w.frmMain);
    w.frmDiagnostic = new TfrmDiagnostic(SessionSlotLinks(w.frmMain->session()), w.frmComPortErr, w.frmMain);
    //    The port setup dialog's "Ошибки >>" buttons show the diagnostics of their slot.
    QObject::connect(w.frmSelectFewPorts, &TfrmSelectFewPorts::portErrorsRequested, w.frmDiagnostic,
                     &TfrmDiagnostic::ShowForSlot);

    // 8. Language dialog: its creation applies the stored interface language to every window
    //    created so far.
    w.frmSetLanguage = new TfrmSetLanguage(w.frmMain);

    // 9. About window, last (the interface text table does not touch it).
    w.frmAbout = new TfrmAbout(w.frmMain);
}

CStartup::~CStartup() {
    // The library must not post to a window that is going away.
    SenslinkSetPostFunction(nullptr);
    m_windows.reset();
    Trace(QStringLiteral("Завершение работы"));
}

TfrmMain& CStartup::mainWindow() const {
    return *m_windows->windows().frmMain;
}

const SAppWindows& CStartup::windows() const {
    return m_windows->windows();
}

void CStartup::showMainWindow() {
    TfrmMain& main = mainWindow();
    main.show();
    // An experiment the program did not end (a crash, a kill, a power cut) is offered back first.
    OfferJournalRecovery(main, JournalPath());
    // A data file named on the command line (a double-click on it in the file manager) opens once
    // the window is on screen, as if chosen in "Открыть...".
    if (!main.CommandLineFile().isEmpty())
        QTimer::singleShot(0, &main, [&main] { main.OpenCommandLineFile(); });
    // A role with a password named on the command line: once the main window is on screen the login
    // dialog is shown modally with that role's name. Closing it keeps the Operator.
    if (TfrmChangeUser* login = windows().frmChangeUser; login && RoleNeedsPassword(main.CommandLineRole)) {
        const std::uint8_t role = main.CommandLineRole;
        QTimer::singleShot(0, login, [login, role] { login->LoginAs(role); });
    }
}
