// Commands that open the settings windows: options, program options, port setup, colour themes,
// language.
#include "gui/main/mainwindow.h"

#include "gui/main/appwindows.h"
#include "gui/settings/colorshemewindow.h"
#include "gui/settings/optionswindow.h"
#include "gui/settings/programoptionswindow.h"
#include "gui/settings/selectfewportswindow.h"
#include "gui/settings/setlanguagewindow.h"
#include "gui/sensors/soundalert.h"
#include "core/settings/settings.h"

void TfrmMain::menu_OptionsClick() {
    TfrmOptions* options = appWindows().frmOptions;
    if (!options)
        return;
    const SProgramOptions& current = ProgramOptions();
    // The dialog starts from the options in force. The torque period goes in before the
    // temperature period here, while OptionsAccepted takes them the other way round; both of its
    // parameters are floats, so the compiler would not notice a swap.
    options->InitOptionsDialog(current.PeriodMomentSec, current.PeriodTemp, current.TypeFilter,
                               SoundAlert && SoundAlert->IsEnabled(), current.AddTochnost);
    if (options->exec() != QDialog::Accepted)
        return;
    // Reached only after acceptance; a cancelled dialog applies none of its pending values.
    OptionsAccepted(options->PendingPeriodTemp(), options->PendingPeriodMoment(),
                    options->PendingFilterCode(), options->PendingSoundOn(), options->PendingAddTochnost());
}

void TfrmMain::menu_SelectPortClick() {
    TfrmSelectFewPorts* ports = appWindows().frmSelectFewPorts;
    if (!ports)
        return;
    // Refilled at each opening, and before exec(), which returns only once the window is closed.
    ports->FillFromSlots();
    if (ports->exec() == QDialog::Accepted)
        ApplySlotTitles();
}

void TfrmMain::menu_SelectSkinClick() {
    TfrmColorSheme* colours = appWindows().frmColorSheme;
    if (!colours)
        return;
    // show() returns at once, so no result is awaited here; raising and activating brings forward
    // a window that is already open.
    colours->show();
    colours->raise();
    colours->activateWindow();
}

void TfrmMain::menu_ProgramOptionsClick() {
    if (TfrmProgramOptions* programOptions = appWindows().frmProgramOptions)
        programOptions->exec();
}

void TfrmMain::menu_SelectLanguageClick() {
    TfrmSetLanguage* language = appWindows().frmSetLanguage;
    if (!language)
        return;
    language->FillLanguageList();
    language->exec();
}
