// "Настройки программы": its check boxes show what Settings.INI holds and OK stores them.
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include "core/lab/labsettings.h"
#include "core/role/rolerights.h"
#include "core/role/userrole.h"
#include "gui/main/messagerecorder.h"

#include "core/settings/settings.h"
#include "gui/settings/programoptionswindow.h"
#include "support/temphome.h"

namespace {

class ProgramOptionsWindowTest : public CTempHomeTest {
protected:
    // Gives null when the box is missing; the first test asserts it once before using it.
    QCheckBox* reconnect(TfrmProgramOptions& dialog) {
        return dialog.findChild<QCheckBox*>(QStringLiteral("CheckBoxReconnect"));
    }

    // Shows the dialog, sets the box as the user would and presses OK.
    int setAndAccept(TfrmProgramOptions& dialog, bool on) {
        // The box is set only after exec() has shown the dialog, because showing it reloads the
        // box from the file and would undo an earlier change.
        QTimer::singleShot(0, [&] {
            reconnect(dialog)->setChecked(on);
            dialog.findChild<QPushButton*>(QStringLiteral("btn_OK"))->click();
        });
        // Queued second, so it runs after OK. If OK closed the dialog nothing happens; if not,
        // exec() ends with Rejected and does not wait forever.
        QTimer::singleShot(0, [&] {
            if (dialog.isVisible())
                dialog.reject(); // the dialog stayed open
        });
        return dialog.exec();
    }
};

} // namespace

TEST_F(ProgramOptionsWindowTest, ReconnectingIsOffByDefaultAndOkStoresIt) {
    // No settings file exists yet, so this is the built-in default.
    EXPECT_FALSE(ReadReconnect());
    TfrmProgramOptions dialog({});
    ASSERT_NE(reconnect(dialog), nullptr);
    EXPECT_EQ(reconnect(dialog)->text(), QStringLiteral("Переподключаться после потери связи"));
    EXPECT_EQ(setAndAccept(dialog, true), QDialog::Accepted);
    EXPECT_TRUE(ReadReconnect());
    // Shown again, the box says what the file holds, also when the file changed meanwhile.
    WriteReconnect(false);
    // The file is read when the dialog is shown, which is why it is hidden and shown again after
    // each outside change.
    dialog.show();
    EXPECT_FALSE(reconnect(dialog)->isChecked());
    dialog.hide();
    WriteReconnect(true);
    dialog.show();
    EXPECT_TRUE(reconnect(dialog)->isChecked());
    dialog.hide();
}

namespace {

class ProgramOptionsNetworkTest : public ProgramOptionsWindowTest {
protected:
    // The role belongs to the whole process; going back to Operator keeps later tests from running
    // with higher rights.
    void TearDown() override { enterRole(Operator); }

    // As the login dialog enters a role: the role in force, then the windows' hooks.
    static void enterRole(std::uint8_t role) {
        // The role is set first, so a hook that asks for the current role already gets the new
        // one.
        SetCurrentUserRole(role);
        ApplyRoleHooks(role);
    }

    template <class T>
    static T* control(TfrmProgramOptions& dialog, const char* name) {
        // Static and without a check: a wrong name gives null, so tests assert the first lookup
        // where they depend on it.
        return dialog.findChild<T*>(QString::fromLatin1(name));
    }

    // Types the section's fields as the user would and presses OK; the result of the dialog.
    int typeAndAccept(TfrmProgramOptions& dialog, const QString& url, const QString& bench,
                      const QString& passwordFile = {}) {
        // Filled in after showing for the same reason as the check box: the fields are loaded from
        // the file at that moment.
        QTimer::singleShot(0, [&] {
            control<QLineEdit>(dialog, "ED_MqttUrl")->setText(url);
            control<QLineEdit>(dialog, "ED_Bench")->setText(bench);
            control<QLineEdit>(dialog, "ED_MqttUser")->setText(QStringLiteral("bench"));
            control<QLineEdit>(dialog, "ED_MqttPasswordFile")->setText(passwordFile);
            dialog.findChild<QPushButton*>(QStringLiteral("btn_OK"))->click();
        });
        QTimer::singleShot(0, [&] {
            if (dialog.isVisible())
                dialog.reject();
        });
        return dialog.exec();
    }
};

} // namespace

TEST_F(ProgramOptionsNetworkTest, OnlyTheAdministratorAndTheDeveloperSeeTheBroker) {
    // Created before any role is entered, so the group box has to follow the role hooks and not
    // just the role at construction.
    TfrmProgramOptions dialog({});
    ASSERT_NE(control<QGroupBox>(dialog, "GB_Network"), nullptr);
    for (const auto& [role, shown] : {std::pair{Operator, false}, {Administrator, true}, {Developer, true}}) {
        enterRole(role);
        // isHidden() tells whether the box itself was hidden. isVisible() would be false for every
        // role here, since the dialog is never shown.
        EXPECT_EQ(!control<QGroupBox>(dialog, "GB_Network")->isHidden(), shown) << int(role);
    }
}

