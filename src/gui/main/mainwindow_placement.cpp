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
#include "core/platform/storedranges.h"
#include "gui/common/messagebox.h"
#include "qcustomplot.h"

namespace {

enum : qint32 { StateNormal = 0, StateMinimised = 1, StateMaximised = 2 };

void showRegistryError(const QString& caption) {
    // No owner: the window may not be usable yet (or any more) when this comes up.
    ShowMessage(nullptr, SMessageRequest{LookupMessage(QStringLiteral("msg_RegistryFailed"),
                                                       QStringLiteral("Невозможно открыть раздел реестра")),
                                         caption, QMessageBox::Warning, QMessageBox::Ok, true});
}

} // namespace

void TfrmMain::RestorePlacement() {
    if (!CRegistryKey::exists())
        return;
    CRegistryKey key = CRegistryKey::openReadOnly();
    if (key.result() == CRegistryKey::OpenResult::Missing)
        return;
    if (!key.isOpen()) {
        showRegistryError(windowTitle());
        return;
    }
    // Every value is checked against its range first (a damaged or planted store): one out of range
    // counts as missing.
    if (const auto state = StoredRange::WindowState(key.readInt(QStringLiteral("WindowState")))) {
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

    QList<QRect> screens;
    if (const QScreen* own = this->screen())
        screens.append(own->availableGeometry());
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != this->screen())
            screens.append(screen->availableGeometry());
    const StoredRange::SPlacement stored{
        key.readInt(QStringLiteral("Left")), key.readInt(QStringLiteral("Top")),
        key.readInt(QStringLiteral("Width")), key.readInt(QStringLiteral("Height"))};
    const QRect frame = StoredRange::PlacedFrame(stored, QRect(pos(), size()), minimumSizeHint(), screens);
    resize(frame.size());
    if (const auto panel =
            StoredRange::IndicatorWidth(key.readInt(QStringLiteral("IndicatorWidth")), frame.width()))
        restoreIndicatorWidth(*panel, frame.width());
    move(frame.topLeft());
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
    CRegistryKey key = CRegistryKey::openOrCreate();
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
