/*
 * Asks for a user name and password and switches the program to the role they belong to. The check
 * runs on a detached thread while btn_ApplyClick waits in a nested event loop; m_checking marks
 * that wait, and reject() ends it through m_stopCheck. SetUserRole stores the new role, runs the
 * hooks registered for it, may greet the user and refreshes the status text. The role names serve
 * both the list and the check, so they are set before a login can begin.
 */
#include "gui/admin/changeuser.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>

#include "core/access/accesssettings.h"
#include "core/access/logincheck.h"
#include "core/access/passwordhash.h"
#include "core/language/language.h"
#include "core/role/rolerights.h"
#include "core/role/userrole.h"
#include "gui/admin/rolewiring.h"
#include "gui/common/messagebox.h"
#include "ui_changeuser.h"

namespace {

// A login check on its own thread, shared with it: the dialog may stop waiting before it ends.
struct SPendingCheck {
    // The inputs are copies, because the thread may outlive the dialog they came from.
    QString name;
    std::array<QString, 3> names;
    QByteArray password;
    SLoginOutcome outcome;
    // Set last by the thread; outcome may be read only after this is seen to be true.
    std::atomic<bool> done{false};
};

QString notProvisionedText(const QString& roleName, std::uint8_t role) {
    // The command is added after the lookup, so a translation cannot alter what has to be typed.
    return roleName + QStringLiteral(": ") +
           LookupMessage(QStringLiteral("msg_PasswordNotSet"),
                         QStringLiteral("пароль этой роли не задан, войти в неё нельзя.\n\n"
                                        "Пароль задаёт установщик командой")) +
           QStringLiteral("\nmomentrix-cli passwd ") + RolePasswdArgument(role);
}

} // namespace

TfrmChangeUser::TfrmChangeUser(QWidget* parent, IRoleTargets& targets)
    : QDialog(parent), m_ui(std::make_unique<Ui::TfrmChangeUser>()), m_targets(targets) {
    m_ui->setupUi(this);
    title_UserName = m_ui->title_UserName;
    LB_UserName = m_ui->LB_UserName;
    title_Password = m_ui->title_Password;
    Edit_Password = m_ui->Edit_Password;
    btn_Apply = m_ui->btn_Apply;
    btn_Close = m_ui->btn_Close;
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    connect(btn_Apply, &QPushButton::clicked, this, &TfrmChangeUser::btn_ApplyClick);
    connect(btn_Close, &QPushButton::clicked, this, &TfrmChangeUser::btn_CloseClick);
    // Enter is handled here, not by the dialog's default button: its meaning depends on the box.
    LB_UserName->installEventFilter(this);
    // The inner line edit is an object of its own and needs its own filter. It exists only while
    // the combo box is editable.
    LB_UserName->lineEdit()->installEventFilter(this);
    Edit_Password->installEventFilter(this);

    // Registered before SetUserRole below, so the first pass over the hooks already includes
    // these.
    m_roleHooks = RegisterWindowRoleHooks(targets);
    m_languageGroup = RegisterLanguageGroup(130, [this](CLanguageReader& r) {
        r.setSection(QStringLiteral("Titles"));
        if (const auto text = r.keep(QStringLiteral("tt_SystemEnter")))
            setWindowTitle(*text);
        if (const auto text = r.keep(QStringLiteral("tt_Close")))
            btn_Close->setText(*text);
        if (const auto text = r.keep(QStringLiteral("tt_Apply")))
            btn_Apply->setText(*text);
        if (const auto text = r.keep(QStringLiteral("tt_UserName"), QStringLiteral(" :")))
            title_UserName->setText(*text);
        if (const auto text = r.keep(QStringLiteral("tt_Password"), QStringLiteral(" :")))
            title_Password->setText(*text);
        const QString titles = QStringLiteral("Titles");
        // A name that comes back empty is replaced by the built-in one in SetRoleNames.
        const QString op = r.byDefault(titles, QStringLiteral("tt_Operator"), QString());
        const QString administrator = r.byDefault(titles, QStringLiteral("tt_Administrator"), QString());
        const QString developer = r.byDefault(titles, QStringLiteral("tt_Developer"), QString());
        SetRoleNames(developer, administrator, op);
    });

    SetRoleNames(QString(), QString(), QString());
    // Applies the role already in force, without a welcome, so the rights and the status text
    // agree with it from the start.
    SetUserRole(CurrentUserRole(), false);
}

