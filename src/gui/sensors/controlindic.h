#pragma once

#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QString>

#include <array>
#include <memory>

namespace sevenseg {
class CPainter;
}

// The four values an indicator shows.
enum class IndicValue { Torque = 0, Speed = 1, Temperature = 2, Power = 3 };

// The digital indicator of one sensor slot: references to the main window's value labels, its
// title panel (sensor ID) and its error panel (link lost), and the rules for writing values into
// them. It owns none of them; any may be missing, and then the operation on it does nothing.
class CControlIndic {
public:
    CControlIndic();
    ~CControlIndic();
    Q_DISABLE_COPY_MOVE(CControlIndic)

    // Stores the label, keeps the length of its design caption as its number of places (property
    // "Tag"), clears the caption and gives it the seven-segment look.
    void AttachLabel(IndicValue kind, QLabel* label);
    void SetTitlePanel(QLabel* panel);
    void SetErrorPanel(QWidget* panel);

    void SetTorque(float value, int decimals); // fixed notation, that many decimals
    void SetTemperature(float value);          // fixed notation, 1 decimal
    void SetSpeed(float value);                // automatic format, magnitude
    void SetPower(float value);                // automatic format, magnitude

    void ShowNumber(int number);
    void ShowError(bool visible);
    void EnableTitle(bool enabled);
    void SetDigitColour(const QColor& colour);
    // The torque label alone: red while the torque is above the rated value.
    void SetTorqueColour(const QColor& colour);
    void Clear();

    QLabel* label(IndicValue kind) const { return m_labels[index(kind)]; }
    QLabel* titlePanel() const { return m_title; }
    QWidget* errorPanel() const { return m_error; }

protected:
    static std::size_t index(IndicValue kind) { return static_cast<std::size_t>(kind); }
    void setValueText(IndicValue kind, const QString& text);

    std::array<QPointer<QLabel>, 4> m_labels;
    QPointer<QLabel> m_title;
    QPointer<QWidget> m_error;
    std::unique_ptr<sevenseg::CPainter> m_painter;
};

// An indicator that also draws the unlit digits: behind each value label a shadow label of the
// same geometry and font shows dim zeros in the places the value leaves free. The shadows belong to
// the indicator and follow their value label when it moves, is resized, changes font or is hidden.
class CControlIndicUpg final : public CControlIndic {
public:
    // The colour a shadow starts with, before the theme sets the unlit-digit colour.
    static constexpr QRgb kInitialShadowColour = 0xFF45488D; // red 69, green 72, blue 141

    CControlIndicUpg();
    ~CControlIndicUpg();
    Q_DISABLE_COPY_MOVE(CControlIndicUpg)

    void AttachLabel(IndicValue kind, QLabel* label, bool withShadow);

    void SetTorque(float value, int decimals);
    void SetTemperature(float value);
    void SetSpeed(float value);
    void SetPower(float value);

    void SetShadowColour(const QColor& colour);
    void ShowShadows(bool visible);
    void Clear();

    QLabel* shadow(IndicValue kind) const { return m_shadows[index(kind)]; }

private:
    class Tracker;

    void refreshShadow(IndicValue kind);
    void followLabel(IndicValue kind);

    std::array<QPointer<QLabel>, 4> m_shadows;
    std::unique_ptr<Tracker> m_tracker;
    bool m_shadowsVisible = true;
};
