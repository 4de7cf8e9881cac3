#pragma once

#include <QFont>
#include <QObject>
#include <QPointer>

#include <vector>

class QLabel;
class QWidget;

// Sizes the indicator panel's digits to the panel, so they can be read from across the bench: the
// big values as large as their places fit the panel's width and as its height leaves room for, the
// small value and the captions growing along with them (never below their design size). Widening the
// panel or maximising the window makes the digits grow; the panel's size alone decides, so nothing
// here runs per reading.
class CIndicatorScaler final : public QObject {
    Q_DISABLE_COPY_MOVE(CIndicatorScaler)

public:
    struct Controls {
        QWidget* area = nullptr;             // the panel whose size bounds everything
        std::vector<QLabel*> values;         // the big seven-segment values, one row each
        std::vector<QLabel*> smallValues;    // seven-segment values of a smaller row (temperature)
        std::vector<QLabel*> captions;       // texts that grow with the digits
        std::vector<QWidget*> alwaysCounted; // rows shown now and then, whose room is kept anyway
        std::vector<QWidget*> watched;       // widgets whose showing or hiding changes the rows
    };

    // The digits' size relative to the big values: the small ones and the captions.
    static constexpr double kSmallValueShare = 0.45;
    static constexpr double kCaptionShare = 0.34;
    // The smallest big digits, whatever the panel's size.
    static constexpr int kMinimumPixels = 12;

    explicit CIndicatorScaler(Controls controls, QObject* parent = nullptr);

    // Sizes everything to the panel as it is now.
    void Rescale();
    int DigitPixels() const { return m_digitPixels; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Horizontal room of a value label: the panel's width less every margin and frame between the
    // two (each row holds its value alone, so the label is as wide as its row).
    int valueWidth(const QLabel& label) const;
    // The panel's height less everything that is not a big value.
    int heightForValues() const;
    void apply(int digitPixels);

    Controls m_controls;
    std::vector<QFont> m_smallDesign;
    std::vector<QFont> m_captionDesign;
    int m_digitPixels = 0;
    bool m_rescaling = false;
};
