#include "gui/sensors/controlindic.h"

#include "core/display/displayrules.h"
#include "core/display/numberformat.h"
#include "gui/sensors/sevensegment.h"

#include <QEvent>
#include <QLabel>
#include <QRegularExpression>

namespace {

QString colourRule(const QColor& colour) {
    return QStringLiteral("color: %1;").arg(colour.name(QColor::HexArgb));
}

void setForeground(QWidget* widget, const QColor& colour) {
    if (!widget)
        return;
    // The torque colour is set with every reading. A new style sheet re-polishes the label, which
    // costs more than everything else a reading does, so a colour already in force is left alone.
    const QString rule = colourRule(colour);
    if (widget->palette().color(QPalette::Active, QPalette::WindowText) == colour &&
        widget->styleSheet().endsWith(rule))
        return;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
    // A style sheet on the window (a panel's "QLabel { color: ... }") would repaint the label's text
    // colour at the next polish and undo the palette; the label's own sheet always wins over one it
    // inherits, so the colour goes there too, next to whatever else the label's sheet says.
    static const QRegularExpression colourRules(QStringLiteral("(^|;)\\s*color\\s*:[^;]*;?"));
    QString sheet = widget->styleSheet();
    sheet.replace(colourRules, QStringLiteral("\\1"));
    sheet = sheet.trimmed();
    if (!sheet.isEmpty() && !sheet.endsWith(QLatin1Char(';')))
        sheet += QLatin1Char(';');
    widget->setStyleSheet(sheet.isEmpty() ? rule : sheet + QLatin1Char(' ') + rule);
}

} // namespace

CControlIndic::CControlIndic() : m_painter(std::make_unique<sevenseg::CPainter>()) {}

CControlIndic::~CControlIndic() = default;

void CControlIndic::AttachLabel(IndicValue kind, QLabel* label) {
    if (QLabel* previous = m_labels[index(kind)]; previous && previous != label)
        previous->removeEventFilter(m_painter.get());
    m_labels[index(kind)] = label;
    if (!label)
        return;
    label->setProperty("Tag", static_cast<int>(label->text().size()));
    label->clear();
    label->setFont(sevenseg::DisplayFont(label->font()));
    label->installEventFilter(m_painter.get());
}

void CControlIndic::SetTitlePanel(QLabel* panel) {
    m_title = panel;
}

void CControlIndic::SetErrorPanel(QWidget* panel) {
    m_error = panel;
}

void CControlIndic::setValueText(IndicValue kind, const QString& text) {
    if (QLabel* l = m_labels[index(kind)])
        l->setText(text);
}

void CControlIndic::SetTorque(float value, int decimals) {
    setValueText(IndicValue::Torque, FormatFixed(value, 10, decimals));
}

void CControlIndic::SetTemperature(float value) {
    setValueText(IndicValue::Temperature, FormatFixed(value, 10, 1));
}

void CControlIndic::SetSpeed(float value) {
    setValueText(IndicValue::Speed, display::AutoFormat(value));
}

void CControlIndic::SetPower(float value) {
    setValueText(IndicValue::Power, display::AutoFormat(value));
}

void CControlIndic::ShowNumber(int number) {
    if (m_title)
        m_title->setText(QString::number(number));
}

void CControlIndic::ShowError(bool visible) {
    if (m_error)
        m_error->setVisible(visible);
}

void CControlIndic::EnableTitle(bool enabled) {
    if (m_title)
        m_title->setEnabled(enabled);
}

void CControlIndic::SetDigitColour(const QColor& colour) {
    for (QLabel* l : m_labels)
        setForeground(l, colour);
}

void CControlIndic::SetTorqueColour(const QColor& colour) {
    setForeground(m_labels[index(IndicValue::Torque)], colour);
}

void CControlIndic::Clear() {
    for (QLabel* l : m_labels) {
        if (l)
            l->clear();
    }
    if (m_title) {
        m_title->clear();
        QPalette palette = m_title->palette();
        palette.setColor(QPalette::Window, QColor(128, 128, 128));
        m_title->setPalette(palette);
        m_title->setAutoFillBackground(true);
    }
    ShowError(false);
}

