/*
 * Builds a frameless about box in code and keeps its captions in the interface language. The
 * constructor lays the labels and the OK button on one background frame; PrepareAbout later fills
 * in the title and, when the version file can be read, the version. That success sets
 * m_versionRead, which tells the language callback to leave the version label alone from then on.
 * The window centres itself on each show event and closes on OK or on a key press.
 */
#include "gui/admin/aboutwindow.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "core/version/programversion.h"
#include "gui/common/application.h"
#include "gui/common/languagerows.h"

namespace {
constexpr int kClientWidth = 270;
constexpr int kClientHeight = 310;
} // namespace

TfrmAbout::TfrmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmAbout"));
    setFixedSize(kClientWidth, kClientHeight);
    // Non-modal, so the other windows stay usable while this one is on top.
    setModal(false);

    // The background label fills the window; everything else lies on it.
    auto* background = new QFrame(this);
    background->setObjectName(QStringLiteral("Label_Background"));
    background->setGeometry(0, 0, kClientWidth, kClientHeight);
    // The object name in the selector confines the border and gradient to this frame. QLabel
    // derives from QFrame, so a bare QFrame rule would draw them around every label as well.
    background->setStyleSheet(QStringLiteral(
        "QFrame#Label_Background { border: 1px solid #3c4654;"
        "  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f7f9fc, stop:1 #dfe6ef); }"
        "QLabel { color: #1c232c; background: transparent; }"));

    auto* layout = new QVBoxLayout(background);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->setSpacing(6);

    Label_ProgramTitle = new QLabel(background);
    Label_ProgramTitle->setObjectName(QStringLiteral("Label_ProgramTitle"));
    QFont titleFont = Label_ProgramTitle->font();
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    Label_ProgramTitle->setFont(titleFont);
    Label_ProgramTitle->setAlignment(Qt::AlignCenter);
    Label_ProgramTitle->setWordWrap(true);
    Label_ProgramTitle->setFixedSize(233, 49);
    layout->addWidget(Label_ProgramTitle, 0, Qt::AlignHCenter);

    auto* rule = new QFrame(background);
    rule->setObjectName(QStringLiteral("Bevel1"));
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: black;"));
    layout->addWidget(rule);

    Label_Version = new QLabel(QStringLiteral("Номер версии"), background);
    Label_Version->setObjectName(QStringLiteral("Label_Version"));
    QFont versionFont = Label_Version->font();
    versionFont.setBold(true);
    Label_Version->setFont(versionFont);
    Label_Version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(Label_Version);

    layout->addSpacing(10);
    const QString lines[] = {
        QStringLiteral("Программа отображения результатов измерений датчиков крутящего момента"),
        QString(),
        QStringLiteral("Производитель: KALDEX"),
        QStringLiteral("Датчики крутящего момента и испытательные стенды"),
    };
    int number = 0;
    for (const QString& line : lines) {
        auto* text = new QLabel(line, background);
        // The counter starts at 1 and includes the empty second line, so the maker's line is
        // Label_Line3. The language rows below use these names; adding or moving a line means
        // updating them.
        text->setObjectName(QStringLiteral("Label_Line%1").arg(++number));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        layout->addWidget(text);
    }
    layout->addStretch(1);

    btn_OK = new QPushButton(QStringLiteral("OK"), background);
    btn_OK->setObjectName(QStringLiteral("btn_OK"));
    btn_OK->setDefault(true);
    btn_OK->setMinimumWidth(80);
    // The filter sees key presses before the button does, which would otherwise consume some of
    // them, such as Space.
    btn_OK->installEventFilter(this);
    connect(btn_OK, &QPushButton::clicked, this, &TfrmAbout::close);
    layout->addWidget(btn_OK, 0, Qt::AlignHCenter);

    // Not part of the interface text table: created after it first ran, the window takes the
    // language in force at once and follows every later change.
    FollowLanguage(this, 180, [this](CLanguageReader& r) {
        static constexpr SLanguageRow rows[] = {
            {"Label_Version", "tt_VersionNumber"},
            {"Label_Line1", "tt_AboutProgram"},
            {"Label_Line3", "tt_AboutMaker"},
            {"Label_Line4", "tt_AboutProducts"},
        };
        // Once the label shows the text from the version file, its row is skipped, or a language
        // change would put the caption back. Label_Version must therefore stay first in rows,
        // since subspan(1) drops the first entry.
        if (!m_versionRead)
            KeepCaptions(r, this, rows);
        else
            KeepCaptions(r, this, std::span(rows).subspan(1));
    });
}

void TfrmAbout::PrepareAbout() {
    Label_ProgramTitle->setText(ApplicationTitle());
    // When the file cannot be read, the label keeps its present text and the flag its value, so a
    // label still showing the caption goes on following the language.
    if (const auto version = ReadVersionFile(VersionFilePath())) {
        Label_Version->setText(*version);
        m_versionRead = true;
    }
}

void TfrmAbout::keyPressEvent(QKeyEvent* event) {
    // The QDialog handler is not called, so Escape goes through close() like the other keys
    // instead of reject().
    event->accept();
    close();
}

bool TfrmAbout::eventFilter(QObject* watched, QEvent* event) {
    // The OK button has the focus; any key on it closes the window as well.
    if (watched == btn_OK && event->type() == QEvent::KeyPress) {
        close();
        // Returning true stops the event here, so the key does not press the button as well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmAbout::showEvent(QShowEvent* event) {
    // Without a screen the position is left alone. Otherwise the available area, which excludes
    // taskbars, sets the centre: 1920 x 1040 at the origin puts the top-left corner at (825, 365).
    if (const QScreen* screen = this->screen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}