TfrmChangeUser::~TfrmChangeUser() {
    // The language callback captures this dialog, so it must be gone before the dialog is.
    UnregisterLanguageGroup(m_languageGroup);
    for (int id : m_roleHooks)
        UnregisterRoleHook(id);
}

void TfrmChangeUser::SetUserRole(std::uint8_t role, bool greet) {
    SetCurrentUserRole(role);
    // The role is read back after it was stored, so the rights, the greeting and the status text
    // all follow the value in force. A value other than Developer or Administrator gets the
    // operator's rights.
    switch (CurrentUserRole()) {
    case Developer:
        ApplyDeveloperRights();
        break;
    case Administrator:
        ApplyAdministratorRights();
        break;
    default:
        ApplyOperatorRights();
        break;
    }
    if (greet)
        ShowMessage(parentWidget(),
                    LookupMessage(QStringLiteral("msg_Welcome"), QStringLiteral("Добро пожаловать")) +
                        QStringLiteral(", ") + RoleName(CurrentUserRole()),
                    LookupMessage(QStringLiteral("msg_Enter"), QStringLiteral("Вход")),
                    QMessageBox::Information);
    showRoleInStatusBar();
}

void TfrmChangeUser::SetRoleNames(const QString& developer, const QString& administrator, const QString& op) {
    // The order must match the numeric values of the roles, since the same index reads this array
    // and m_roleNames.
    const std::array<QString, 3> given{developer, administrator, op};
    for (std::uint8_t role = 0; role < 3; ++role)
        m_roleNames[role] = given[role].isEmpty() ? RoleDefaultName(role) : given[role];
    // Clearing also drops a name typed into the box; the operator, added first, is selected
    // afterwards.
    LB_UserName->clear();
    LB_UserName->addItem(m_roleNames[Operator]);
    LB_UserName->addItem(m_roleNames[Administrator]);
    LB_UserName->setCurrentIndex(0);
    showRoleInStatusBar();
}

QString TfrmChangeUser::RoleName(std::uint8_t role) const {
    // A number beyond the known roles gives an empty name instead of reading past the array.
    return role < m_roleNames.size() ? m_roleNames[role] : QString();
}

void TfrmChangeUser::ApplyDeveloperRights() {
    ApplyRoleHooks(Developer);
}

void TfrmChangeUser::ApplyAdministratorRights() {
    ApplyRoleHooks(Administrator);
}

void TfrmChangeUser::ApplyOperatorRights() {
    ApplyRoleHooks(Operator);
}

int TfrmChangeUser::LoginAs(std::uint8_t role) {
    // Sets the text and not a list entry, so it works for the Developer as well, whose name is not
    // in the list.
    LB_UserName->setEditText(RoleName(role));
    clearPassword();
    return exec();
}

