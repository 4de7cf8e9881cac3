#include "gui/admin/comporterrwindow.h"

#include <QLineEdit>

#include "ui_comporterrwindow.h"

TfrmComPortErr::TfrmComPortErr(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TfrmComPortErr>()) {
    ui->setupUi(this);
    for (int i = 0; i < SPortErrorCounters::kCount; ++i)
        m_fields[i] = findChild<QLineEdit*>(QStringLiteral("EditErr%1").arg(i + 1));
}

TfrmComPortErr::~TfrmComPortErr() = default;

void TfrmComPortErr::ShowCounters(const SPortErrorCounters& counters) {
    for (int i = 0; i < SPortErrorCounters::kCount; ++i)
        m_fields[i]->setText(QString::number(counters.values[i]));
}
