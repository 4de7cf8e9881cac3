#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class TfrmSaveTheme;
}

// "Сохранить тему как...": asks for a theme's name (at most 19 characters, the record's limit).
// OK closes it only with a name; the field keeps its text for the next use.
class TfrmSaveTheme final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmSaveTheme)

public:
    explicit TfrmSaveTheme(QWidget* parent = nullptr);
    ~TfrmSaveTheme() override;

    QString ThemeName() const;

private:
    void btn_OKClick();

    std::unique_ptr<Ui::TfrmSaveTheme> ui;
};
