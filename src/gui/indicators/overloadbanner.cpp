/*
 * Keeps a label lying over its anchor: an event filter on the anchor calls follow when it moves,
 * resizes or changes font, and follow copies the geometry and fits the bold word to it.
 * SetOverload places the banner before showing it, and ignores a repeated state.
 */
#include "gui/indicators/overloadbanner.h"

#include <QEvent>
#include <QFontMetrics>

#include <algorithm>

#include "core/language/language.h"

COverloadBanner::COverloadBanner(QWidget* anchor, QWidget* parent)
    : QLabel(LookupMessage(QStringLiteral("msg_Overload"), QStringLiteral("ПЕРЕГРУЗКА")), parent),
      m_anchor(anchor) {
    setObjectName(QStringLiteral("title_Overload"));
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    // Its own sheet, so the panel's label colours (and a theme's) never reach it.
    setStyleSheet(QStringLiteral("QLabel#title_Overload { background: #d00000; color: white;"
                                 " font-weight: bold; border-radius: 2px; }"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    if (m_anchor)
        m_anchor->installEventFilter(this);
    follow();
}

void COverloadBanner::SetOverload(bool on) {
    if (on == m_overload)
        return;
    m_overload = on;
    if (on) {
        follow();
        raise();
    }
    setVisible(on);
}

void COverloadBanner::SetText(const QString& text) {
    setText(text);
    follow();
}

bool COverloadBanner::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_anchor) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::FontChange:
            follow();
            break;
        default:
            break;
        }
    }
    return QLabel::eventFilter(watched, event);
}

void COverloadBanner::follow() {
    if (!m_anchor)
        return;
    QRect area = m_anchor->geometry();
    // geometry() is in the coordinates of the anchor's parent, so with another parent the corner
    // is mapped; that parent must then lie above the anchor in the widget tree.
    if (m_anchor->parentWidget() != parentWidget() && parentWidget())
        area.moveTopLeft(m_anchor->parentWidget()->mapTo(parentWidget(), area.topLeft()));
    // The word in bold filling most of the row's height, as long as it fits the row's width.
    QFont bold = font();
    bold.setBold(true);
    // An anchor 20 high starts at 15 pixels and steps down to the first size that fits its width
    // less 4; if none from 7 up does, 6 is used.
    int pixels = std::max(9, area.height() * 3 / 4);
    for (; pixels > 6; --pixels) {
        bold.setPixelSize(pixels);
        if (QFontMetrics(bold).horizontalAdvance(text()) <= area.width() - 4)
            break;
    }
    bold.setPixelSize(pixels);
    if (font() != bold)
        setFont(bold);
    setGeometry(area);
}
