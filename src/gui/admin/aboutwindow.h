#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The about window: program title, version and the producer's lines. Created once at start and
// shown without blocking the main window; any key or the OK button closes it.
class TfrmAbout final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmAbout)

public:
    explicit TfrmAbout(QWidget* parent = nullptr);

    // Title from the application, version from "version.txt" when the program folder has one.
    void PrepareAbout();

    QLabel* Label_ProgramTitle = nullptr;
    QLabel* Label_Version = nullptr;
    QPushButton* btn_OK = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Once "version.txt" gave the version line, a language change leaves it alone.
    bool m_versionRead = false;
};
