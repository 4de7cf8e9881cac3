// Qt's own dialog texts follow the interface language.
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>

#include "core/language/language.h"
#include "gui/common/qttranslations.h"
#include "support/temphome.h"

namespace {

QString cancelText() {
    // A new box on every call, so its button takes the text from the translation installed at that
    // moment.
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
}

class QtTranslationsTest : public CTempHomeTest {
protected:
    void TearDown() override {
        // The language outlives a single test, so the built-in one is put back first; the next
        // line reads it to choose the matching Qt texts.
        ResetActiveLanguage();
        ApplyQtTranslations(InterfaceIsRussian());
    }
};

} // namespace

TEST_F(QtTranslationsTest, StandardButtonsSpeakTheInterfaceLanguage) {
    home.copyShipped(QStringLiteral("rus.lng"));
    home.copyShipped(QStringLiteral("eng.lng"));

    ApplyLanguage(1);
    EXPECT_TRUE(InterfaceIsRussian());
    EXPECT_EQ(cancelText(), QStringLiteral("Отмена"));

    ApplyLanguage(0);
    EXPECT_FALSE(InterfaceIsRussian());
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));

    // Going back to Russian shows that the English step left nothing behind.
    ApplyLanguage(1);
    EXPECT_EQ(cancelText(), QStringLiteral("Отмена"));
}

TEST_F(QtTranslationsTest, TheBuiltInInterfaceIsRussian) {
    ResetActiveLanguage();
    EXPECT_TRUE(InterfaceIsRussian());
    EXPECT_TRUE(ApplyQtTranslations(true));
    EXPECT_EQ(cancelText(), QStringLiteral("Отмена"));
}

// A tab bar made under one language names its scroll buttons then; a switch renames them.
TEST_F(QtTranslationsTest, TabScrollButtonsMadeBeforeASwitchSpeakTheNewLanguage) {
    home.copyShipped(QStringLiteral("rus.lng"));
    home.copyShipped(QStringLiteral("eng.lng"));
    ApplyQtTranslations(true);
    QTabBar bar;
    bar.setUsesScrollButtons(true);
    // One string for all scroll buttons, each as name/tooltip. Sorting makes the comparison
    // independent of the order in which the children are found.
    const auto names = [&bar] {
        QStringList list;
        for (QToolButton* button : bar.findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
            list << button->accessibleName() + QLatin1Char('/') + button->toolTip();
        list.sort();
        return list.join(QLatin1Char(' '));
    };
    // Without buttons both strings would be empty and the comparisons would prove nothing.
    ASSERT_FALSE(bar.findChildren<QToolButton*>(Qt::FindDirectChildrenOnly).isEmpty());
    const QString russian = names();
    ApplyLanguage(0);
    ApplyQtTranslations(InterfaceIsRussian());
    const QString english = names();
    // 0x400 to 0x4ff is the Unicode Cyrillic block: one such letter means that a button kept its
    // Russian text.
    EXPECT_FALSE(std::any_of(english.begin(), english.end(), [](QChar c) {
        return c.unicode() >= 0x400 && c.unicode() <= 0x4ff;
    })) << english.toStdString();
    EXPECT_TRUE(english.contains(QStringLiteral("Scroll Left"))) << english.toStdString();
    ApplyLanguage(1);
    ApplyQtTranslations(InterfaceIsRussian());
    // The full round trip must give back exactly the names from before the first switch.
    EXPECT_EQ(names(), russian);
}
