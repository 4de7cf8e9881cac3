/*
 * Keeps one Qt translator in step with the interface language. ApplyQtTranslations drops the old
 * translator, installs a new one for Russian and then renames the buttons that Qt leaves as they
 * were. FollowInterfaceLanguage registers that as a language group, with InterfaceIsRussian making
 * the choice from the path of the active language file.
 */
#include "gui/common/qttranslations.h"

#include <memory>

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QAbstractButton>
#include <QDockWidget>
#include <QTabBar>
#include <QTranslator>

#include "core/language/language.h"
#include "core/platform/trace.h"

namespace {

std::unique_ptr<QTranslator>& installed() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

// Tab bars and dock widgets name their buttons once, when they are made, and do not name them again
// when the language changes: they would keep the words of the language in force at their making.
void renameQtButtons() {
    struct Name {
        const char* objectName;
        QString (*text)();
    };
    // The texts are functions, not strings, because the table is built once: tr() has to run at
    // each renaming to see the translator then in force.
    static const Name names[] = {
        {"ScrollLeftButton", [] { return QTabBar::tr("Scroll Left"); }},
        {"ScrollRightButton", [] { return QTabBar::tr("Scroll Right"); }},
        {"qt_dockwidget_floatbutton", [] { return QDockWidget::tr("Float"); }},
        {"qt_dockwidget_closebutton", [] { return QDockWidget::tr("Close"); }},
    };
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* button = qobject_cast<QAbstractButton*>(widget);
        // The parent is checked as well as the name, so a button elsewhere that happens to share
        // an object name is left alone.
        if (!button ||
            !(qobject_cast<QTabBar*>(button->parent()) || qobject_cast<QDockWidget*>(button->parent())))
            continue;
        for (const Name& name : names)
            if (button->objectName() == QLatin1String(name.objectName)) {
                const QString text = name.text();
                button->setAccessibleName(text);
                // A button without a tool tip does not gain one.
                if (!button->toolTip().isEmpty())
                    button->setToolTip(text);
            }
    }
}

} // namespace

bool ApplyQtTranslations(bool russian) {
    std::unique_ptr<QTranslator>& current = installed();
    // The old translator goes first in every case, so a failed load below leaves none installed
    // from here.
    if (current) {
        QCoreApplication::removeTranslator(current.get());
        current.reset();
    }
    if (!russian) {
        renameQtButtons();
        return true;
    }
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        Trace(QStringLiteral("Нет перевода Qt: qtbase_ru.qm"));
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    current = std::move(translator);
    // Has to follow installTranslator, as tr() searches the translators installed at the moment of
    // the call.
    renameQtButtons();
    return true;
}

bool InterfaceIsRussian() {
    // Only the file name counts, without folder or letter case, so RUS.LNG matches too.
    const QString path = ActiveLanguagePath();
    return path.isEmpty() ||
           QFileInfo(path).fileName().compare(LanguageFileName(1), Qt::CaseInsensitive) == 0;
}

int FollowInterfaceLanguage() {
    return RegisterLanguageGroup(0, [](CLanguageReader&) { ApplyQtTranslations(InterfaceIsRussian()); });
}
