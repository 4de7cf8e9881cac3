#pragma once

#include <QStringList>

#include <cstdint>
#include <memory>

class CAppWindows;
class TfrmMain;
struct SAppWindows;

// Start-up and shutdown in their explicit order. Construction creates every window into the owner of
// the windows and applies the stored setup; destruction saves what is saved at the end and destroys
// the windows.
class CStartup final {
    Q_DISABLE_COPY_MOVE(CStartup)

public:
    // arguments: the command line, program name first.
    explicit CStartup(const QStringList& arguments);
    ~CStartup();

    TfrmMain& mainWindow() const;
    // The program's windows.
    const SAppWindows& windows() const;

    // Shows the main window; once it is on screen, a role named on the command line that has a
    // password is offered to the login dialog.
    void showMainWindow();

private:
    std::unique_ptr<CAppWindows> m_windows;
};
