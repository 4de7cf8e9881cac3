/*
 * Keeps Qt's own texts in step with the interface language. FollowInterfaceLanguage registers a
 * language group; each time that group runs, it passes the answer of InterfaceIsRussian to
 * ApplyQtTranslations, which swaps the one translator held in a static slot.
 */
#include "gui/main/qttranslations.h"

#include <memory>

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

#include "core/language/language.h"
#include "core/platform/trace.h"

namespace {

std::unique_ptr<QTranslator>& installed() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

} // namespace

bool ApplyQtTranslations(bool russian) {
    std::unique_ptr<QTranslator>& current = installed();
    if (current) {
        // The old translator goes first on every call, so repeated calls never stack two.
        QCoreApplication::removeTranslator(current.get());
        current.reset();
    }
    if (!russian)
        return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        Trace(QStringLiteral("Нет перевода Qt: qtbase_ru.qm"));
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    // installTranslator takes no ownership; the static slot keeps the translator alive while Qt
    // uses it.
    current = std::move(translator);
    return true;
}

bool InterfaceIsRussian() {
    const QString path = ActiveLanguagePath();
    // No active path counts as Russian; otherwise only the file name matters, not its folder or
    // case.
    return path.isEmpty() ||
           QFileInfo(path).fileName().compare(LanguageFileName(1), Qt::CaseInsensitive) == 0;
}

int FollowInterfaceLanguage() {
    return RegisterLanguageGroup(0, [](LanguageReader&) { ApplyQtTranslations(InterfaceIsRussian()); });
}
