#include "gui/main/journalwiring.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStatusBar>

#include <optional>

#include "core/datafile/datafile.h"
#include "core/journal/journalfile.h"
#include "core/language/language.h"
#include "core/platform/oledate.h"
#include "core/platform/trace.h"
#include "core/sensors/sensorparams.h"
#include "core/settings/settings.h"
#include "core/session/experiment.h"
#include "core/session/journalkeeper.h"
#include "gui/main/journalpanel.h"
#include "gui/main/mainwindow.h"
#include "gui/common/messagebox.h"
#include "qcustomplot.h"

CJournalKeeper* KeepJournalOf(TfrmMain& window, const QString& journalPath) {
    CJournalKeeper* keeper = window.experiment().keepJournal(window.liveReadings(), journalPath);
    QObject::connect(keeper, &CJournalKeeper::journalStopped, &window, [&window](const QString& reason) {
        window.ShowStatusMessage(LookupMessage(QStringLiteral("msg_JournalStopped"),
                                               QStringLiteral("Журнал эксперимента остановлен")) +
                                 QStringLiteral(": ") + reason);
    });
    QObject::connect(keeper, &CJournalKeeper::journalResumed, &window, [&window] {
        window.ShowStatusMessage(LookupMessage(QStringLiteral("msg_JournalResumed"),
                                               QStringLiteral("Журнал эксперимента пишется снова")));
    });
    // And a panel of its own, since the next status message replaces that one.
    window.statusBar()->addPermanentWidget(new CJournalPanel(*keeper, window.statusBar()));
    return keeper;
}

QString OfferJournalRecovery(TfrmMain& window, const QString& journalPath) {
    const SJournalPeek peek = PeekJournal(journalPath);
    if (peek.state == JournalState::Unreadable) {
        // A journal of a later version, or with a damaged header: nothing here can recover it, but
        // it is not for a new journal to replace either.
        const CExpected<QString> aside = MoveJournalAside(journalPath, peek.startTime);
        if (!aside) {
            Trace(QStringLiteral("Журнал не отложен: ") + aside.error());
            return {};
        }
        ShowMessage(&window,
                    LookupMessage(QStringLiteral("msg_UnreadableJournal"),
                                  QStringLiteral("Журнал эксперимента не прочитан, он сохранён как")) +
                        QStringLiteral(":\n") + *aside,
                    LookupMessage(QStringLiteral("msg_Warning"), QStringLiteral("Предупреждение")),
                    QMessageBox::Warning);
        return {};
    }
    if (peek.state != JournalState::Unfinished)
        return {};
    // A journal of a long run is megabytes: it is read off the user-interface thread, so the
    // window paints, says what it does, and a close (a quit signal) is served meanwhile.
    window.ShowStatusMessage(LookupMessage(QStringLiteral("msg_ReadingJournal"),
                                           QStringLiteral("Чтение журнала эксперимента...")));
    std::optional<CExpected<SJournalContents>> read;
    const bool stillOpen = window.RunFileWork([&] { read.emplace(ReadJournalFile(journalPath)); });
    window.ShowStatusMessage(QString());
    // The window is closing: the journal stays as it is and is offered at the next start.
    if (!stillOpen || !read)
        return {};
    const CExpected<SJournalContents>& journal = *read;
    if (!journal) {
        Trace(QStringLiteral("Журнал не прочитан: ") + journal.error());
        return {};
    }
    // Moved aside before the question: nothing that runs while it is open (a start of measuring by a
    // timer, say) can replace the journal with a new one.
    const CExpected<QString> moved = MoveJournalAside(journalPath, journal->header.start.StartTime);
    if (!moved) {
        Trace(QStringLiteral("Журнал не отложен: ") + moved.error());
        return {};
    }
    const QString aside = *moved;
    const QDateTime start = FromOleDate(journal->header.start.StartTime);
    const QString question = LookupMessage(QStringLiteral("msg_RecoverJournal"),
                                           QStringLiteral("Восстановить несохранённый эксперимент от")) +
                             QLatin1Char(' ') + QLocale::system().toString(start, QLocale::ShortFormat) +
                             QLatin1Char('?');
    const auto answer = ShowMessage(
        &window, question, LookupMessage(QStringLiteral("msg_Warning"), QStringLiteral("Предупреждение")),
        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return {};
    const QString dataFile = aside.left(aside.size() - 4) + QStringLiteral(".tzu");
    SSensorInfo defaults;
    CSensorParams::SetDefaults(defaults);
    if (const CStatus saved = ::SaveDataFile(dataFile, ExperimentFromJournal(*journal), defaults); !saved) {
        ShowMessage(&window, saved.error(),
                    LookupMessage(QStringLiteral("msg_Error"), QStringLiteral("Ошибка")),
                    QMessageBox::Critical);
        return {};
    }
    window.OpenDataFile(dataFile);
    return dataFile;
}
