#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class IRoleTargets;

namespace Ui {
class TfrmChangeUser;
}

// The login dialog: changes the role in force. The name box lists the Operator and the
// Administrator; the Developer is entered by typing its name. A protected role is entered only
// with the password whose hash the installation's settings hold. Created once at start, after
// every window whose controls the role decides; its creation applies the start role silently.
class TfrmChangeUser final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmChangeUser)

public:
    // targets: the main window and the windows whose controls the role decides; they must outlive
    // the dialog. The dialog is a child of parent.
    TfrmChangeUser(QWidget* parent, IRoleTargets& targets);
    ~TfrmChangeUser() override;

    // Makes the role current and applies its rights; greet shows the welcome box. Status-bar
    // panel 0 then reads "Пользователь : <name>".
    void SetUserRole(std::uint8_t role, bool greet);
    // The display names (an empty one keeps the built-in name); refills the name box with the
    // Operator and the Administrator, selects the first and renews status-bar panel 0.
    void SetRoleNames(const QString& developer, const QString& administrator, const QString& op);
    QString RoleName(std::uint8_t role) const;

    // Each role's rights over every window that registered a role hook; called by SetUserRole.
    void ApplyDeveloperRights();
    void ApplyAdministratorRights();
    void ApplyOperatorRights();

    // The command line's role: the dialog, modal, with that role's name and an empty password. The
    // role changes only when the password is accepted. Returns the dialog's result.
    int LoginAs(std::uint8_t role);

    // True while a password check runs; "&Закрыть" then stops waiting for it.
    bool checking() const;

    // Controls, named as the designer names them.
    QLabel* title_UserName = nullptr;
    QComboBox* LB_UserName = nullptr;
    QLabel* title_Password = nullptr;
    QLineEdit* Edit_Password = nullptr;
    QPushButton* btn_Apply = nullptr;
    QPushButton* btn_Close = nullptr;

public slots:
    void btn_ApplyClick();
    void btn_CloseClick();
    void reject() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showRoleInStatusBar();
    void clearPassword();
    void setInputEnabled(bool enabled);

    std::unique_ptr<Ui::TfrmChangeUser> m_ui;
    IRoleTargets& m_targets;
    std::array<QString, 3> m_roleNames;
    std::vector<int> m_roleHooks;
    int m_languageGroup = 0;
    bool m_checking = false;
    std::function<void()> m_stopCheck; // ends the wait for a running check
};
