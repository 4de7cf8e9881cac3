/*
 * Puts port error counters into the numbered line edits of a designer form; the constructor finds
 * the fields once by name, and ShowCounters then writes through the kept pointers.
 */
#include "gui/admin/comporterrwindow.h"

#include <QLineEdit>

#include "ui_comporterrwindow.h"
#include "gui/common/languagerows.h"

TfrmComPortErr::TfrmComPortErr(QWidget* parent)
    // A tool window of its parent: above it, not above the dialogs opened from there.
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TfrmComPortErr>()) {
    ui->setupUi(this);
    // Index i holds the field named i + 1, so m_fields[0] is EditErr1. The search has to follow
    // setupUi, which creates the fields; a name absent from the form would leave a null pointer
    // for ShowCounters to use.
    for (int i = 0; i < SPortErrorCounters::kCount; ++i)
        m_fields[i] = findChild<QLineEdit*>(QStringLiteral("EditErr%1").arg(i + 1));
    FollowLanguage(this, 170, [this](CLanguageReader& r) {
        static constexpr SLanguageRow rows[] = {
            {"", "tt_PortErrors"},
            {"Label1", "tt_PortErrBreak"},
            {"Label2", "tt_PortErrDns"},
            {"Label3", "tt_PortErrFrame"},
            {"Label4", "tt_PortErrIo"},
            {"Label5", "tt_PortErrMode"},
            {"Label6", "tt_PortErrOop"},
            {"Label7", "tt_PortErrOverrun"},
            {"Label8", "tt_PortErrPto"},
            {"Label9", "tt_PortErrRxOver"},
            {"Label10", "tt_PortErrParity"},
            {"Label11", "tt_PortErrTxFull"},
            {"Label12", "tt_PortErrTimeout"},
        };
        KeepCaptions(r, this, rows);
    });
}

// Defined here because unique_ptr needs the complete Ui type to delete it.
TfrmComPortErr::~TfrmComPortErr() = default;

void TfrmComPortErr::ShowCounters(const SPortErrorCounters& counters) {
    for (int i = 0; i < SPortErrorCounters::kCount; ++i)
        m_fields[i]->setText(QString::number(counters.values[i]));
}
