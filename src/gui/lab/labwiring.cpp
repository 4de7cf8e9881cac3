/*
 * Puts the status panel into the window's status bar and has the link follow the settings window's
 * network changes; Qt parents own both objects.
 */
#include "gui/lab/labwiring.h"

#include "gui/lab/lablink.h"
#include "gui/lab/labpanel.h"
#include "gui/main/mainwindow.h"
#include "gui/settings/programoptionswindow.h"

#include <QStatusBar>

CLabLink* PublishToLab(TfrmMain& window, TfrmProgramOptions& programOptions) {
    auto* panel = new CLabPanel(window.statusBar());
    window.statusBar()->addPermanentWidget(panel);
    auto* link = new CLabLink(window, *panel);
    QObject::connect(&programOptions, &TfrmProgramOptions::networkSettingsChanged, link,
                     &CLabLink::SettingsChanged);
    return link;
}
