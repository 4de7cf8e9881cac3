/*
 * Shortens long combo box texts in the middle, in the closed box through a paint event filter and
 * in the open list through the view's own elide mode.
 */
#include "gui/settings/middleelide.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace {

// Paints the closed box itself, as QComboBox does, with the current text cut in the middle.
class CMiddleElidePainter final : public QObject {
public:
    // The box is also the parent, so the filter is deleted with it.
    explicit CMiddleElidePainter(QComboBox* box) : QObject(box), m_box(box) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_box || event->type() != QEvent::Paint || m_box->isEditable())
            return false;
        QStylePainter painter(m_box);
        QStyleOptionComboBox option;
        option.initFrom(m_box);
        option.currentText = m_box->currentText();
        option.currentIcon = m_box->itemIcon(m_box->currentIndex());
        option.iconSize = m_box->iconSize();
        option.frame = m_box->hasFrame();
        option.editable = false;
        const QRect text =
            m_box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, m_box);
        // Cut only after the edit field has been measured; max keeps the width from going negative
        // in a very narrow box.
        option.currentText = m_box->fontMetrics().elidedText(option.currentText, Qt::ElideMiddle,
                                                             std::max(0, text.width() - 4));
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
        // Returning true stops QComboBox from painting the full text over this.
        return true;
    }

private:
    QComboBox* m_box;
};

} // namespace

void ElideInTheMiddle(QComboBox* box) {
    box->installEventFilter(new CMiddleElidePainter(box));
    box->view()->setTextElideMode(Qt::ElideMiddle);
}
