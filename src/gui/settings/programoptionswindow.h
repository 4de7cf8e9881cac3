#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QLineEdit;

namespace Ui {
class TfrmProgramOptions;
}

// "Настройки программы": whether the main window stays on top of all other windows, and whether a
// measurement whose link failed reconnects ("Переподключаться после потери связи"). The choices are
// kept in the settings file; staying on top is applied at start and on OK, reconnecting at the next
// link failure. For the Administrator and the Developer it also edits section [Network], the lab's
// MQTT broker (docs/lab.md): the address, the bench name, the user, the password's FILE (the
// password itself is never shown nor asked for here) and the TLS authority; OK checks them and
// announces the change, so the bench connects anew at once.
class TfrmProgramOptions final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmProgramOptions)

public:
    using StayOnTopSetter = std::function<void(bool)>;

    // Reads the stored choice and hands it to setStayOnTop.
    explicit TfrmProgramOptions(StayOnTopSetter setStayOnTop, QWidget* parent = nullptr);
    ~TfrmProgramOptions() override;

signals:
    // OK changed section [Network].
    void networkSettingsChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void btn_OKClick();
    // The [Network] keys as typed; false (with a message) when they cannot be used.
    bool checkNetwork();
    void chooseFile(QLineEdit* edit);

    std::unique_ptr<Ui::TfrmProgramOptions> ui;
    StayOnTopSetter m_setStayOnTop;
    bool m_stayOnTop = false;
    int m_roleHook = 0;
};
