#pragma once

#include <QFrame>

#include <array>
#include <memory>
#include <optional>

#include "core/calculations/derivedchannels.h"

class CControlIndicUpg;
class QLabel;
struct SLiveReading;

// The indicator of the channels a bench derives from two slots: efficiency η in %, speed ratio i
// and torque ratio, each on a seven-segment row of its own. It keeps the newest reading of the
// input and of the output slot and computes the three values again from each new one
// (DeriveChannels), so it shows what the exports and the command line show. A blank value leaves
// its row unlit, the display's blank: never 0, never infinite.
//
// Object names: "DerivedPanel"; inside it "LabelEfficiency", "LabelSpeedRatio", "LabelTorqueRatio"
// and their captions "title_Efficiency", "title_SpeedRatio", "title_TorqueRatio".
class CDerivedIndicator final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CDerivedIndicator)

public:
    static constexpr int kEfficiencyDecimals = 1;
    static constexpr int kRatioDecimals = 3;

    explicit CDerivedIndicator(QWidget* parent = nullptr);
    ~CDerivedIndicator() override;

    // The pair of the settings (INPUT_SLOT, OUTPUT_SLOT) and the input slot's sensor, whose rated
    // power sets where the efficiency turns blank. Forgets the readings kept so far.
    void SetPair(const SSlotPair& pair, const SSensorInfo* inputSensor);
    const SSlotPair& Pair() const { return m_pair; }

    // A reading of any slot; only those of the pair count.
    void ShowReading(const SLiveReading& reading);
    // Every row blank, the readings kept so far forgotten (a new measurement, a stop).
    void Clear();

    const SDerivedValues& Values() const { return m_values; }

private:
    void show(const SDerivedValues& values);

    SSlotPair m_pair;
    SDerivedLimits m_limits;
    std::optional<SShaftReading> m_input;
    std::optional<SShaftReading> m_output;
    SDerivedValues m_values;
    // One indicator per row: each row is blanked on its own.
    std::array<std::unique_ptr<CControlIndicUpg>, 3> m_rows;
};
