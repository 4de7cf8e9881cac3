/*
 * Ties the lifetime of the lab publisher and its feed to the window and to the lab settings.
 * Construction and each settings change lead to apply, which tears down the old pair and builds a
 * new one; a change during a measurement only sets m_pending, and the end of the measurement then
 * triggers apply. Readings go from the window's live readings through the feed to the publisher,
 * while connection states come back from the publisher's thread to the panel by queued calls.
 */
#include "gui/lab/lablink.h"

#include "core/lab/labconnection.h"
#include "core/lab/labfeed.h"
#include "core/platform/trace.h"
#include "core/session/experiment.h"
#include "core/session/measurementsession.h"
#include "core/settings/settings.h"
#include "gui/lab/labpanel.h"
#include "gui/main/mainwindow.h"
#include "gui/sensors/sensorslots.h"

#include <QMetaObject>
#include <QPointer>

CLabLink::CLabLink(TfrmMain& window, CLabPanel& panel) : QObject(&window), m_window(window), m_panel(panel) {
    // Queued, so apply replaces the feed from the event loop and not in the middle of the signal's
    // emission.
    connect(&window.liveReadings(), &CLiveReadings::measuringChanged, this, [this](bool measuring) {
        if (!measuring && m_pending)
            QMetaObject::invokeMethod(this, &CLabLink::apply, Qt::QueuedConnection);
    });
    connect(&window, &TfrmMain::experimentSaved, this, [this](const QString& path) {
        if (m_feed)
            m_feed->Saved(path);
    });
    apply();
}

// The publisher goes first: its thread ends (with "offline" said) before the window does.
CLabLink::~CLabLink() {
    // Deleted by hand although it is a child of this object: QObject would delete it only after
    // the members, and so after the publisher's release here.
    delete m_feed;
    m_feed = nullptr;
    m_publisher.reset();
}

void CLabLink::SettingsChanged() {
    if (m_window.session().measuring()) {
        // Several changes during one measurement end in a single apply, which reads the settings
        // as they are then.
        m_pending = true;
        return;
    }
    apply();
}

void CLabLink::apply() {
    m_pending = false;
    delete m_feed;
    m_feed = nullptr;
    m_publisher.reset();
    const SLabSettings settings = ReadLabSettings();
    // Without a URL both pointers stay null, so experimentSaved finds no feed and does nothing.
    if (settings.url.isEmpty()) {
        m_panel.showOff();
        return;
    }
    CExpected<SLabConnection> connection = LabConnectionOf(settings, QStringLiteral("momentrix"));
    if (!connection) {
        Trace(QStringLiteral("Брокер: ") + connection.error());
        m_panel.showProblem(connection.error());
        return;
    }
    m_panel.showState({});
    // Reported on the publisher's thread; shown on the window's. A report still queued when the
    // link is gone is dropped with it.
    QPointer<CLabPanel> panel(&m_panel);
    // The QPointer is tested when the queued call runs, as the panel belongs to the status bar and
    // may be gone by then.
    m_publisher = std::make_shared<CLabPublisher>(*connection, [this, panel](const SLabState& state) {
        QMetaObject::invokeMethod(
            this,
            [panel, state] {
                if (panel)
                    panel->showState(state);
            },
            Qt::QueuedConnection);
    });
    TfrmMain* window = &m_window;
    // Reads the window at the time of the call, not now, and returns copies; without a current
    // sensor x.sensor keeps its default.
    auto experiment = [window] {
        SLabExperiment x;
        x.header = window->experiment().header();
        if (const SSensorInfo* sensor = window->CurrentSensor())
            x.sensor = *sensor;
        for (int i = 0; i < static_cast<int>(x.titles.size()); ++i)
            x.titles[static_cast<std::size_t>(i)] = window->experiment().title(i);
        const SProgramOptions& options = ProgramOptions();
        x.averaging = options.PeriodMomentSec;
        x.filter = options.TypeFilter;
        x.negativePower = options.NegativePower;
        return x;
    };
    auto sensors = [window] {
        std::array<std::optional<SSensorInfo>, 4> records;
        const SSensorSlots slotRecords = window->sensorSlots();
        // An unset sensorAt or a null record leaves that slot's entry empty. The array's four
        // places must cover kSlotCount.
        for (int slot = 0; slot < SSensorSlots::kSlotCount; ++slot)
            if (const SSensorInfo* record = slotRecords.sensorAt ? slotRecords.sensorAt(slot) : nullptr)
                records[static_cast<std::size_t>(slot)] = *record;
        return records;
    };
    m_feed = new CLabFeed(m_window.liveReadings(), m_publisher, experiment, sensors, this);
}
