#pragma once

#include <QDialog>
#include <QString>

#include <memory>

#include "core/language/language.h"

namespace Ui {
class TfrmSetLanguage;
}

// The language dialog "Язык": lists the language files of the program folder and switches the whole
// interface to the one picked. Its creation applies the stored language for the first time, so it
// is created after every window the interface text table touches.
class TfrmSetLanguage final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmSetLanguage)

public:
    explicit TfrmSetLanguage(QWidget* parent = nullptr);
    ~TfrmSetLanguage() override;

    // Lists every "*.lng" of the program folder: its name ("language" of section "Common") and its
    // number (lang_ID, -1 when missing or no number). Nothing is selected afterwards; the entry of
    // the file in force is bold, and each entry's tool tip names its file. The main window calls it
    // right before showing the dialog.
    void FillLanguageList();

    // The program folder as it was when the dialog was created.
    QString ProgramDirectory() const { return m_programDir; }

private:
    // Group 12 of the interface text table.
    void applyLanguage(CLanguageReader& r);
    // Applies the selected entry's number and stores it; nothing without a selection.
    void btn_ApplyClick();
    void markLanguageInForce();

    std::unique_ptr<Ui::TfrmSetLanguage> ui;
    QString m_programDir;
    CLanguageGroupRegistration m_language;
};
