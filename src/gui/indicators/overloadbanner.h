#pragma once

#include <QLabel>
#include <QPointer>

// "ПЕРЕГРУЗКА" in white on red over the torque's caption while the torque is above the sensor's
// rated value, so the alarm does not rest on the digits' colour alone. It lies over its anchor (the
// caption row) outside every layout, so showing and hiding it moves nothing else; it changes only
// when the state does, not with every reading.
class COverloadBanner final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(COverloadBanner)

public:
    // anchor: the widget the banner covers, a child of `parent`.
    COverloadBanner(QWidget* anchor, QWidget* parent);

    void SetOverload(bool on);
    bool IsOverload() const { return m_overload; }
    // The word in the interface language.
    void SetText(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();

    QPointer<QWidget> m_anchor;
    bool m_overload = false;
};
