#pragma once

#include <memory>

#include <QDialog>
#include <QString>

#include "core/result.h"
#include "core/sensors/sensorcheck.h"
#include "core/sensors/sensorinfo.h"
#include "core/sensors/sensorparams.h"
#include "gui/sensors/sensorslots.h"

namespace Ui {
class TfrmSensorParams;
}

// "Параметры датчика": browses, adds, edits and deletes the sensor files of the program folder.
// Non-modal and on top. It edits one record at a time, the dialog's own, and never touches
// sensors.dat.
class TfrmSensorParams final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmSensorParams)

public:
    enum Mode { NoEdit = 0, EditFile = 1, AddFile = 2 };

    explicit TfrmSensorParams(SSensorSlots sensorSlots, QWidget* parent = nullptr);
    ~TfrmSensorParams() override;

    int mode() const { return m_mode; }
    const SSensorInfo& record() const { return m_record; }

    // Enables the fields and "Сохранить" exactly when on, "Редактировать" exactly when not.
    void SetEditing(bool on);
    // Editing off; the list anew from the "*.p" files; entry 0 loaded when there is one.
    void RefreshList();
    // -1 shows no record; otherwise selects the entry and reads its file into the dialog's record
    // (a failed read leaves the record and the fields as they were).
    void LoadEntry(int index);
    // null shows empty fields.
    void ShowRecord(const SSensorInfo* record);
    // The fields into the dialog's record; false (after saying why) when one does not convert.
    bool ReadFields();

public slots:
    void ListSensorIDClick(int row);
    void btn_AddClick();
    void btn_DeleteClick();
    void btn_CurrentSensorClick();
    void btn_EditClick();
    void btn_SaveClick();
    void btn_CloseClick();
    void RBNepodClick();
    void RBVraschClick();
    void ETitleChange();
    void EIzmParamChange();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setRotationEnabled(bool on);
    void setUnitItems(bool force);
    QString entryFile(int index) const;
    int selectedEntry() const;
    QString fieldCaption(SSensorField field) const;
    // Removes a sensor file of the program folder; the file's name and the system's reason when it
    // stays.
    CStatus removeSensorFile(const QString& file) const;
    void selectEntry(int index);

    std::unique_ptr<Ui::TfrmSensorParams> ui;
    SSensorSlots m_slots;
    CSensorParams m_params;
    SSensorInfo m_record{};
    int m_mode = NoEdit;
    // The file the record on screen came from, when it came from one: saving over it needs no
    // question, saving over any other existing file does.
    QString m_shownFile;
    // The entry last selected did not load: the fields show an earlier record, not its file's.
    bool m_damaged = false;
    // Set while the list is filled or selected from code, so that its change is not a user's click.
    bool m_listing = false;
};
