/*
 * Claims the program folder at start-up and hands the lock to the caller, or reports who holds the
 * folder and returns nothing. When the lock is not obtained, the holder details passed to acquire
 * go into one text, which is sent to standard error, to the trace and, where there is a screen, to
 * a message box.
 */
#include "gui/main/folderclaim.h"

#include "core/language/language.h"
#include "core/settings/settings.h"
#include "core/platform/programdir.h"
#include "core/platform/trace.h"
#include "gui/common/application.h"
#include "gui/common/messagebox.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

namespace {

// Platforms without a screen: nobody could answer a box there.
bool HasScreen() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

} // namespace

QString FolderInUseText(const QString& folder, const SLockHolder& holder) {
    // Only the file name is shown: /opt/tool/bin/meter becomes meter, and an unknown application
    // becomes "?".
    const QString application =
        holder.application.isEmpty() ? QStringLiteral("?") : QFileInfo(holder.application).fileName();
    // All four values go in through one arg call, so a folder whose name contains "%2" is not
    // itself filled in.
    return LookupMessage(QStringLiteral("msg_FolderInUse"),
                         QStringLiteral("Папка программы %1 занята: в ней работает процесс %2 (%3) на "
                                        "компьютере %4. В одной папке работает одна программа."))
        .arg(QDir::toNativeSeparators(folder), QString::number(holder.pid), application,
             holder.host.isEmpty() ? QStringLiteral("?") : holder.host);
}

std::optional<CProgramFolderLock> ClaimProgramFolder() {
    const QString folder = ProgramDir();
    SLockHolder holder;
    CExpected<CProgramFolderLock> lock = CProgramFolderLock::acquire(folder, &holder);
    if (lock)
        return std::move(*lock);
    // This comes before the start-up applies the stored language: the message takes it now.
    if (ActiveLanguagePath().isEmpty())
        ApplyLanguage(ReadLangId());
    const QString text = FolderInUseText(folder, holder);
    std::fprintf(stderr, "%s\n", qUtf8Printable(text));
    Trace(text);
    if (HasScreen())
        ShowMessage(nullptr, text, ApplicationTitle(), QMessageBox::Critical);
    return std::nullopt;
}
