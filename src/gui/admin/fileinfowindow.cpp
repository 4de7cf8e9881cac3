/*
 * Builds a small fixed-size window filled by one list and ends it with close(), called by a
 * single-shot timer or by user input. The list covers the window and receives the input first, so
 * an event filter acts for it as the window's own handlers do. The timer is armed on show and
 * stopped on close or hide, which ties each run to one showing.
 */
#include "gui/admin/fileinfowindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

TfrmFileInfo::TfrmFileInfo(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmFileInfo"));
    setWindowTitle(QStringLiteral("frmFileInfo"));
    setFixedSize(273, 190);

    ListBoxInfo = new QListWidget(this);
    ListBoxInfo->setObjectName(QStringLiteral("ListBoxInfo"));
    ListBoxInfo->setFrameShape(QFrame::NoFrame);
    QFont font;
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                      QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(13);
    ListBoxInfo->setFont(font);
    // Uniform sizes require equal rows, which the 16-pixel style below provides; at most 11 whole
    // rows fit into the height of 190 (11 * 16 = 176).
    ListBoxInfo->setUniformItemSizes(true);
    ListBoxInfo->setStyleSheet(QStringLiteral("QListWidget::item { height: 16px; }"));
    ListBoxInfo->installEventFilter(this);
    // Mouse presses arrive at the viewport and key presses at the list itself, so both need the
    // filter.
    ListBoxInfo->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ListBoxInfo);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kCloseAfterMs);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TfrmFileInfo::Timer1Timer);
}

void TfrmFileInfo::Timer1Timer() {
    close();
}

void TfrmFileInfo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Starting a running timer restarts it, so each show event gives the full interval.
    Timer1->start();
}

void TfrmFileInfo::closeEvent(QCloseEvent* event) {
    Timer1->stop();
    QDialog::closeEvent(event);
}

void TfrmFileInfo::hideEvent(QHideEvent* event) {
    // A plain hide() does not pass through closeEvent, so the timer has to be stopped here as
    // well.
    Timer1->stop();
    QDialog::hideEvent(event);
}

void TfrmFileInfo::keyPressEvent(QKeyEvent* event) {
    // QDialog's handler is not called, so Escape takes the same path through close() as other
    // keys.
    event->accept();
    close();
}

void TfrmFileInfo::mousePressEvent(QMouseEvent* event) {
    event->accept();
    close();
}

bool TfrmFileInfo::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == ListBoxInfo || watched == ListBoxInfo->viewport()) &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress)) {
        close();
        // Consumes the event, so the list neither selects a row nor scrolls.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
