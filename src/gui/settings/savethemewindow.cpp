/*
 * Asks for a theme's name and leaves the saving to the caller, who reads ThemeName() after the
 * dialog is accepted; the field is the only state, and after Cancel it still returns what was
 * typed, so the dialog's result has to be looked at first.
 */
#include "gui/settings/savethemewindow.h"
#include "ui_savethemewindow.h"

#include "core/theme/colortheme.h"
#include "gui/common/languagerows.h"

TfrmSaveTheme::TfrmSaveTheme(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmSaveTheme>()) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmSaveTheme"));
    // The field itself holds the limit, so neither btn_OKClick nor ThemeName() checks the length.
    ui->Edit_ThemeName->setMaxLength(SColorTheme::kNameLength);
    connect(ui->btn_OK, &QPushButton::clicked, this, &TfrmSaveTheme::btn_OKClick);
    connect(ui->btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    FollowLanguage(this, 170, [this](CLanguageReader& r) {
        static constexpr SLanguageRow rows[] = {
            {"", "tt_SaveTheme"},
            {"GroupBox1", "tt_ThemeName"},
        };
        KeepCaptions(r, this, rows);
    });
}

TfrmSaveTheme::~TfrmSaveTheme() = default;

QString TfrmSaveTheme::ThemeName() const {
    return ui->Edit_ThemeName->text();
}

void TfrmSaveTheme::btn_OKClick() {
    if (!ui->Edit_ThemeName->text().isEmpty())
        accept();
}
