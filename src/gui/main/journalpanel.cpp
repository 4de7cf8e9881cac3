/*
 * Keeps the reason for a stopped journal visible in the status bar, driven by three signals of the
 * journal keeper. A stop sets the text and may open a message box, a resume clears the text, and a
 * new journal also allows the box again. Text changes go through showText, which keeps layout,
 * painting and visibility in step with m_text.
 */
#include "gui/main/journalpanel.h"

#include <QPainter>

#include <algorithm>

#include "core/language/language.h"
#include "gui/common/application.h"
#include "core/session/journalkeeper.h"
#include "gui/common/messagebox.h"

CJournalPanel::CJournalPanel(CJournalKeeper& keeper, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("StatusBar1_Journal"));
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setContentsMargins(4, 0, 4, 0);
    hide();
    connect(&keeper, &CJournalKeeper::journalStopped, this, &CJournalPanel::stopped);
    // m_told stays set here: a journal that stops, resumes and stops again shows its second stop
    // in the panel only.
    connect(&keeper, &CJournalKeeper::journalResumed, this, [this] { showText(QString()); });
    connect(&keeper, &CJournalKeeper::journalStarted, this, [this] {
        m_told = false;
        showText(QString());
    });
}

void CJournalPanel::stopped(const QString& reason) {
    const QString text = LookupMessage(QStringLiteral("msg_JournalNotWritten"),
                                       QStringLiteral("Журнал эксперимента не пишется")) +
                         QStringLiteral(": ") + reason;
    showText(text);
    setToolTip(text);
    if (m_told)
        return;
    // Set before the box opens, so that a further stop arriving while the box waits for its answer
    // updates the panel without opening a second box.
    m_told = true;
    ShowMessage(window(),
                text + QStringLiteral("\n\n") +
                    LookupMessage(QStringLiteral("msg_JournalRetries"),
                                  QStringLiteral("Показания сохраняются в памяти; журнал допишется, когда "
                                                 "место на диске освободится.")),
                LookupMessage(QStringLiteral("msg_Warning"), QStringLiteral("Предупреждение")),
                QMessageBox::Warning);
}

void CJournalPanel::showText(const QString& text) {
    // The width follows the text, so a change needs a new layout as well as a repaint; the same
    // reason reported again costs neither.
    if (text != m_text) {
        m_text = text;
        updateGeometry();
        update();
    }
    setVisible(!text.isEmpty());
}

QSize CJournalPanel::sizeHint() const {
    const QMargins margins = contentsMargins();
    const int frame = 2 * frameWidth();
    // Never wider than this: a long reason must not widen the window; the tooltip has it whole.
    const int widest = fontMetrics().averageCharWidth() * kWidestChars;
    // With an average character 7 pixels wide the limit is 44 * 7 = 308: a text of 500 pixels asks
    // for 308 plus margins and frame, one of 200 for 200 plus the same.
    return {std::min(fontMetrics().horizontalAdvance(m_text), widest) + margins.left() + margins.right() +
                frame,
            fontMetrics().height() + margins.top() + margins.bottom() + frame};
}

void CJournalPanel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(0xb0, 0x00, 0x00)); // the alarm red of a fault, readable on any theme's bar
    // Cut to the width really given, which can be less than sizeHint because the minimum width is
    // 0.
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(m_text, Qt::ElideRight, contentsRect().width()));
}