TEST_F(ProgramOptionsNetworkTest, OkWritesTheSectionAndAnnouncesTheChange) {
    enterRole(Administrator);
    const QString secret = home.file(QStringLiteral("mqtt.secret"));
    home.write(QStringLiteral("mqtt.secret"), "pass\n");
    // Readable by its owner alone, as the dialog refuses a password file that others may read.
    QFile::setPermissions(secret, QFile::ReadOwner | QFile::WriteOwner);
    TfrmProgramOptions dialog({});
    // Attached before the first OK so that every announcement is counted.
    QSignalSpy changed(&dialog, &TfrmProgramOptions::networkSettingsChanged);
    EXPECT_EQ(typeAndAccept(dialog, QStringLiteral("mqtt://127.0.0.1:1883"), QStringLiteral("b1"), secret),
              QDialog::Accepted);
    EXPECT_EQ(changed.count(), 1);
    const SLabSettings s = ReadLabSettings();
    EXPECT_EQ(s.url, QStringLiteral("mqtt://127.0.0.1:1883"));
    EXPECT_EQ(s.bench, QStringLiteral("b1"));
    EXPECT_EQ(s.user, QStringLiteral("bench"));
    // The setting is the path of the password file; the password stays in that file.
    EXPECT_EQ(s.passwordFile, secret);
    EXPECT_FALSE(home.read(QStringLiteral("Settings.INI")).contains("pass\n"))
        << "only the file's name is kept";
    // Shown again, the fields hold the file's values; OK without a change announces nothing.
    dialog.show();
    EXPECT_EQ(control<QLineEdit>(dialog, "ED_Bench")->text(), QStringLiteral("b1"));
    dialog.hide();
    EXPECT_EQ(typeAndAccept(dialog, QStringLiteral("mqtt://127.0.0.1:1883"), QStringLiteral("b1"), secret),
              QDialog::Accepted);
    // The same four values were entered again, so OK is accepted but sends no second signal.
    EXPECT_EQ(changed.count(), 1);
}

struct BadNetwork {
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    const char* url;
    const char* bench;
    bool readablePasswordFile; // a password file that others may read
};

// GoogleTest finds this by argument type and prints the case's name in failures in place of the
// struct's raw bytes.
void PrintTo(const BadNetwork& c, std::ostream* os) {
    *os << c.name;
}

class ProgramOptionsBadNetworkTest : public ProgramOptionsNetworkTest,
                                     public ::testing::WithParamInterface<BadNetwork> {};

TEST_P(ProgramOptionsBadNetworkTest, IsRefusedWithAMessageAndNothingIsWritten) {
    enterRole(Developer);
    MessageRecorder messages;
    QString passwordFile;
    // Only the last case needs the file; the others leave the field empty, which is accepted, so
    // the refusal comes from their own bad field.
    if (GetParam().readablePasswordFile) {
        passwordFile = home.file(QStringLiteral("open.secret"));
        home.write(QStringLiteral("open.secret"), "pass");
        // The read right for others is the one difference from the file accepted in the test
        // above.
        QFile::setPermissions(passwordFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    }
    TfrmProgramOptions dialog({});
    EXPECT_EQ(typeAndAccept(dialog, QString::fromUtf8(GetParam().url), QString::fromUtf8(GetParam().bench),
                            passwordFile),
              QDialog::Rejected);
    // Exactly one message, since each case has one bad field.
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_FALSE(messages.messages.front().text.contains(QStringLiteral("pass\n")));
    // The home started empty, so an empty address shows that not even the good fields were stored.
    EXPECT_TRUE(ReadLabSettings().url.isEmpty());
}

// Each case spoils one field and keeps the rest good: a URL whose scheme is not MQTT, a bench name
// holding a topic separator and the wildcard '#', and a password file with too wide permissions.
// The last argument takes the test names from the cases.
INSTANTIATE_TEST_SUITE_P(
    Fields, ProgramOptionsBadNetworkTest,
    ::testing::Values(BadNetwork{"NoMqttUrl", "http://127.0.0.1", "b1", false},
                      BadNetwork{"BenchSteersTopics", "mqtt://127.0.0.1", "lab/#", false},
                      BadNetwork{"PasswordFileOthersRead", "mqtt://127.0.0.1", "b1", true}),
    [](const auto& info) { return std::string(info.param.name); });
