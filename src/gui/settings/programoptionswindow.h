#pragma once

#include <QDialog>

#include "core/calculations/derivedchannels.h"

#include <functional>
#include <memory>

class QLineEdit;

namespace Ui {
class TfrmProgramOptions;
}

// "Настройки программы": whether the main window stays on top of all other windows, whether a
// measurement whose link failed reconnects ("Переподключаться после потери связи"), and the bench's
// sensors: how many slots it has ("Число датчиков"), which two of them the derived channels take as
// "вход" and "выход", and whether a lost link on one slot stops all of them. The choices are kept in
// the settings file; staying on top is applied at start and on OK, reconnecting at the next link
// failure, the sensors at the next opening of the port setup and the next start. The pair and the
// lost-link choice mean nothing to a one-sensor bench and are shown only for two sensors or more.
// For the Administrator and the Developer it also edits section [Network], the lab's MQTT broker
// (docs/lab.md): the address, the bench name, the user, the password's FILE (the password itself is
// never shown nor asked for here) and the TLS authority; OK checks them and announces the change,
// so the bench connects anew at once.
class TfrmProgramOptions final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmProgramOptions)

public:
    using StayOnTopSetter = std::function<void(bool)>;

    // Reads the stored choice and hands it to setStayOnTop.
    explicit TfrmProgramOptions(StayOnTopSetter setStayOnTop, QWidget* parent = nullptr);
    ~TfrmProgramOptions() override;

signals:
    // OK changed section [Network].
    void networkSettingsChanged();
    // OK stored another number of sensors, pair or lost-link choice.
    void benchSlotsChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void btn_OKClick();
    // The [Network] keys as typed; false (with a message) when they cannot be used.
    bool checkNetwork();
    void chooseFile(QLineEdit* edit);
    // The pair lists offer the slots 1 .. count, each with its title; the pair stays where it can.
    void fillPairLists(int count, const SSlotPair& pair);
    void EditSensorCountChange(int count);
    // A slot chosen on one side that the other side holds swaps them: the pair stays two slots.
    void pairChosen(bool input);
    SSlotPair shownPair() const;

    std::unique_ptr<Ui::TfrmProgramOptions> ui;
    StayOnTopSetter m_setStayOnTop;
    bool m_stayOnTop = false;
    int m_roleHook = 0;
    SSlotPair m_pair; // as shown, to swap back to
};
