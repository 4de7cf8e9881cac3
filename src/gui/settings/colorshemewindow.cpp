/*
 * Edits colour themes in a working copy, m_edited, and paints the main window through the
 * m_applyTheme callback. A click on a list entry points m_selected at one colour field,
 * ChooseColor writes through that pointer, and the buttons then preview the copy, put it in force,
 * save it under a new name or delete a theme. m_themes holds the stored themes and the active one,
 * from which cancelling repaints. Rows of ListThemes are passed to m_themes as positions, with the
 * built-in theme at row 0, so both lists must grow and shrink together.
 */
#include "gui/settings/colorshemewindow.h"
#include "ui_colorshemewindow.h"

#include <QColorDialog>
#include <QListWidget>

#include <tuple>

#include "core/language/language.h"
#include "core/theme/themeindex.h"
#include "gui/common/application.h"
#include "gui/common/messagebox.h"
#include "gui/settings/savethemewindow.h"

namespace {

// The first entry names the built-in theme in every language.
const QString kOriginalScheme = QStringLiteral("Original scheme");

// fromRgb ignores any alpha in the converted value, so the result is opaque.
QColor toColor(WinColor colour) {
    return QColor::fromRgb(WinColorToRgb(colour));
}

} // namespace

TfrmColorSheme::TfrmColorSheme(ThemePainter applyTheme, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmColorSheme>()), m_applyTheme(std::move(applyTheme)) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmColorSheme"));
    setModal(false);
    ColorDialog1 = new QColorDialog(this);
    ColorDialog1->setObjectName(QStringLiteral("ColorDialog1"));
    ColorDialog1->setOption(QColorDialog::DontUseNativeDialog);
    ui->TestColor->setAutoFillBackground(true);
    ui->Edit_Color->hide(); // the Developer's, shown by the role

    const std::pair<QListWidget*, ThemeColourList> lists[] = {{ui->LB_Common, ThemeColourList::Common},
                                                              {ui->LB_Indicator, ThemeColourList::Indicator},
                                                              {ui->LB_Graphik, ThemeColourList::Graphik}};
    // The lambdas copy box and list because the array they come from is gone when the constructor
    // returns.
    for (const auto& [box, list] : lists) {
        // Both signals are needed: a click on the row that is already current changes no row, and
        // moving by keyboard clicks nothing. When one click raises both, the same field is simply
        // selected twice.
        connect(box, &QListWidget::itemClicked, this,
                [this, box, list](QListWidgetItem* item) { colourEntryClicked(list, box->row(item)); });
        connect(box, &QListWidget::currentRowChanged, this,
                [this, list](int row) { colourEntryClicked(list, row); });
        // The first click of a double click has already selected the entry, so ChooseColor writes
        // to that row's colour.
        connect(box, &QListWidget::itemDoubleClicked, this, &TfrmColorSheme::ChooseColor);
    }
    // activated is raised by the user's choice only, so filling the box or calling setCurrentIndex
    // from code does not replace m_edited.
    connect(ui->ListThemes, &QComboBox::activated, this, &TfrmColorSheme::ListThemesChange);
    connect(ui->TestColor, &QToolButton::clicked, this, &TfrmColorSheme::ChooseColor);
    connect(ui->btn_SelectColor, &QPushButton::clicked, this, &TfrmColorSheme::ChooseColor);
    connect(ui->btn_Preview, &QPushButton::clicked, this, &TfrmColorSheme::btn_PreviewClick);
    connect(ui->btn_SetScheme, &QPushButton::clicked, this, &TfrmColorSheme::btn_SetSchemeClick);
    connect(ui->btn_Cancel, &QPushButton::clicked, this, &TfrmColorSheme::btn_CancelClick);
    connect(ui->btn_SaveAs, &QPushButton::clicked, this, &TfrmColorSheme::btn_SaveAsClick);
    connect(ui->btn_Delete, &QPushButton::clicked, this, &TfrmColorSheme::btn_DeleteClick);

    // Loading comes first: the working copy, the first painting and the list rows below are all
    // taken from m_themes.
    m_themes.Load();
    m_edited = m_themes.ActiveTheme();
    if (m_applyTheme)
        m_applyTheme(m_themes.ActiveTheme());
    // The built-in theme must be added before the others: element 0 of ThemeList then sits at row
    // 1, and row 0 is the one btn_DeleteClick refuses.
    ui->ListThemes->addItem(kOriginalScheme);
    for (const SColorTheme& theme : m_themes.ThemeList())
        ui->ListThemes->addItem(theme.name());
    ui->btn_SaveAs->setEnabled(false);
    showButtonFace();
    // Registered after the widgets are built and the list is filled, because applyLanguage writes
    // to them.
    m_language = CLanguageGroupRegistration(140, [this](CLanguageReader& r) { applyLanguage(r); });
}

