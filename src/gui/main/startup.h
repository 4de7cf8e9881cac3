#pragma once

#include <QStringList>

#include <cstdint>

class TfrmMain;
class TfrmOptions;
class TfrmComPortErr;
class TfrmSensorParams;
class TfrmCalibrZero;
class TfrmProgramOptions;
class TfrmColorSheme;
class TfrmSaveTheme;
class TfrmSelectFewPorts;
class TfrmStatErrors;
class TfrmAboutSensor;
class TfrmAbout;
class TfrmFileInfo;
class TfrmChangeUser;
class TfrmDebug;
class TfrmDiagnostic;
class TfrmSetLanguage;

// The program's windows. All of them are created once at start, in a fixed order, and live until
// the end; later windows add their pointer here and their step to CStartup.
struct SAppWindows {
    TfrmMain* frmMain = nullptr;
    TfrmOptions* frmOptions = nullptr;
    TfrmComPortErr* frmComPortErr = nullptr;
    TfrmSensorParams* frmSensorParams = nullptr;
    TfrmCalibrZero* frmCalibrZero = nullptr;
    TfrmProgramOptions* frmProgramOptions = nullptr;
    TfrmColorSheme* frmColorSheme = nullptr;
    TfrmSaveTheme* frmSaveTheme = nullptr;
    TfrmSelectFewPorts* frmSelectFewPorts = nullptr;
    TfrmStatErrors* frmStatErrors = nullptr;
    TfrmAboutSensor* frmAboutSensor = nullptr;
    TfrmFileInfo* frmFileInfo = nullptr;
    TfrmChangeUser* frmChangeUser = nullptr;
    TfrmDebug* frmDebug = nullptr;
    TfrmDiagnostic* frmDiagnostic = nullptr;
    TfrmSetLanguage* frmSetLanguage = nullptr;
    TfrmAbout* frmAbout = nullptr;
};

SAppWindows& AppWindows();

// Start-up and shutdown in their explicit order. Construction creates every window and applies the
// stored setup; destruction saves what is saved at the end and destroys the windows.
class CStartup final {
    Q_DISABLE_COPY_MOVE(CStartup)

public:
    // arguments: the command line, program name first.
    explicit CStartup(const QStringList& arguments);
    ~CStartup();

    TfrmMain& mainWindow() const;

    // Shows the main window; once it is on screen, a role named on the command line that has a
    // password is offered to the login dialog.
    void showMainWindow();
};
