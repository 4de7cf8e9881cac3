// The start-time panel of the status bar; the measurement start and the opening of a data file
// both show it.
#include "gui/main/mainwindow.h"

#include <QDateTime>
#include <QLabel>

#include "core/language/language.h"
#include "core/platform/applocale.h"
#include "core/platform/oledate.h"

void TfrmMain::ShowStartTime(double startTime) {
    const QDateTime t = FromOleDate(startTime);
    const QLocale locale = AppLocale::current();
    SetStatusText(2, QStringLiteral(" ") +
                         LookupMessage(QStringLiteral("msg_StartTime"), QStringLiteral("Начало")) +
                         QStringLiteral(" : ") + locale.toString(t.date(), AppLocale::shortDateFormat()) +
                         QStringLiteral("   ") + locale.toString(t.time(), AppLocale::longTimeFormat()));
}
