// Window placement in the registry key: read once when the window is first shown, written once
// when it closes.
#include "gui/main/mainwindow.h"

#include <algorithm>
#include <cmath>

#include <QGuiApplication>
#include <QFrame>
#include <QScreen>
#include <QSplitter>

#include "core/language/language.h"
#include "core/platform/registry.h"
#include "gui/main/messagebox.h"
#include "qcustomplot.h"

namespace {

enum : qint32 { StateNormal = 0, StateMinimised = 1, StateMaximised = 2 };

void showRegistryError(const QString& caption) {
    // No owner: the window may not be usable yet (or any more) when this comes up.
    ShowMessage(nullptr, SMessageRequest{LookupMessage(QStringLiteral("msg_RegistryFailed"),
                                                       QStringLiteral("Невозможно открыть раздел реестра")),
                                         caption,
                                         QMessageBox::Warning, QMessageBox::Ok, true});
}

// A rectangle that lies on no screen any more (a monitor was removed, the resolution shrank)
// would leave the window unreachable.
bool onSomeScreen(const QRect& frame) {
    const auto screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(), [&](const QScreen* screen) {
        const QRect visible = screen->availableGeometry().intersected(frame);
        return visible.width() >= 40 && visible.height() >= 20;
    });
}

} // namespace

void TfrmMain::RestorePlacement() {
    if (!RegistryKey::exists())
        return;
    RegistryKey key = RegistryKey::openReadOnly();
    if (key.result() == RegistryKey::OpenResult::Missing)
        return;
    if (!key.isOpen()) {
        showRegistryError(windowTitle());
        return;
    }
    if (const auto state = key.readInt(QStringLiteral("WindowState"))) {
        switch (*state) {
        case StateMinimised:
            setWindowState((windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen)) |
                           Qt::WindowMinimized);
            break;
        case StateMaximised:
            setWindowState((windowState() & ~(Qt::WindowMinimized | Qt::WindowFullScreen)) |
                           Qt::WindowMaximized);
            break;
        default:
            setWindowState(windowState() &
                           ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
            break;
        }
    }
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;

    QRect frame(pos(), size());
    if (const auto left = key.readInt(QStringLiteral("Left")))
        frame.moveLeft(*left);
    if (const auto top = key.readInt(QStringLiteral("Top")))
        frame.moveTop(*top);
    if (const auto width = key.readInt(QStringLiteral("Width")))
        frame.setWidth(std::max(*width, minimumSizeHint().width()));
    if (const auto height = key.readInt(QStringLiteral("Height")))
        frame.setHeight(std::max(*height, minimumSizeHint().height()));
    resize(frame.size());
    if (const auto panel = key.readInt(QStringLiteral("IndicatorWidth")))
        restoreIndicatorWidth(*panel, frame.width());
    if (onSomeScreen(frame)) {
        move(frame.topLeft());
    } else if (const QScreen* screen = this->screen()) {
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TfrmMain::restoreIndicatorWidth(int panelWidth, int windowWidth) {
    const QList<int> sizes = m_indicatorSplitter->sizes();
    if (sizes.size() != 2)
        return;
    const int total = sizes[0] + sizes[1];
    // The window may take its restored width only later (the window system decides); the splitter
    // then shares the change out in proportion. So the panel gets now the share that becomes the
    // stored width at the restored window width.
    const int restoredTotal = total + (windowWidth - width());
    if (total <= 0 || restoredTotal <= 0)
        return;
    const int wanted =
        std::clamp(panelWidth, Panel_Backgr->minimumWidth(),
                   std::max(Panel_Backgr->minimumWidth(), restoredTotal - Chart1->minimumWidth()));
    const int now = static_cast<int>(std::lround(static_cast<double>(wanted) * total / restoredTotal));
    m_indicatorSplitter->setSizes({now, total - now});
}

void TfrmMain::SavePlacement() {
    RegistryKey key = RegistryKey::openOrCreate();
    if (!key.isOpen()) {
        showRegistryError(windowTitle());
        return;
    }
    const Qt::WindowStates state = windowState();
    const qint32 stateNumber = state & Qt::WindowMinimized                            ? StateMinimised
                               : state & (Qt::WindowMaximized | Qt::WindowFullScreen) ? StateMaximised
                                                                                      : StateNormal;
    key.writeInt(QStringLiteral("WindowState"), stateNumber);
    if (stateNumber == StateNormal) {
        key.writeInt(QStringLiteral("Left"), x());
        key.writeInt(QStringLiteral("Top"), y());
        key.writeInt(QStringLiteral("Width"), width());
        key.writeInt(QStringLiteral("Height"), height());
        key.writeInt(QStringLiteral("IndicatorWidth"), Panel_Backgr->width());
    }
    if (!key.flush())
        showRegistryError(windowTitle());
}
