// F1 opens the manual of the interface language, and the other one, with a word, when it is missing.
#include <QAction>
#include <QFile>

#include "core/language/language.h"
#include "gui/main/helpbrowser.h"
#include "gui/main/helpwindow.h"
#include "gui/main/mainwindow.h"
#include "gui/main/messagerecorder.h"
#include "support/temphome.h"
#include "support/control.h"

namespace {

class HelpLanguageTest : public CTempHomeTest {
protected:
    void SetUp() override {
        for (const char* shipped : {"eng.lng", "rus.lng", "Momentrix.html", "Momentrix.en.html"})
            home.copyShipped(QString::fromLatin1(shipped));
    }
    void TearDown() override { ResetActiveLanguage(); }

    // F1 in a window of the given language; the text the help window shows.
    QString pressF1(int langId) {
        TfrmMain window;
        ApplyLanguage(langId);
        Control<QAction>(window, "menu_Help")->trigger();
        auto* help = window.findChild<CHelpWindow*>();
        return help ? help->browser()->toPlainText() : QString();
    }

    MessageRecorder messages;
};

} // namespace

TEST_F(HelpLanguageTest, EachLanguageOpensItsOwnManual) {
    const QString english = pressF1(0);
    EXPECT_TRUE(english.contains(QStringLiteral("Starting a measurement")));
    EXPECT_FALSE(english.contains(QStringLiteral("Начало измерений")));
    const QString russian = pressF1(1);
    EXPECT_TRUE(russian.contains(QStringLiteral("Начало измерений")));
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(HelpLanguageTest, AMissingManualGivesTheOtherOneWithAWord) {
    ASSERT_TRUE(QFile::remove(home.file(QStringLiteral("Momentrix.en.html"))));
    const QString shown = pressF1(0);
    EXPECT_TRUE(shown.contains(QStringLiteral("Начало измерений")));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].text.contains(QStringLiteral("other language")))
        << messages.messages[0].text.toStdString();
}

// Both manuals cover the same sections: every anchor of one is in the other.
TEST_F(HelpLanguageTest, BothManualsHaveTheSameSections) {
    const auto anchors = [this](const char* name) {
        QFile file(home.file(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QStringList found;
        qsizetype at = 0;
        while ((at = text.indexOf(QStringLiteral("<a name=\""), at)) >= 0) {
            at += 9;
            found << text.mid(at, text.indexOf(QLatin1Char('"'), at) - at);
        }
        return found;
    };
    const QStringList russian = anchors("Momentrix.html");
    EXPECT_GT(russian.size(), 10);
    EXPECT_EQ(anchors("Momentrix.en.html"), russian);
}