void TfrmChangeUser::btn_ApplyClick() {
    // The nested loop below keeps delivering events, so a second call could otherwise arrive
    // during a check.
    if (m_checking)
        return;
    const QString name = LB_UserName->currentText();
    QByteArray password = Edit_Password->text().toUtf8();
    // The box is emptied before the check begins, so the password does not stay in it during the
    // wait or after a refusal.
    clearPassword();

    // A check of a protected role costs real time by design; it runs on a thread of its own while
    // the window keeps painting. "&Закрыть" (or Escape, or the close box) stops the wait: the
    // thread then ends alone and its result goes nowhere, so a costly hash never holds the user.
    const auto check = std::make_shared<SPendingCheck>();
    check->name = name;
    check->names = m_roleNames;
    check->password = std::move(password);
    // The thread holds its own shared pointer and nothing of the dialog; whichever side lets go
    // last frees the data.
    std::thread([check] {
        try {
            check->outcome = CheckLogin(check->name, check->names, check->password);
        } catch (...) {
            // An exception leaving a thread function would end the program; an empty outcome is
            // handled as a refused login instead.
            check->outcome = {};
        }
        WipeBytes(check->password);
        // The release store pairs with the acquire load in the timer, so the outcome is complete
        // for the waiting side once it sees true.
        check->done.store(true, std::memory_order_release);
    }).detach();

    m_checking = true;
    setInputEnabled(false);
    QEventLoop loop;
    QTimer poll;
    // A finished check is noticed about 20 ms later at most while the event loop is free.
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (check->done.load(std::memory_order_acquire))
            loop.exit(0);
    });
    // Exit code 1 means the user stopped the wait, 0 that the check ended. The function refers to
    // the local loop, so it is cleared as soon as the loop returns.
    m_stopCheck = [&loop] { loop.exit(1); };
    poll.start();
    const bool stopped = loop.exec() != 0;
    m_stopCheck = nullptr;
    // Must be cleared before the reject() below, which would otherwise only ask for another stop
    // and leave the dialog open.
    m_checking = false;
    setInputEnabled(true);
    if (stopped) {
        reject();
        return;
    }
    const SLoginOutcome outcome = check->outcome;

    // Without a role the dialog stays open for another try. A role that has no password yet gets
    // its own message, since typing again cannot help there.
    if (!outcome.role) {
        if (outcome.notProvisioned)
            ShowMessage(this, notProvisionedText(RoleName(*outcome.notProvisioned), *outcome.notProvisioned),
                        LookupMessage(QStringLiteral("msg_AccessDenied"), QStringLiteral("Ошибка доступа")),
                        QMessageBox::Critical);
        else
            ShowMessage(this,
                        LookupMessage(QStringLiteral("msg_IncorrectPassword"),
                                      QStringLiteral("Неправильный пароль!\n\nПроверьте клавишу Caps Lock, "
                                                     "раскладку клавиатуры.\nПовторите ввод.")),
                        LookupMessage(QStringLiteral("msg_AccessDenied"), QStringLiteral("Ошибка доступа")),
                        QMessageBox::Critical);
        Edit_Password->setFocus();
        return;
    }
    // Hidden first, so the welcome box does not appear over the login dialog. exec() returns only
    // after this slot has ended, so done() still sets its result.
    hide();
    SetUserRole(*outcome.role, true);
    done(QDialog::Accepted);
}

void TfrmChangeUser::btn_CloseClick() {
    reject();
}

// The close button is left out on purpose of use: it has to stay active to stop a running check.
void TfrmChangeUser::setInputEnabled(bool enabled) {
    LB_UserName->setEnabled(enabled);
    Edit_Password->setEnabled(enabled);
    btn_Apply->setEnabled(enabled);
}

bool TfrmChangeUser::checking() const {
    return m_checking;
}

// During a check this only ends the wait; btn_ApplyClick then calls it again with m_checking
// cleared, and that second call closes the dialog.
void TfrmChangeUser::reject() {
    if (m_checking) {
        if (m_stopCheck)
            m_stopCheck();
        return;
    }
    clearPassword();
    QDialog::reject();
}

void TfrmChangeUser::done(int result) {
    // The Developer's name is kept out of the list: the next person to open the dialog must not
    // find it in the box either.
    if (LB_UserName->currentText() == m_roleNames[Developer])
        LB_UserName->setEditText(QString());
    // Accepted and rejected logins both end here, so the name is cleared whichever way the dialog
    // closes.
    QDialog::done(result);
}

void TfrmChangeUser::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    LB_UserName->setFocus();
}

bool TfrmChangeUser::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == Edit_Password) {
                btn_ApplyClick();
                return true;
            }
            if (watched == LB_UserName || watched == LB_UserName->lineEdit()) {
                // For the operator, Enter in the name box tries the login at once, with whatever
                // the password box holds; for another name it moves on to the password.
                if (LB_UserName->currentText() == m_roleNames[Operator])
                    btn_ApplyClick();
                else
                    Edit_Password->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmChangeUser::showRoleInStatusBar() {
    m_targets.ShowRoleText(LookupMessage(QStringLiteral("msg_User"), QStringLiteral("Пользователь")) +
                           QStringLiteral(" : ") + RoleName(CurrentUserRole()));
}

void TfrmChangeUser::clearPassword() {
    Edit_Password->clear();
}
