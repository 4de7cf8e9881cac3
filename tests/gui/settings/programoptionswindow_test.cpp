// "Настройки программы": its check boxes show what Settings.INI holds and OK stores them.
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

#include "core/settings/settings.h"
#include "gui/settings/programoptionswindow.h"
#include "support/temphome.h"

namespace {

class ProgramOptionsWindowTest : public CTempHomeTest {
protected:
    QCheckBox* reconnect(TfrmProgramOptions& dialog) {
        return dialog.findChild<QCheckBox*>(QStringLiteral("CheckBoxReconnect"));
    }

    // Shows the dialog, sets the box as the user would and presses OK.
    int setAndAccept(TfrmProgramOptions& dialog, bool on) {
        QTimer::singleShot(0, [&] {
            reconnect(dialog)->setChecked(on);
            dialog.findChild<QPushButton*>(QStringLiteral("btn_OK"))->click();
        });
        QTimer::singleShot(0, [&] {
            if (dialog.isVisible())
                dialog.reject(); // the dialog stayed open
        });
        return dialog.exec();
    }
};

} // namespace

TEST_F(ProgramOptionsWindowTest, ReconnectingIsOffByDefaultAndOkStoresIt) {
    EXPECT_FALSE(ReadReconnect());
    TfrmProgramOptions dialog({});
    ASSERT_NE(reconnect(dialog), nullptr);
    EXPECT_EQ(reconnect(dialog)->text(), QStringLiteral("Переподключаться после потери связи"));
    EXPECT_EQ(setAndAccept(dialog, true), QDialog::Accepted);
    EXPECT_TRUE(ReadReconnect());
    // Shown again, the box says what the file holds, also when the file changed meanwhile.
    WriteReconnect(false);
    dialog.show();
    EXPECT_FALSE(reconnect(dialog)->isChecked());
    dialog.hide();
    WriteReconnect(true);
    dialog.show();
    EXPECT_TRUE(reconnect(dialog)->isChecked());
    dialog.hide();
}
