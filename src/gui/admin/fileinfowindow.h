#pragma once

#include <QDialog>

class QListWidget;
class QTimer;

// A transient information window: it closes by itself five seconds after it was shown, and at once
// on any key or mouse button.
class TfrmFileInfo final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmFileInfo)

public:
    static constexpr int kCloseAfterMs = 5000;

    explicit TfrmFileInfo(QWidget* parent = nullptr);

    QListWidget* ListBoxInfo = nullptr;
    QTimer* Timer1 = nullptr;

public slots:
    void Timer1Timer();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
