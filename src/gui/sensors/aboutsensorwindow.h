#pragma once

#include <memory>

#include <QDialog>

#include "core/sensors/sensorinfo.h"

namespace Ui {
class TfrmAboutSensor;
}

class QLabel;
class CLanguageReader;

// "О датчике": a small borderless card in the centre of the screen with the passport data of a
// sensor. Non-modal and on top; any key or a press anywhere on it closes it.
class TfrmAboutSensor final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmAboutSensor)

public:
    explicit TfrmAboutSensor(QWidget* parent = nullptr);
    ~TfrmAboutSensor() override;

    void Fill(const SSensorInfo& record);
    // Fill, centre on the screen and show.
    void ShowCard(const SSensorInfo& record);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyLanguage(CLanguageReader& reader);

    std::unique_ptr<Ui::TfrmAboutSensor> ui;
    int m_languageGroup = 0;
};
