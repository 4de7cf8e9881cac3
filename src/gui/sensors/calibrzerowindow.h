#pragma once

#include <memory>

#include <QDialog>
#include <QMetaObject>

#include "core/sensors/sensorinfo.h"
#include "gui/sensors/sensorslots.h"

struct SLiveReading;
class CLanguageReader;

namespace Ui {
class TfrmCalibrZero;
}

// "Установка 0 датчика": shows the live torque of a connected sensor, takes the shown value as the
// new zero or returns to the delivered zero, and saves the corrected record into the slot (the
// running measurement converts with it from the next reading on) and into the sensor's file.
// Non-modal and on top; it follows the live readings only while it is open.
class TfrmCalibrZero final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmCalibrZero)

public:
    explicit TfrmCalibrZero(SSensorSlots sensorSlots, QWidget* parent = nullptr);
    ~TfrmCalibrZero() override;

    // Before every showing: the list of connected sensors anew, correction 0, no value shown yet,
    // and the window open, so that it receives the torque of the selected slot.
    void Prepare();
    void SelectSensor(std::int32_t id);
    // One reading of the selected slot (user-interface thread).
    void ShowLiveTorque(float ratedValue, float torque);

    int selectedSlot() const { return m_selectedSlot; }
    bool isOpen() const { return m_open; }
    double correction() const { return m_correction; }
    const SSensorInfo& recordCopy() const { return m_record; }

public slots:
    void List_SensorIDChange();
    void Btn_SetZeroClick();
    void Btn_DefClick();
    void Btn_SaveClick();
    void Btn_CloseClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setOpen(bool open);
    void readingShown(const SLiveReading& reading, float ratedValue);
    void setActionsEnabled(bool on);
    // The live value's unit: the sensor's own unit with the prefix of the displayed scale.
    QString unitText(float ratedValue) const;
    void applyLanguage(CLanguageReader& reader);
    // The texts beyond the interface text table.
    void applyOtherTexts(CLanguageReader& reader);

    std::unique_ptr<Ui::TfrmCalibrZero> ui;
    SSensorSlots m_slots;
    SSensorInfo m_record{};
    int m_selectedSlot = -1;
    bool m_open = false;
    double m_correction = 0;
    double m_lastShown = 0;
    // "&Установить 0 >>" takes a value only once one was shown since Prepare.
    bool m_haveShown = false;
    QMetaObject::Connection m_readings;
    QMetaObject::Connection m_measuring;
    bool m_filling = false;
    int m_languageGroup = 0;
};