// Defined here, where Ui::TfrmColorSheme is a complete type, as the unique_ptr needs to delete it.
TfrmColorSheme::~TfrmColorSheme() = default;

// A caption is replaced only when the reader returns a text for its key; otherwise the widget
// keeps the one it has.
void TfrmColorSheme::applyLanguage(CLanguageReader& r) {
    r.setSection(QStringLiteral("Colors"));
    if (const auto text = r.keep(QStringLiteral("ct_Caption")))
        setWindowTitle(*text);
    const std::pair<QWidget*, const char*> captions[] = {
        {ui->btn_SaveAs, "ct_SaveAs"},           {ui->btn_Delete, "ct_Delete"},
        {ui->btn_SelectColor, "ct_SelectColor"}, {ui->btn_Preview, "ct_Preview"},
        {ui->btn_SetScheme, "ct_SetScheme"},     {ui->btn_Cancel, "ct_Cancel"},
    };
    for (const auto& [target, key] : captions)
        if (const auto text = r.keep(QString::fromLatin1(key)))
            target->setProperty("text", *text);
    if (const auto text = r.keep(QStringLiteral("ct_SchemeTitle"), QStringLiteral(" : ")))
        ui->title_SchemeTitle->setText(*text);
    const std::pair<QWidget*, const char*> tabs[] = {
        {ui->TabSheet1, "ct_Background"}, {ui->TabSheet2, "ct_Indicator"}, {ui->TabSheet3, "ct_Graph"}};
    // Tabs are found by their page, so the order of the tabs in the form does not matter here.
    for (const auto& [page, key] : tabs)
        if (const auto text = r.keep(QString::fromLatin1(key)))
            ui->PageControl1->setTabText(ui->PageControl1->indexOf(page), *text);
    // Item 3 of the chart list (a blank line) is not translated.
    const std::tuple<QListWidget*, int, const char*> items[] = {
        {ui->LB_Common, 0, "ct_BasicColor"},    {ui->LB_Common, 1, "ct_Edit"},
        {ui->LB_Indicator, 0, "ct_Background"}, {ui->LB_Indicator, 1, "ct_DigitOn"},
        {ui->LB_Indicator, 2, "ct_DigitOff"},   {ui->LB_Indicator, 3, "ct_Sigh"},
        {ui->LB_Indicator, 4, "ct_Alert"},      {ui->LB_Graphik, 0, "ct_GraphTorque"},
        {ui->LB_Graphik, 1, "ct_GraphPower"},   {ui->LB_Graphik, 2, "ct_GraphSpeed"},
        {ui->LB_Graphik, 4, "ct_InternalBkGr"}, {ui->LB_Graphik, 5, "ct_ExternalBkGr"},
        {ui->LB_Graphik, 6, "ct_GeneralAxis"},  {ui->LB_Graphik, 7, "ct_AxisTitle"},
        {ui->LB_Graphik, 8, "ct_AxisValues"},   {ui->LB_Graphik, 9, "ct_SecondaryAxis"},
    };
    // item() returns null for a row the list does not have, and such an entry is skipped.
    for (const auto& [list, row, key] : items)
        if (QListWidgetItem* item = list->item(row))
            if (const auto text = r.keep(QString::fromLatin1(key)))
                item->setText(*text);
    // Beyond the table: the swatch's hint is the select button's caption.
    if (const auto text = r.keep(QStringLiteral("ct_SelectColor"))) {
        // The ampersand marks a shortcut letter on a button; a tool tip or window title would show
        // it as a character.
        ui->TestColor->setToolTip(QString(*text).remove(QLatin1Char('&')));
        ColorDialog1->setWindowTitle(QString(*text).remove(QLatin1Char('&')));
    }
}

void TfrmColorSheme::ShowColorValue(bool visible) {
    ui->Edit_Color->setVisible(visible);
}

// Showing the dialog starts again from the active theme, so edits left over from an earlier
// showing are dropped.
void TfrmColorSheme::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_edited = m_themes.ActiveTheme();
    const int index = ThemeIndex();
    // An index outside the box selects nothing (-1); btn_SetSchemeClick and btn_DeleteClick then
    // return without doing anything.
    ui->ListThemes->setCurrentIndex(index >= 0 && index < ui->ListThemes->count() ? index : -1);
}

// Replaces the working copy without painting the main window. m_selected keeps pointing at the
// same field of m_edited, so a colour chosen next goes to the same entry of the new theme. The
// swatch is cleared because it showed a colour of the previous one.
void TfrmColorSheme::ListThemesChange(int position) {
    if (position < 0)
        return;
    m_edited = m_themes.ThemeAt(position);
    showButtonFace();
}

