/*
 * Browses the ".p" sensor files of the program folder and edits one record, m_record, through the
 * dialog's fields. LoadEntry and ShowRecord carry data from file to record to fields;
 * btn_SaveClick brings it back through ReadFields and writes it. m_shownFile names the file an
 * edit may replace without asking, m_damaged bars editing after a failed load, and m_listing mutes
 * the list's signal while code changes it. SetEditing switches the fields, and m_mode tells a save
 * whether Edit or Add came before it. RefreshList rebuilds the list after a written save or a
 * confirmed delete.
 */
#include "gui/sensors/sensorparamswindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QShowEvent>
#include <QValidator>

#include "core/language/language.h"
#include "core/platform/cp1251.h"
#include "core/platform/programdir.h"
#include "core/sensors/sensorfilename.h"
#include "core/sensors/sensorform.h"
#include "gui/common/application.h"
#include "gui/common/languagerows.h"
#include "gui/common/messagebox.h"
#include "ui_sensorparamswindow.h"

namespace {

constexpr int kTitleLimit = 60;
constexpr int kQuantityLimit = 40;
// The list shows names without this ending: RefreshList cuts it off by its length and entryFile
// appends it again, so both must use the same constant.
const QString kSensorFileSuffix = QStringLiteral(".p");

// Texts of a sensor record are stored in Windows-1251: a character it lacks would be saved as '?'
// without a word, so it is refused as it is typed or pasted.
class CCp1251Validator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& /*pos*/) const override {
        // The text must survive the round trip unchanged: a character replaced by '?' on the way
        // to Windows-1251 comes back different, and the input is refused at once as Invalid rather
        // than Intermediate.
        return FromCp1251(ToCp1251(input)) == input ? Acceptable : Invalid;
    }
};

QString warningCaption() {
    return LookupMessage(QStringLiteral("msg_Warning"), QStringLiteral("Предупреждение"));
}

} // namespace

// m_params is built from m_slots, not from the parameter, which has been moved from by then; this
// relies on m_slots being declared before m_params in the class. Without unit words an empty set
// is used.
TfrmSensorParams::TfrmSensorParams(SSensorSlots sensorSlots, QWidget* parent)
    : QDialog(parent,
              Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TfrmSensorParams>()), m_slots(std::move(sensorSlots)),
      m_params(m_slots.words ? *m_slots.words : SUnitWords{}) {
    ui->setupUi(this);
    setModal(false);
    // The range items carry the locale's decimal separator, so that they convert back under it.
    ui->ComboBoxDiapaz->clear();
    ui->ComboBoxDiapaz->addItems(RangeMantissaItems());
    setUnitItems(false);
    // Each validator has its line edit as parent, which deletes it, so no pointer is kept here.
    for (QLineEdit* text : {ui->EditSensorType, ui->ETitle, ui->EIzmParam})
        text->setValidator(new CCp1251Validator(text));

    // A mouse press makes the entry current before it selects it, so the row comes from the
    // signal, not from the selection, for a click as for the arrow keys.
    connect(ui->ListSensorID, &QListWidget::currentRowChanged, this, [this](int row) {
        // LoadEntry itself moves the current row through selectEntry; without this check that
        // change would come back here and load the entry a second time.
        if (!m_listing)
            ListSensorIDClick(row);
    });
    connect(ui->btn_Add, &QPushButton::clicked, this, &TfrmSensorParams::btn_AddClick);
    connect(ui->btn_Delete, &QPushButton::clicked, this, &TfrmSensorParams::btn_DeleteClick);
    connect(ui->btn_CurrentSensor, &QPushButton::clicked, this, &TfrmSensorParams::btn_CurrentSensorClick);
    connect(ui->btn_Edit, &QPushButton::clicked, this, &TfrmSensorParams::btn_EditClick);
    connect(ui->btn_Save, &QPushButton::clicked, this, &TfrmSensorParams::btn_SaveClick);
    connect(ui->btn_Close, &QPushButton::clicked, this, &TfrmSensorParams::btn_CloseClick);
    // The radio buttons are followed by clicked, which setChecked does not emit, so ShowRecord can
    // tick one without changing which rotation fields are enabled.
    connect(ui->RBNepod, &QRadioButton::clicked, this, &TfrmSensorParams::RBNepodClick);
    connect(ui->RBVrasch, &QRadioButton::clicked, this, &TfrmSensorParams::RBVraschClick);
    connect(ui->ETitle, &QLineEdit::textChanged, this, &TfrmSensorParams::ETitleChange);
    connect(ui->EIzmParam, &QLineEdit::textChanged, this, &TfrmSensorParams::EIzmParamChange);
    SetEditing(false);
    FollowLanguage(this, 170, [this](CLanguageReader& r) {
        static constexpr SLanguageRow rows[] = {
            {"", "tt_SensorParams"},
            {"title_ListSensorID", "tt_SensorList"},
            {"btn_Add", "tt_Add"},
            {"btn_Delete", "tt_Delete"},
            {"btn_CurrentSensor", "tt_CurrentSensor"},
            {"title_SensorID", "tt_SensorParamsID"},
            {"title_SensorType", "tt_SensorParamsType"},
            {"title_MaxADC", "tt_AdcRange"},
            {"RBNepod", "tt_NonRotating"},
            {"RBVrasch", "tt_Rotating"},
            {"GBParVrasch", "tt_RotationParams"},
            {"title_MaxFreq", "tt_SensorMaxSpeed"},
            {"title_ToothCount", "tt_ToothCount"},
            {"title_Time", "tt_SpeedMeasureTime"},
            {"title_Title", "tt_SensorTitle"},
            {"title_IzmParam", "tt_QuantityName"},
            {"title_Razmernost", "tt_QuantityUnit"},
            {"title_Diapaz", "tt_RangeMantissa"},
            {"GBDiapaz", "tt_RangeMultiplier"},
            {"RB_Diapaz_x10", "tt_RangeTimes10"},
            {"RB_Diapaz_x100", "tt_RangeTimes100"},
            {"RB_Diapaz_x1000", "tt_RangeTimes1000"},
            {"btn_Edit", "tt_Edit"},
            {"btn_Save", "tt_Save"},
            {"btn_Close", "tt_Close"},
        };
        KeepCaptions(r, this, rows);
    });
}

