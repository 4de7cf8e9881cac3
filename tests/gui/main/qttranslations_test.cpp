// Qt's own dialog texts follow the interface language.
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>

#include "core/language/language.h"
#include "gui/main/qttranslations.h"
#include "support/temphome.h"

namespace {

// Builds a new box on every call, because a standard button gets its text when it is created.
QString cancelText() {
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
}

class QtTranslationsTest : public TempHomeTest {
protected:
    void TearDown() override {
        // The language belongs to the whole process, so it is put back for later tests; the reset
        // comes first because the next line asks for the language it leaves.
        ResetActiveLanguage();
        ApplyQtTranslations(InterfaceIsRussian());
    }
};

} // namespace

TEST_F(QtTranslationsTest, StandardButtonsSpeakTheInterfaceLanguage) {
    home.copyShipped(QStringLiteral("rus.lng"));
    home.copyShipped(QStringLiteral("eng.lng"));

    // 1 selects Russian and 0 English. `ApplyLanguage` alone must switch Qt's texts too, as this
    // test makes no separate call for them.
    ApplyLanguage(1);
    EXPECT_TRUE(InterfaceIsRussian());
    EXPECT_EQ(cancelText(), QStringLiteral("Отмена"));

    ApplyLanguage(0);
    EXPECT_FALSE(InterfaceIsRussian());
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));

    ApplyLanguage(1);
    EXPECT_EQ(cancelText(), QStringLiteral("Отмена"));
}

TEST_F(QtTranslationsTest, TheBuiltInInterfaceIsRussian) {
    ResetActiveLanguage();
    EXPECT_TRUE(InterfaceIsRussian());
    EXPECT_TRUE(ApplyQtTranslations(true));
    EXPECT_EQ(cancelText(), QStringLiteral("Отмена"));
}
