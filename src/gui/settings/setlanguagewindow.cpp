/*
 * Lets the user pick a language, puts it in force at once and then stores its number for the next
 * start. Two lists run in parallel: LB_Languages shows the names, and the hidden LB_ID holds the
 * language number at the same row, so they must be cleared, filled and ordered together. The
 * constructor does not fill them; FillLanguageList has to run before there is a choice to make.
 * Applying leaves the dialog open and moves the bold mark.
 */
#include "gui/settings/setlanguagewindow.h"
#include "ui_setlanguagewindow.h"

#include <QFileInfo>
#include <QListWidget>

#include "core/language/languagelist.h"
#include "core/platform/programdir.h"
#include "core/settings/settings.h"
#include "core/settings/settingswriteerror.h"
#include "gui/common/application.h"

namespace {

// The file an entry was read from, kept with the entry.
constexpr int kFileRole = Qt::UserRole;

} // namespace

TfrmSetLanguage::TfrmSetLanguage(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmSetLanguage>()), m_programDir(ProgramDir()) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmSetLanguage"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui->LB_ID->hide();
    connect(ui->btn_Apply, &QPushButton::clicked, this, &TfrmSetLanguage::btn_ApplyClick);
    connect(ui->btn_Close, &QPushButton::clicked, this, &QDialog::reject);
    // Registered before the stored language is applied below, so that applyLanguage is already in
    // place by then.
    m_language = CLanguageGroupRegistration(120, [this](CLanguageReader& r) { applyLanguage(r); });

    ApplyLanguage(ReadLangId());
}

TfrmSetLanguage::~TfrmSetLanguage() = default;

// A text that is not found leaves its widget with the caption it has.
void TfrmSetLanguage::applyLanguage(CLanguageReader& r) {
    if (const auto caption = r.keepIn(QStringLiteral("Menu"), QStringLiteral("cm_SelectLanguage")))
        setWindowTitle(*caption);
    r.setSection(QStringLiteral("Titles"));
    if (const auto text = r.keep(QStringLiteral("tt_Close")))
        ui->btn_Close->setText(*text);
    if (const auto text = r.keep(QStringLiteral("tt_Apply")))
        ui->btn_Apply->setText(*text);
    if (const auto text = r.keep(QStringLiteral("tt_ChangeLanguage"), QStringLiteral(" :")))
        ui->title_ChangeLanguage->setText(*text);
}

void TfrmSetLanguage::FillLanguageList() {
    ui->LB_Languages->clear();
    ui->LB_ID->clear();
    for (const SLanguageEntry& language : ListLanguageFiles(m_programDir, InstalledDataDir())) {
        // Only files a user can tell apart and that can be read: no blank entries.
        if (!language.usable)
            continue;
        auto* entry = new QListWidgetItem(language.name);
        entry->setToolTip(language.fileName);
        entry->setData(kFileRole, language.fileName);
        ui->LB_Languages->addItem(entry);
        // Added only together with the entry above: an unusable file is skipped for both lists,
        // which keeps their rows equal.
        ui->LB_ID->addItem(QString::number(language.langId));
    }
    // Nothing is selected after filling, so Apply does nothing until the user picks a row; the
    // language in force is shown by bold type instead.
    ui->LB_Languages->setCurrentRow(-1);
    ui->LB_Languages->clearSelection();
    markLanguageInForce();
}

// Compares file names without their directories and without regard to case. Each row is set to
// bold or plain, so a second call also clears the old mark; with no active file no row is bold.
void TfrmSetLanguage::markLanguageInForce() {
    const QString inForce = QFileInfo(ActiveLanguagePath()).fileName();
    for (int row = 0; row < ui->LB_Languages->count(); ++row) {
        QListWidgetItem* entry = ui->LB_Languages->item(row);
        QFont font = entry->font();
        font.setBold(!inForce.isEmpty() &&
                     entry->data(kFileRole).toString().compare(inForce, Qt::CaseInsensitive) == 0);
        entry->setFont(font);
    }
}

void TfrmSetLanguage::btn_ApplyClick() {
    const QList<QListWidgetItem*> selected = ui->LB_Languages->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = ui->LB_Languages->row(selected.first());
    // item() gives null for a row that LB_ID does not have.
    const QListWidgetItem* number = ui->LB_ID->item(row);
    if (!number)
        return;
    const int langId = number->text().toInt();
    ApplyLanguage(langId);
    // Has to follow ApplyLanguage, because the mark is taken from the path of the active language
    // file.
    markLanguageInForce();
    try {
        WriteLangId(langId);
    } catch (const CSettingsWriteError& error) {
        // The language is in force already; the next start uses the number stored before.
        ShowExceptionBox(error.message());
    }
}