TfrmSensorParams::~TfrmSensorParams() = default;

void TfrmSensorParams::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Refreshing then would end the editing and reload entry 0 over unsaved input, so
    // the list is read anew only when the program shows the window.
    if (!event->spontaneous())
        RefreshList();
}

// Switches the widgets only: m_mode keeps its last value, and the list and the Add, Delete and
// Current buttons stay usable while editing. With on set, the rotation fields are enabled whatever
// the sensor kind, so a caller that wants them to follow the kind calls setRotationEnabled
// afterwards.
void TfrmSensorParams::SetEditing(bool on) {
    QWidget* const fields[] = {ui->GBParVrasch,    ui->EditSensorID,    ui->EditSensorType, ui->EditMaxFreq,
                               ui->EditMaxADC,     ui->EditToothCount,  ui->ComboBoxDiapaz, ui->RB_Diapaz_x10,
                               ui->RB_Diapaz_x100, ui->RB_Diapaz_x1000, ui->ComboBoxTime,   ui->ETitle,
                               ui->EIzmParam,      ui->CBRazmernost,    ui->btn_Save,       ui->RBNepod,
                               ui->RBVrasch};
    for (QWidget* field : fields)
        field->setEnabled(on);
    // After a failed load the Edit button stays off even outside editing, because the fields do
    // not belong to the selected entry. Callers therefore update m_damaged before calling this.
    ui->btn_Edit->setEnabled(!on && !m_damaged);
}

void TfrmSensorParams::setRotationEnabled(bool on) {
    for (QWidget* field :
         {static_cast<QWidget*>(ui->GBParVrasch), static_cast<QWidget*>(ui->EditMaxFreq),
          static_cast<QWidget*>(ui->EditToothCount), static_cast<QWidget*>(ui->ComboBoxTime)})
        field->setEnabled(on);
}

// Fills the unit list for a force or a torque sensor. Adding items to an empty combo box makes the
// first one current, so the index is put back to -1 and no unit appears chosen until the caller or
// the user picks one.
void TfrmSensorParams::setUnitItems(bool force) {
    ui->CBRazmernost->clear();
    ui->CBRazmernost->addItems(force ? ForceUnitItems() : TorqueUnitItems());
    ui->CBRazmernost->setCurrentIndex(-1);
}

