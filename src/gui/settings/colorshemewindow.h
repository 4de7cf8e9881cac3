#pragma once

#include <QDialog>

#include <functional>
#include <memory>

#include "core/language/language.h"
#include "core/theme/colortheme.h"
#include "core/theme/colorthemes.h"

class QColorDialog;
class QListWidget;
class TfrmSaveTheme;

namespace Ui {
class TfrmColorSheme;
}

// The colour dialog "Настройка цветов": derives named themes from the theme in force, previews
// them, puts one in force and deletes them. Shown without blocking the main window and on top of
// it. Its creation loads the saved themes and paints the main window with the stored one.
class TfrmColorSheme final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmColorSheme)

public:
    // Paints the main window with a theme (and sets the colours the chart and indicators read).
    using ThemePainter = std::function<void(const SColorTheme&)>;

    explicit TfrmColorSheme(ThemePainter applyTheme, QWidget* parent = nullptr);
    ~TfrmColorSheme() override;

    // The name dialog of "&Сохранить как...", created after this one.
    void SetSaveThemeDialog(TfrmSaveTheme* dialog) { m_saveTheme = dialog; }

    // The numeric colour field, for the roles that see it (Developer).
    void ShowColorValue(bool visible);

    const CColorThemes& Themes() const { return m_themes; }
    const SColorTheme& EditedTheme() const { return m_edited; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Group 14 of the interface text table: section "Colors".
    void applyLanguage(CLanguageReader& r);
    void ListThemesChange(int position);
    void colourEntryClicked(ThemeColourList list, int position);
    void ChooseColor();
    void btn_PreviewClick();
    void btn_SetSchemeClick();
    void btn_CancelClick();
    void btn_SaveAsClick();
    void btn_DeleteClick();
    void showSwatch(const QColor& colour);
    void showButtonFace();

    std::unique_ptr<Ui::TfrmColorSheme> ui;
    ThemePainter m_applyTheme;
    CColorThemes m_themes;
    SColorTheme m_edited;
    // The field a chosen colour goes to: a field of m_edited once an entry was clicked, before
    // that a spare cell, so a colour chosen then changes no theme.
    WinColor m_spare = 0;
    WinColor* m_selected = &m_spare;
    QColorDialog* ColorDialog1 = nullptr;
    TfrmSaveTheme* m_saveTheme = nullptr;
    CLanguageGroupRegistration m_language;
};