// Keeps each shadow on its value label: same place, size, font and visibility.
class CControlIndicUpg::Tracker final : public QObject {
public:
    explicit Tracker(CControlIndicUpg& owner) : m_owner(owner) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::FontChange:
        case QEvent::ParentChange:
        case QEvent::ContentsRectChange:
            for (int k = 0; k < 4; ++k) {
                if (m_owner.m_labels[static_cast<std::size_t>(k)] == watched)
                    m_owner.followLabel(static_cast<IndicValue>(k));
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    CControlIndicUpg& m_owner;
};

CControlIndicUpg::CControlIndicUpg() : m_tracker(std::make_unique<Tracker>(*this)) {}

CControlIndicUpg::~CControlIndicUpg() {
    // The shadows are ours even though their parent is the window; one the window already
    // destroyed is simply gone.
    for (QPointer<QLabel>& s : m_shadows)
        delete s.data();
}

void CControlIndicUpg::AttachLabel(IndicValue kind, QLabel* label, bool withShadow) {
    delete m_shadows[index(kind)].data();
    if (QLabel* previous = m_labels[index(kind)])
        previous->removeEventFilter(m_tracker.get());
    CControlIndic::AttachLabel(kind, label);
    if (!label || !withShadow)
        return;
    auto* shadow = new QLabel(label->parentWidget());
    shadow->setObjectName(label->objectName() + QStringLiteral("_Shadow"));
    shadow->setAttribute(Qt::WA_TransparentForMouseEvents);
    shadow->setAutoFillBackground(false);
    shadow->setProperty("Tag", label->property("Tag"));
    setForeground(shadow, QColor::fromRgb(kInitialShadowColour));
    shadow->installEventFilter(m_painter.get());
    m_shadows[index(kind)] = shadow;
    label->installEventFilter(m_tracker.get());
    followLabel(kind);
    refreshShadow(kind);
}

void CControlIndicUpg::followLabel(IndicValue kind) {
    QLabel* label = m_labels[index(kind)];
    QLabel* shadow = m_shadows[index(kind)];
    if (!label || !shadow)
        return;
    if (shadow->parentWidget() != label->parentWidget())
        shadow->setParent(label->parentWidget());
    // Fixed, so that the shadow's new text with a reading does not make its parent's layout
    // recompute (the shadow takes no part in the layout, but a size that could change asks it to).
    shadow->setFixedSize(label->size());
    shadow->move(label->pos());
    shadow->setFont(label->font());
    shadow->setAlignment(label->alignment());
    shadow->setContentsMargins(label->contentsMargins());
    shadow->setIndent(label->indent());
    shadow->setMargin(label->margin());
    shadow->setFrameStyle(label->frameStyle());
    shadow->setLineWidth(label->lineWidth());
    shadow->setVisible(m_shadowsVisible && !label->isHidden());
    shadow->stackUnder(label);
}

void CControlIndicUpg::refreshShadow(IndicValue kind) {
    QLabel* label = m_labels[index(kind)];
    QLabel* shadow = m_shadows[index(kind)];
    if (!label || !shadow)
        return;
    const int places = sevenseg::PlacesOf(*label);
    shadow->setText(display::Pad(label->text(), places));
    // The value's point takes no place of its own, so the zeros drawn fill every place its digits
    // leave free: one more than the text above has for each point.
    sevenseg::SetDrawnText(*shadow, display::Pad(sevenseg::WithoutPoints(label->text()), places));
}

void CControlIndicUpg::SetTorque(float value, int decimals) {
    CControlIndic::SetTorque(value, decimals);
    refreshShadow(IndicValue::Torque);
}

void CControlIndicUpg::SetTemperature(float value) {
    CControlIndic::SetTemperature(value);
    refreshShadow(IndicValue::Temperature);
}

void CControlIndicUpg::SetSpeed(float value) {
    CControlIndic::SetSpeed(value);
    refreshShadow(IndicValue::Speed);
}

void CControlIndicUpg::SetPower(float value) {
    CControlIndic::SetPower(value);
    refreshShadow(IndicValue::Power);
}

void CControlIndicUpg::SetShadowColour(const QColor& colour) {
    for (QLabel* s : m_shadows)
        setForeground(s, colour);
}

void CControlIndicUpg::ShowShadows(bool visible) {
    m_shadowsVisible = visible;
    for (int k = 0; k < 4; ++k)
        followLabel(static_cast<IndicValue>(k));
}

void CControlIndicUpg::Clear() {
    CControlIndic::Clear();
    for (int k = 0; k < 4; ++k)
        refreshShadow(static_cast<IndicValue>(k));
}