// The index must be that of an existing entry: item() gives null outside the list, and the result
// is used unchecked.
QString TfrmSensorParams::entryFile(int index) const {
    return ui->ListSensorID->item(index)->text() + kSensorFileSuffix;
}

// An entry can be current without being selected, so both are asked for. The answer is -1 when
// nothing is selected, which btn_SaveClick takes as "no old file to remove".
int TfrmSensorParams::selectedEntry() const {
    const QListWidgetItem* current = ui->ListSensorID->currentItem();
    return current && current->isSelected() ? ui->ListSensorID->row(current) : -1;
}

// Moves the selection without loading anything: setCurrentRow emits currentRowChanged before it
// returns, and m_listing keeps the constructor's handler from acting on it. The flag ends as false
// rather than at its former value, so this must not be called inside another stretch that still
// needs it set.
void TfrmSensorParams::selectEntry(int index) {
    m_listing = true;
    ui->ListSensorID->setCurrentRow(index);
    if (index < 0)
        ui->ListSensorID->clearSelection();
    m_listing = false;
}

// Ticks and selection are lost, since every item is created anew. When no file is found, LoadEntry
// is not called and the fields keep what they showed.
void TfrmSensorParams::RefreshList() {
    SetEditing(false);
    // Clearing and filling the list can change its current row, which would otherwise load files
    // in the middle of the rebuild.
    m_listing = true;
    ui->ListSensorID->clear();
    // Hidden and system files are asked for too, as QDir leaves them out by default; a sensor file
    // with such an attribute would be missing from the list.
    const QDir dir(ProgramDir(), QStringLiteral("*.p"), QDir::Name,
                   QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : dir.entryList()) {
        // The entry is the name without its ending, so that entry + ".p" is the file again (a name
        // with ".p" inside, such as "A.p1 5.p", stays that file).
        auto* item = new QListWidgetItem(name.left(name.size() - kSensorFileSuffix.size()), ui->ListSensorID);
        // The tick marks an entry for btn_DeleteClick and is independent of the selection, which
        // decides what is loaded.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    m_listing = false;
    if (ui->ListSensorID->count() > 0)
        LoadEntry(0);
}

void TfrmSensorParams::LoadEntry(int index) {
    if (index < 0 || index >= ui->ListSensorID->count()) {
        // An index outside the list drops selection, file name and field contents, but m_record
        // keeps its last values.
        selectEntry(-1);
        m_shownFile.clear();
        ShowRecord(nullptr);
        return;
    }
    selectEntry(index);
    const QString file = entryFile(index);
    // A file that opens but holds no sensor record of a known size leaves the record as it was, as
    // one that does not open: neither loaded the entry.
    bool recognised = false;
    // The order of the && chain matters: recognised has a meaning only after ReadSensorFileAt has
    // run, and m_params reads the file only once its content was recognised.
    const bool loaded = ReadSensorFileAt(QDir(ProgramDir()).filePath(file), m_record, &recognised) &&
                        recognised && m_params.ReadSensorFile(file, m_record);
    if (!loaded) {
        // The fields still show the previous record: it is no longer that of any file, so it can
        // neither be edited over this entry nor replace nor remove it.
        m_shownFile.clear();
        m_damaged = true;
        ui->btn_Edit->setEnabled(false);
        ShowMessage(this,
                    LookupMessage(QStringLiteral("msg_SensorFileDamaged"),
                                  QStringLiteral("Файл датчика повреждён или не читается")) +
                        QStringLiteral(":\n") + file,
                    LookupMessage(QStringLiteral("msg_Error"), QStringLiteral("Ошибка")),
                    QMessageBox::Critical);
        return;
    }
    m_damaged = false;
    // Set only after a successful read, because btn_SaveClick takes this name as the file that the
    // edit may overwrite and, after a rename, remove.
    m_shownFile = file;
    ShowRecord(&m_record);
}

// Goes from record to fields and does not write m_record. Setting the title and the quantity name
// emits textChanged, so ETitleChange and EIzmParamChange run for loaded texts as well as typed
// ones.
void TfrmSensorParams::ShowRecord(const SSensorInfo* r) {
    if (!r) {
        for (QLineEdit* edit : {ui->EditSensorID, ui->EditSensorType, ui->EditMaxFreq, ui->EditMaxADC,
                                ui->EditToothCount, ui->ETitle, ui->EIzmParam})
            edit->clear();
        ui->ComboBoxDiapaz->setCurrentIndex(-1);
        ui->ComboBoxTime->setCurrentIndex(-1);
        ui->RBNepod->setChecked(true);
        setUnitItems(false);
        return;
    }
    ui->EditSensorType->setText(r->typeName());

    const SRangeSplit split = SplitRatedValue(r->RatedValue);
    // Indexed by the value of split.multiplier, so the order of the buttons must follow the order
    // of the RangeMultiplier enumerators.
    QRadioButton* const multipliers[] = {ui->RB_Diapaz_x10, ui->RB_Diapaz_x100, ui->RB_Diapaz_x1000};
    multipliers[static_cast<int>(split.multiplier)]->setChecked(true);
    ui->ComboBoxDiapaz->setCurrentIndex(split.item);

    ui->ComboBoxTime->setCurrentIndex(SpeedTimeItem(r->SpeedMeasureTime));

    ui->EditMaxFreq->setText(QString::number(r->MaxSpeed));
    ui->EditMaxADC->setText(QString::number(r->AdcFullScale));
    ui->EditToothCount->setText(QString::number(r->ToothCount));
    ui->EditSensorID->setText(QString::number(r->SensorID));

    ui->ETitle->setText(r->title());
    ui->EIzmParam->setText(r->quantityName());

    // The items must be in place before the index is set, since setUnitItems clears the list and
    // resets the index. A UnitScale of 1 then selects the second unit, while one of 5 has no item
    // and leaves the unit blank.
    setUnitItems(r->NonRotating != 0);
    ui->CBRazmernost->setCurrentIndex(r->UnitScale >= 0 && r->UnitScale <= 2 ? r->UnitScale : -1);
    if (r->NonRotating == 1)
        ui->RBNepod->setChecked(true);
    else
        ui->RBVrasch->setChecked(true);
}

// Collects the raw texts and choices and leaves the conversion to ReadSensorForm, which writes to
// m_record. It fills the existing record instead of a new one, so m_record must already hold the
// loaded file's values or the defaults set by btn_AddClick.
bool TfrmSensorParams::ReadFields() {
    SSensorFormFields f;
    f.sensorId = ui->EditSensorID->text();
    f.typeName = ui->EditSensorType->text();
    f.maxSpeed = ui->EditMaxFreq->text();
    f.adcFullScale = ui->EditMaxADC->text();
    f.toothCount = ui->EditToothCount->text();
    f.rangeText = ui->ComboBoxDiapaz->currentText();
    // x100 is also the answer when none of the three buttons is checked.
    f.multiplier = ui->RB_Diapaz_x10->isChecked()     ? RangeMultiplier::x10
                   : ui->RB_Diapaz_x1000->isChecked() ? RangeMultiplier::x1000
                                                      : RangeMultiplier::x100;
    f.speedTimeText = ui->ComboBoxTime->currentText();
    f.title = ui->ETitle->text();
    f.quantityName = ui->EIzmParam->text();
    f.unitText = ui->CBRazmernost->currentText();
    f.unitIndex = ui->CBRazmernost->currentIndex();
    f.nonRotating = ui->RBNepod->isChecked();
    // Lets the form code ask for a field's caption, so that an error can name the field as the
    // user sees it.
    f.label = [this](SSensorField field) { return fieldCaption(field); };
    const CStatus read = ReadSensorForm(f, m_record);
    if (!read) {
        ShowMessage(this, read.error(), ApplicationTitle(), QMessageBox::Critical);
        return false;
    }
    return true;
}

// Covers the fields listed here; another one gives an empty string.
QString TfrmSensorParams::fieldCaption(SSensorField field) const {
    const QLabel* label = nullptr;
    switch (field) {
    case SSensorField::SensorID:
        label = ui->title_SensorID;
        break;
    case SSensorField::AdcFullScale:
        label = ui->title_MaxADC;
        break;
    case SSensorField::MaxSpeed:
        label = ui->title_MaxFreq;
        break;
    case SSensorField::ToothCount:
        label = ui->title_ToothCount;
        break;
    case SSensorField::SpeedMeasureTime:
        label = ui->title_Time;
        break;
    case SSensorField::RatedValue:
        label = ui->title_Diapaz;
        break;
    default:
        return {};
    }
    // The caption as shown, in the language in force, without an accelerator or a colon.
    QString text = label->text();
    // A caption such as "&Teeth :" becomes "Teeth :" here; the loop then drops the colon and the
    // space before it, leaving "Teeth".
    text.remove(QLatin1Char('&'));
    while (text.endsWith(QLatin1Char(':')) || text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text.simplified();
}

// Picking another entry ends the editing without a question, and input not yet saved is
// overwritten by the loaded record. SetEditing comes second so that the Edit button follows the
// m_damaged value LoadEntry has just set.
void TfrmSensorParams::ListSensorIDClick(int row) {
    LoadEntry(row);
    SetEditing(false);
}

// The record takes the defaults while the fields are shown empty, so the user has to fill them in.
// m_shownFile is cleared so that no existing file counts as the one being edited: a save over any
// of them asks first.
void TfrmSensorParams::btn_AddClick() {
    CSensorParams::SetDefaults(m_record);
    m_damaged = false;
    m_shownFile.clear();
    ShowRecord(nullptr);
    m_mode = AddFile;
    SetEditing(true);
}

void TfrmSensorParams::btn_DeleteClick() {
    // Full file names are gathered before the question and the deletion, as RefreshList later
    // destroys the items they come from.
    QStringList ticked;
    for (int i = 0; i < ui->ListSensorID->count(); ++i)
        if (ui->ListSensorID->item(i)->checkState() == Qt::Checked)
            ticked << entryFile(i);
    if (ticked.isEmpty())
        return;
    const auto answer = ShowMessage(
        this,
        LookupMessage(QStringLiteral("msg_DeleteCheckedFiles"), QStringLiteral("Удалить отмеченные файлы?")),
        warningCaption(), QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel);
    if (answer != QMessageBox::Ok)
        return;
    QStringList failures;
    // A file that cannot be removed does not stop the others; the reasons are collected and shown
    // in one message after the list has been rebuilt from what is left.
    for (const QString& file : ticked)
        if (const CStatus removed = removeSensorFile(file); !removed)
            failures << removed.error();
    RefreshList();
    if (!failures.isEmpty())
        ShowMessage(this,
                    LookupMessage(QStringLiteral("msg_SensorFileNotRemoved"),
                                  QStringLiteral("Не удалось удалить файл датчика")) +
                        QStringLiteral(":\n") + failures.join(QLatin1Char('\n')),
                    LookupMessage(QStringLiteral("msg_Error"), QStringLiteral("Ошибка")),
                    QMessageBox::Critical);
}

void TfrmSensorParams::btn_CurrentSensorClick() {
    // The callback itself may be unset; that is treated like a slot without a sensor.
    const SSensorInfo* current = m_slots.sensorAt ? m_slots.sensorAt(0) : nullptr;
    // The whole record of slot 0 becomes the dialog's record: a save then writes that sensor as it
    // is, not its values merged into the file last loaded, and deletes no selected file.
    selectEntry(-1);
    if (!current) {
        m_shownFile.clear();
        ShowRecord(nullptr);
        return;
    }
    // This is a copy, so edits in the dialog do not change the slot's own record.
    m_record = *current;
    m_damaged = false;
    // The Save button is enabled exactly while editing, so its state tells whether Edit may be
    // offered again. This call neither starts nor ends editing.
    ui->btn_Edit->setEnabled(!ui->btn_Save->isEnabled());
    // The name is derived from the record, not read from the folder; a file of that name may not
    // exist. It lets an edit be saved under the same name without a question.
    m_shownFile = SensorFileName(m_record) + kSensorFileSuffix;
    ShowRecord(&m_record);
}

void TfrmSensorParams::btn_EditClick() {
    if (m_damaged)
        return;
    // SetEditing enables every field, so the rotation fields are narrowed to the sensor kind only
    // after it; in the other order they would stay enabled for a non-rotating sensor.
    m_mode = EditFile;
    SetEditing(true);
    setRotationEnabled(ui->RBVrasch->isChecked());
}

void TfrmSensorParams::btn_SaveClick() {
    // From here on m_record holds the values of the fields. Each early return below leaves editing
    // on, so the user can correct the input and save again.
    if (!ReadFields())
        return;
    const QString target = SensorFileName(m_record) + kSensorFileSuffix;
    // Only the file the record on screen was read from is replaced by the edit; the selected entry
    // may be one whose file did not load.
    const QString edited = m_mode == EditFile ? m_shownFile : QString();
    // Another sensor's file of the same name is replaced only when the user says so.
    if (target != edited && QFileInfo::exists(ProgramFile(target))) {
        const auto answer =
            ShowMessage(this,
                        LookupMessage(QStringLiteral("msg_ReplaceSensorFile"),
                                      QStringLiteral("Файл датчика уже существует. Заменить?")) +
                            QStringLiteral("\n") + target,
                        warningCaption(), QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel);
        if (answer != QMessageBox::Ok)
            return;
    }
    // The new file first, atomically; the old one goes only once the new one is in place, so a
    // failed write never loses the sensor.
    const CStatus written = m_params.WriteSensorFile(m_record);
    if (!written) {
        ShowMessage(this,
                    LookupMessage(QStringLiteral("msg_SensorFileNotWritten"),
                                  QStringLiteral("Не удалось записать файл датчика")) +
                        QStringLiteral(" ") + target + QStringLiteral(":\n") + written.error(),
                    LookupMessage(QStringLiteral("msg_Error"), QStringLiteral("Ошибка")),
                    QMessageBox::Critical);
        return;
    }
    // Must be read before RefreshList, which replaces the items and selects entry 0.
    const int selected = selectedEntry();
    // The old file goes only when the name changed and its entry is still the selected one. After
    // btn_CurrentSensorClick nothing is selected, so saving that sensor under a new name removes
    // no file.
    const bool renamed =
        !edited.isEmpty() && edited != target && selected >= 0 && entryFile(selected) == edited;
    const CStatus removed = renamed ? removeSensorFile(edited) : CStatus::ok();
    // Ends the editing and loads entry 0, which need not be the sensor just saved. A failed
    // removal is reported afterwards, when the list already shows both files.
    RefreshList();
    if (!removed)
        ShowMessage(
            this,
            LookupMessage(QStringLiteral("msg_OldSensorFileNotRemoved"),
                          QStringLiteral("Новый файл датчика записан, но старый не удалось удалить")) +
                QStringLiteral(" ") + target + QStringLiteral(":\n") + removed.error(),
            LookupMessage(QStringLiteral("msg_Error"), QStringLiteral("Ошибка")), QMessageBox::Critical);
}

CStatus TfrmSensorParams::removeSensorFile(const QString& file) const {
    QFile f(ProgramFile(file));
    // A file that is already gone is what a remove wants.
    if (!f.exists() || f.remove())
        return CStatus::ok();
    // The file's name comes first because btn_DeleteClick joins several of these errors into one
    // message.
    return SError{file + QStringLiteral(": ") + f.errorString()};
}

void TfrmSensorParams::btn_CloseClick() {
    close();
}

void TfrmSensorParams::RBNepodClick() {
    // SetEditing switches both radio buttons together, so the state of this one stands for
    // "editing is on" here and in RBVraschClick.
    if (ui->RBNepod->isEnabled())
        setRotationEnabled(false);
}

void TfrmSensorParams::RBVraschClick() {
    if (ui->RBNepod->isEnabled())
        setRotationEnabled(true);
}

void TfrmSensorParams::ETitleChange() {
    // setText emits textChanged and re-enters this slot with the shortened text; the nested call
    // ends when CutToFieldLimit has nothing more to cut. EIzmParamChange works the same way with
    // its own limit.
    if (const auto cut = CutToFieldLimit(ui->ETitle->text(), kTitleLimit)) {
        ui->ETitle->setText(*cut);
        ui->ETitle->setCursorPosition(static_cast<int>(cut->size()));
    }
}

void TfrmSensorParams::EIzmParamChange() {
    if (const auto cut = CutToFieldLimit(ui->EIzmParam->text(), kQuantityLimit)) {
        ui->EIzmParam->setText(*cut);
        ui->EIzmParam->setCursorPosition(static_cast<int>(cut->size()));
    }
}