// A position without a colour gives null, and the earlier selection and swatch then stay as they
// were.
void TfrmColorSheme::colourEntryClicked(ThemeColourList list, int position) {
    WinColor* field = ThemeColourField(m_edited, list, position);
    if (!field)
        return;
    m_selected = field;
    showSwatch(toColor(*field));
    ui->Edit_Color->setText(QString::number(static_cast<std::int32_t>(*field)));
}

// Changes one field of the working copy; the stored themes and the main window wait for the
// buttons. Cancelling the colour dialog changes nothing.
void TfrmColorSheme::ChooseColor() {
    if (ColorDialog1->exec() != QDialog::Accepted)
        return;
    const QColor chosen = ColorDialog1->selectedColor();
    *m_selected = RgbToWinColor(chosen.rgb());
    showSwatch(chosen);
    ui->btn_SaveAs->setEnabled(true);
}

// Paints with the working copy but leaves m_themes alone, so btn_CancelClick can still bring back
// the active theme.
void TfrmColorSheme::btn_PreviewClick() {
    if (m_applyTheme)
        m_applyTheme(m_edited);
}

void TfrmColorSheme::btn_SetSchemeClick() {
    const int position = ui->ListThemes->currentIndex();
    if (position < 0)
        return;
    if (const CStatus stored = m_themes.SetTheme(position, m_edited); !stored) {
        // Neither remembered nor applied; the dialog stays open.
        ShowExceptionBox(stored.error());
        return;
    }
    // Paints what m_themes now holds as active, not the working copy.
    if (m_applyTheme)
        m_applyTheme(m_themes.ActiveTheme());
    close();
}

// Repaints with the active theme to undo previews before closing.
void TfrmColorSheme::btn_CancelClick() {
    if (m_applyTheme)
        m_applyTheme(m_themes.ActiveTheme());
    close();
}

// Does nothing until SetSaveThemeDialog has supplied the name dialog. If saving fails, the list,
// the name and the button stay unchanged, so the user can try again.
void TfrmColorSheme::btn_SaveAsClick() {
    if (!m_saveTheme || m_saveTheme->exec() != QDialog::Accepted)
        return;
    const QString name = m_saveTheme->ThemeName();
    if (const CStatus saved = m_themes.SaveAs(name, m_edited); !saved) {
        ShowMessage(this,
                    LookupMessage(QStringLiteral("msg_ThemeNotSaved"), QStringLiteral("Тема не сохранена")) +
                        QStringLiteral("\n") + saved.error(),
                    LookupMessage(QStringLiteral("msg_Warning"), QStringLiteral("Предупреждение")),
                    QMessageBox::Warning);
        return;
    }
    m_edited.setName(name);
    // Relies on SaveAs putting the new theme last in ThemeList, which matches the row appended
    // here.
    ui->ListThemes->addItem(m_themes.ThemeList().back().name());
    // Stays off until ChooseColor accepts another colour.
    ui->btn_SaveAs->setEnabled(false);
}

// Row 0, the built-in theme, and -1, no selection, are refused before the question is asked.
void TfrmColorSheme::btn_DeleteClick() {
    const int position = ui->ListThemes->currentIndex();
    if (position <= 0)
        return;
    const auto answer =
        ShowMessage(this, LookupMessage(QStringLiteral("msg_Sure"), QStringLiteral("Уверены?")),
                    LookupMessage(QStringLiteral("msg_Warning"), QStringLiteral("Предупреждение")),
                    QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel);
    if (answer != QMessageBox::Ok)
        return;
    // The status alone does not tell whether the theme is gone, so the counts are compared: 3
    // before and 3 after means nothing was removed, while 2 after means the row must go even if
    // the status reports an error.
    const int before = m_themes.Count();
    const CStatus removed = m_themes.Delete(position);
    if (m_themes.Count() == before) {
        ShowMessage(this,
                    LookupMessage(QStringLiteral("msg_ThemeNotDeleted"), QStringLiteral("Тема не удалена")) +
                        QStringLiteral("\n") + removed.error(),
                    LookupMessage(QStringLiteral("msg_Warning"), QStringLiteral("Предупреждение")),
                    QMessageBox::Warning);
        return;
    }
    ui->ListThemes->removeItem(position);
    ui->ListThemes->setCurrentIndex(0);
    if (!removed)
        ShowExceptionBox(removed.error()); // the file is rewritten; only the stored position failed
}

// The selector limits the rule to the button itself. name() gives the form #rrggbb, so pure red
// becomes #ff0000.
void TfrmColorSheme::showSwatch(const QColor& colour) {
    ui->TestColor->setStyleSheet(QStringLiteral("QToolButton#TestColor { background: %1; border: 1px solid "
                                                "palette(dark); }")
                                     .arg(colour.name()));
}

// An empty style sheet removes the swatch rule and returns the button to its normal look.
void TfrmColorSheme::showButtonFace() {
    ui->TestColor->setStyleSheet(QString());
}
