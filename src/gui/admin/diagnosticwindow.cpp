#include "gui/admin/diagnosticwindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include "core/diagnostics/linkcounters.h"
#include "gui/admin/comporterrwindow.h"
#include "gui/common/languagerows.h"
#include "ui_diagnosticwindow.h"

namespace {

// Shows a window without blocking anyone. Opened from a modal dialog (the port setup dialog's
// "Ошибки >>"), a window owned by the main window would be blocked by that dialog, seen but not
// usable: it goes over to the modal dialog, which lives as long as the program (the windows are
// destroyed before it at the end).
void ShowWithoutBlocking(QWidget* window) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal != window && window->parentWidget() != modal) {
        const Qt::WindowFlags flags = window->windowFlags();
        window->setParent(modal, flags);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

TfrmDiagnostic::TfrmDiagnostic(SSlotLinks links, TfrmComPortErr* errorFlags, QWidget* parent)
    // A tool window of its parent: above it, not above the dialogs opened from there.
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TfrmDiagnostic>()), m_links(std::move(links)), m_errorFlags(errorFlags) {
    ui->setupUi(this);
    connect(ui->Btn_Update_ComPortErr, &QPushButton::clicked, this,
            &TfrmDiagnostic::Btn_Update_ComPortErrClick);
    connect(ui->Btn_Details, &QPushButton::clicked, this, &TfrmDiagnostic::Btn_DetailsClick);
    SelectSlot(0);
    FollowLanguage(this, 170, [this](CLanguageReader& r) {
        static constexpr SLanguageRow rows[] = {
            {"GroupBox_ComPortErr", "tt_DiagnPortErrors"},
            {"Label_NumErrors", "tt_DiagnErrorCount"},
            {"Btn_Details", "tt_DiagnDetails"},
            {"Label_ByteInBuff", "tt_DiagnBytesInBuffer"},
            {"Btn_Update_ComPortErr", "tt_DiagnRefresh"},
        };
        KeepCaptions(r, this, rows);
        m_sensorWord = r.byDefault(QStringLiteral("Titles"), QStringLiteral("tt_DiagnCaption"),
                                   QStringLiteral("Диагностика - [ДАТЧИК"));
        SelectSlot(m_slot);
    });
}

TfrmDiagnostic::~TfrmDiagnostic() = default;

void TfrmDiagnostic::SelectSlot(int slot) {
    if (slot < 0 || slot >= kSlotCount)
        return;
    m_slot = slot;
    setWindowTitle(m_sensorWord + QLatin1Char(' ') + QString::number(slot + 1) + QStringLiteral("]"));
}

void TfrmDiagnostic::RefreshPortErrors() {
    ui->Edit_NumErrors->clear();
    ui->Edit_ByteInBuff->clear();
    const auto reading = ReadPortErrors(m_links.portHandle(m_slot));
    if (!reading)
        return; // the fields stay empty; the error-flags window keeps what it showed
    ui->Edit_NumErrors->setText(QString::number(reading->errorCount));
    ui->Edit_ByteInBuff->setText(QString::number(reading->bytesInBuffer));
    if (m_errorFlags)
        m_errorFlags->ShowCounters(reading->counters);
}

void TfrmDiagnostic::ShowForSlot(int slot) {
    SelectSlot(slot);
    if (isVisible())
        RefreshPortErrors(); // already shown: no show event to refresh it
    ShowWithoutBlocking(this);
}

void TfrmDiagnostic::Btn_Update_ComPortErrClick() {
    RefreshPortErrors();
}

void TfrmDiagnostic::Btn_DetailsClick() {
    if (m_errorFlags)
        ShowWithoutBlocking(m_errorFlags);
}

void TfrmDiagnostic::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RefreshPortErrors();
}
