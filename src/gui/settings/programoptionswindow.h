#pragma once

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TfrmProgramOptions;
}

// "Настройки программы": whether the main window stays on top of all other windows, and whether a
// measurement whose link failed reconnects ("Переподключаться после потери связи"). The choices are
// kept in the settings file; staying on top is applied at start and on OK, reconnecting at the next
// link failure.
class TfrmProgramOptions final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmProgramOptions)

public:
    using StayOnTopSetter = std::function<void(bool)>;

    // Reads the stored choice and hands it to setStayOnTop.
    explicit TfrmProgramOptions(StayOnTopSetter setStayOnTop, QWidget* parent = nullptr);
    ~TfrmProgramOptions() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void btn_OKClick();

    std::unique_ptr<Ui::TfrmProgramOptions> ui;
    StayOnTopSetter m_setStayOnTop;
    bool m_stayOnTop = false;
};
