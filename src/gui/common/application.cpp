/*
 * Exceptions from event handlers end in CApplication::notify, which turns each into a text for
 * ShowExceptionBox. The title and help file are kept in function-local statics, so the free
 * functions work without an application object and from the first call on. The constructor
 * registers for language changes and the destructor gives that registration back.
 */
#include "gui/common/application.h"

#include <exception>
#include <optional>

#include "core/language/language.h"
#include "core/platform/trace.h"
#include "core/settings/settingswriteerror.h"
#include "core/version/programversion.h"
#include "gui/common/messagebox.h"
#include "gui/common/qttranslations.h"

namespace {
// An empty optional means no title was set yet, which differs from a title set to empty text.
std::optional<QString>& titleSlot() {
    static std::optional<QString> title;
    return title;
}

QString& helpFileSlot() {
    static QString path;
    return path;
}
} // namespace

CApplication::CApplication(int& argc, char** argv) : QApplication(argc, argv) {
    SetApplicationHelpFile(QString());
    ApplyQtTranslations(InterfaceIsRussian());
    m_languageGroup = FollowInterfaceLanguage();
}

// Runs before the QApplication base is destroyed, so the translations are changed while the
// application object still exists.
CApplication::~CApplication() {
    UnregisterLanguageGroup(m_languageGroup);
    ApplyQtTranslations(false);
}

bool CApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const CSettingsWriteError& error) {
        ShowExceptionBox(error.message());
    } catch (const std::exception& error) {
        ShowExceptionBox(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowExceptionBox(
            LookupMessage(QStringLiteral("msg_UnknownError"), QStringLiteral("Неизвестная ошибка")));
    }
    // After an exception the event is reported as not handled.
    return false;
}

void ShowExceptionBox(const QString& text) {
    // Traced before the box opens, so the text is on record while the box waits.
    Trace(QStringLiteral("Исключение: ") + text);
    ShowMessage(QApplication::activeWindow(), text, ApplicationTitle(), QMessageBox::Critical);
}

QString ApplicationTitle() {
    // The base name is looked up at the first request and kept until SetApplicationTitle replaces
    // it.
    if (!titleSlot())
        titleSlot() = GetProgramBaseName();
    return *titleSlot();
}

void SetApplicationTitle(const QString& title) {
    titleSlot() = title;
}

QString ApplicationHelpFile() {
    return helpFileSlot();
}

void SetApplicationHelpFile(const QString& path) {
    helpFileSlot() = path;
}
