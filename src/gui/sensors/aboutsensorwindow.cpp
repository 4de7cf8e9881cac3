/*
 * Fills a frameless card from one sensor record and shows it centred on the primary screen.
 * ShowCard puts the texts in first, because the card's size and then its position follow from
 * them. A key, a mouse press or loss of activation ends in close(). The field titles come from a
 * language callback that lives as long as the window, while the values change only when Fill runs.
 */
#include "gui/sensors/aboutsensorwindow.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

#include "core/display/numberformat.h"
#include "core/language/language.h"
#include "core/sensors/conversions.h"
#include "ui_aboutsensorwindow.h"

TfrmAboutSensor::TfrmAboutSensor(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::TfrmAboutSensor>()) {
    ui->setupUi(this);
    setModal(false);
    // resizeEvent stretches this label over the whole card, so it must lie beneath its siblings or
    // it would cover them.
    ui->Label3D1->lower();
    // Filled but not shown.
    ui->title_Accuracy->hide();
    ui->LabelClassTochnosti->hide();
    m_languageGroup = RegisterLanguageGroup(150, [this](CLanguageReader& r) { applyLanguage(r); });
}

TfrmAboutSensor::~TfrmAboutSensor() {
    // The registered callback captures this, so it must not outlive the window.
    UnregisterLanguageGroup(m_languageGroup);
}

void TfrmAboutSensor::applyLanguage(CLanguageReader& r) {
    r.setSection(QStringLiteral("Titles"));
    if (const auto caption = r.keepIn(QStringLiteral("Menu"), QStringLiteral("cm_AboutSensor")))
        setWindowTitle(*caption);
    const std::pair<QLabel*, const char*> titles[] = {
        {ui->title_ProgramTitle, "tt_ProgramTitle"}, {ui->title_Type, "tt_SensorType"},
        {ui->title_WorksNumber, "tt_WorksNumber"},   {ui->title_RatingTorque, "tt_RatingTorque"},
        {ui->title_MaxSpeed, "tt_MaxSpeed"},         {ui->title_Accuracy, "tt_Accuracy"},
    };
    // A key that yields no text leaves its label as it was.
    for (const auto& [target, key] : titles)
        if (const auto text = r.keep(QString::fromLatin1(key)))
            target->setText(*text);
}

void TfrmAboutSensor::Fill(const SSensorInfo& r) {
    // A SensorID of 0 marks an unknown sensor.
    if (r.SensorID != 0) {
        ui->LabelSensorType->setText(ModelText(r));
        ui->LabelNumber->setText(QString::number(r.WorksNumber));
        // A rating of 50 is shown without decimals, one of 0.5 with one.
        ui->LabelTorqueRating->setText(FormatFixed(r.RatedValue, 10, r.RatedValue >= 1 ? 0 : 1));
        ui->LabelMaxFreq->setText(QString::number(r.MaxSpeed));
        ui->LabelClassTochnosti->setText(FormatFixed(r.AccuracyClass, 10, 1));
        return;
    }
    ui->LabelSensorType->setText(
        LookupMessage(QStringLiteral("msg_UnknownSensor"), QStringLiteral("Неизвестен")));
    // Emptied so that values of a previously shown sensor do not stay beside the unknown type.
    for (QLabel* label : {ui->LabelNumber, ui->LabelTorqueRating, ui->LabelMaxFreq, ui->LabelClassTochnosti})
        label->clear();
}

void TfrmAboutSensor::ShowCard(const SSensorInfo& record) {
    Fill(record);
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // rect() starts at 0,0, so only its size matters here: a 400x300 card in a 1920x1040 area
        // at the origin goes to 760,370.
        QRect frame = rect();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
    raise();
    activateWindow();
}

bool TfrmAboutSensor::event(QEvent* event) {
    // A card whose focus went to another window would stay on top of it without its keys: it goes
    // as it would at a key or a press.
    if (event->type() == QEvent::WindowDeactivate && isVisible())
        close();
    // The base class still gets the event and dispatches keys, presses and resizes to the handlers
    // below.
    return QDialog::event(event);
}

// QDialog's own key handling is bypassed, so Escape takes the same close() path as other keys.
void TfrmAboutSensor::keyPressEvent(QKeyEvent* event) {
    event->accept();
    close();
}

void TfrmAboutSensor::mousePressEvent(QMouseEvent* event) {
    // The labels do not take the press, so a press on any of them arrives here too.
    event->accept();
    close();
}

void TfrmAboutSensor::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    ui->Label3D1->setGeometry(rect());
}
