/*
 * Shows the HTML manual in its own window, choosing the file by the interface language. A click on
 * the menu picks the path, records it as the application's help file, creates the window if there
 * is none and loads the page through ShowContents. The browser reports a failed read as a text,
 * which ShowContents turns into a note in the view. Later clicks reuse the window but read the
 * file again.
 */
#include "gui/main/helpwindow.h"

#include <QFileInfo>
#include <QVBoxLayout>

#include "core/platform/programdir.h"
#include "core/language/language.h"
#include "gui/common/application.h"
#include "gui/main/helpbrowser.h"
#include "gui/common/languagerows.h"
#include "gui/main/mainwindow.h"
#include "gui/common/messagebox.h"
#include "gui/common/qttranslations.h"

CHelpWindow::CHelpWindow(QWidget* parent) : QWidget(parent, Qt::Window), m_browser(new CHelpBrowser(this)) {
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Справка"));
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    m_browser->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(720, 560);
    // Created on first use: the caption in the language in force, and in every later one.
    FollowLanguage(this, 170, [this](CLanguageReader& r) {
        // The menu caption serves as the title without its "&" mnemonic mark: "&Help" becomes
        // "Help". With no caption found the title stays as it is.
        if (const auto caption = r.keepIn(QStringLiteral("Menu"), QStringLiteral("cm_Help")))
            setWindowTitle(QString(*caption).remove(QLatin1Char('&')));
    });
}

bool CHelpWindow::ShowContents(const QString& path) {
    const QString failure = m_browser->ShowPage(path);
    if (!failure.isEmpty()) {
        // Replaces whatever page was shown before. Plain text, so that a "<" in the path or the
        // error is not read as markup.
        m_browser->setPlainText(
            LookupMessage(QStringLiteral("msg_HelpNotFound"), QStringLiteral("Файл справки не найден")) +
            QStringLiteral(": ") + path + QStringLiteral(" (") + failure + QLatin1Char(')'));
        return false;
    }
    m_browser->scrollToAnchor(QStringLiteral("contents"));
    return true;
}

void TfrmMain::menu_HelpClick() {
    // The manual of the interface language; without it the other one, and a word that it is the other.
    const QString russian = QStringLiteral("Momentrix.html");
    const QString english = QStringLiteral("Momentrix.en.html");
    const bool inRussian = InterfaceIsRussian();
    // When neither file exists this path stays, so the note in the window names the manual of the
    // interface language.
    QString path = ProgramDataFile(inRussian ? russian : english);
    bool otherLanguage = false;
    if (!QFileInfo(path).isFile()) {
        const QString other = ProgramDataFile(inRussian ? english : russian);
        if (QFileInfo(other).isFile()) {
            path = other;
            otherLanguage = true;
        }
    }
    SetApplicationHelpFile(path);
    if (!m_help)
        m_help = new CHelpWindow(this);
    m_help->ShowContents(ApplicationHelpFile());
    m_help->show();
    // On a window that is already visible show changes nothing; these two calls bring it to the
    // front.
    m_help->raise();
    m_help->activateWindow();
    if (otherLanguage)
        ShowMessage(m_help,
                    LookupMessage(
                        QStringLiteral("msg_HelpOtherLanguage"),
                        QStringLiteral("Справки на языке интерфейса нет: показана справка на другом языке")),
                    QString(), QMessageBox::Information);
}
