#include "core/session/measurementsession.h"

#include <algorithm>
#include <mutex>
#include <set>

#include <QCoreApplication>
#include <QEvent>

#include "core/measurement/sensorwait.h"
#include "core/platform/tickcount.h"
#include "core/platform/trace.h"
#include "core/session/slotreconnect.h"
#include "core/settings/settings.h"
#include "senslink/senslink.h"

using session::CSlotReconnector;
using session::TViewThread;

namespace {

// The ID is asked for this often while the session's thread goes on serving its events. The
// library answers from memory, so a short interval costs nothing and keeps the wait close to
// kSensorIdTimeoutMs.
constexpr int kIdPollMs = 20;

// The library's message, carried to the session's thread.
class LibraryMessageEvent final : public QEvent {
public:
    LibraryMessageEvent(std::uint32_t message, std::int32_t wParam, std::int32_t lParam)
        : QEvent(type()), message(message), wParam(wParam), lParam(lParam) {}
    static QEvent::Type type() {
        static const auto registered = static_cast<QEvent::Type>(QEvent::registerEventType());
        return registered;
    }
    const std::uint32_t message;
    const std::int32_t wParam;
    const std::int32_t lParam;
};

// The sessions a library message may be posted to: one is removed before it goes, so a message
// from the library's thread never reaches a session being destroyed.
std::mutex g_liveLock;
std::set<const void*>& LiveSessions() {
    static std::set<const void*> sessions;
    return sessions;
}

bool DefaultLookup(std::int32_t id, SSensorInfo& record, LookupStore* store) {
    return CSensorParams().Lookup(id, record, store);
}

} // namespace

CMeasurementSession::CMeasurementSession(QObject* parent)
    : QObject(parent), m_liveReadings(this), m_lookup(DefaultLookup) {
    qRegisterMetaType<SLiveReading>();
    qRegisterMetaType<CMeasurementSession::SConnectOutcome>();
    qRegisterMetaType<CMeasurementSession::LinkLoss>();
    m_idTimer.setObjectName(QStringLiteral("Timer_WaitID"));
    m_idTimer.setInterval(kIdPollMs);
    connect(&m_idTimer, &QTimer::timeout, this, &CMeasurementSession::pollIds);
    std::lock_guard lock(g_liveLock);
    LiveSessions().insert(this);
}

CMeasurementSession::~CMeasurementSession() {
    {
        std::lock_guard lock(g_liveLock);
        LiveSessions().erase(this);
    }
    // No publication: the observers may be gone already.
    m_measuring = false;
    m_idTimer.stop();
    if (m_reconnector)
        m_reconnector->Cancel();
    // Closing the ports ends a library call a reader is in at once, so the wait cannot hang.
    for (int slot = 0; slot < kSlotCount; ++slot)
        _ClosePort(m_handles[static_cast<std::size_t>(slot)]);
    retireReaders(true);
}

void CMeasurementSession::PostLibraryMessage(void* target, std::uint32_t message, std::int32_t wParam,
                                             std::int32_t lParam) {
    std::lock_guard lock(g_liveLock);
    if (target == nullptr || LiveSessions().count(target) == 0)
        return;
    QCoreApplication::postEvent(static_cast<CMeasurementSession*>(target),
                                new LibraryMessageEvent(message, wParam, lParam));
}

void CMeasurementSession::customEvent(QEvent* event) {
    if (event->type() != LibraryMessageEvent::type()) {
        QObject::customEvent(event);
        return;
    }
    const auto* message = static_cast<LibraryMessageEvent*>(event);
    if (message->message == SENSLINK_MSG_PORT_LOST)
        onPortLost(message->wParam);
    else
        emit libraryMessage(message->message, message->wParam, message->lParam);
}

void CMeasurementSession::setSensorLookup(SensorLookup lookup) {
    m_lookup = lookup ? std::move(lookup) : SensorLookup(DefaultLookup);
}

// ---- state ----

bool CMeasurementSession::reconnecting() const {
    return m_reconnector && m_reconnector->IsAnyActive();
}

std::int32_t CMeasurementSession::slotHandle(int slot) const {
    return validSlot(slot) ? m_handles[static_cast<std::size_t>(slot)] : -1;
}

int CMeasurementSession::slotPort(int slot) const {
    return validSlot(slot) ? m_ports[static_cast<std::size_t>(slot)] : 0;
}

const SSensorInfo* CMeasurementSession::slotSensor(int slot) const {
    if (!validSlot(slot) || !m_sensors[static_cast<std::size_t>(slot)])
        return nullptr;
    return &*m_sensors[static_cast<std::size_t>(slot)];
}

std::optional<TViewThread::SConversion> CMeasurementSession::slotConversion(int slot) const {
    const TViewThread* reader = slotReader(slot);
    if (!reader)
        return std::nullopt;
    return reader->conversion();
}

const TViewThread* CMeasurementSession::slotReader(int slot) const {
    return validSlot(slot) ? m_current[static_cast<std::size_t>(slot)] : nullptr;
}

bool CMeasurementSession::reconnectOn() const {
    return m_alwaysReconnect || ReadReconnect();
}

// ---- connecting ----

bool CMeasurementSession::connectSensors(const std::array<int, kSlotCount>& ports) {
    if (m_connecting || measuring())
        return false;
    // Readers of an earlier measurement that ended without a stop (ports lost) are let go and
    // waited for before a port opens again: never two readers on one slot.
    if (!m_readers.empty()) {
        for (const std::int32_t handle : m_handles)
            _ClosePort(handle);
        retireReaders(true);
    }
    m_ports = ports;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const auto index = static_cast<std::size_t>(slot);
        m_handles[index] = -1;
        m_ids[index] = -1;
        if (ports[index] <= 0)
            continue;
        m_handles[index] = _OpenPort(ports[index], this);
        if (m_handles[index] == -1) {
            for (std::int32_t& handle : m_handles) {
                _ClosePort(handle);
                handle = -1;
            }
            return false;
        }
        m_ids[index] = 0; // waited for
    }
    m_connecting = true;
    emit connectingChanged(true);
    m_idWaitStart = GetTickCount();
    emit idWaitProgress(0, static_cast<int>(kSensorIdTimeoutMs));
    m_idTimer.start();
    return true;
}

void CMeasurementSession::cancelConnect() {
    if (m_connecting)
        finishConnect(ConnectEnd::Cancelled);
}

void CMeasurementSession::pollIds() {
    if (!m_connecting)
        return;
    // The unsigned difference: a wrap of the tick count does not end the wait early.
    const auto elapsed = static_cast<std::uint32_t>(GetTickCount() - m_idWaitStart);
    bool pending = false;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const auto index = static_cast<std::size_t>(slot);
        if (m_ids[index] != 0)
            continue;
        const std::int32_t id = _GetSensorID(m_handles[index]);
        if (id > 0)
            m_ids[index] = id;
        else
            pending = true;
    }
    if (!pending || elapsed > kSensorIdTimeoutMs) {
        finishConnect(ConnectEnd::Connected);
        return;
    }
    emit idWaitProgress(static_cast<int>(elapsed), static_cast<int>(kSensorIdTimeoutMs));
}

void CMeasurementSession::finishConnect(ConnectEnd end) {
    m_idTimer.stop();
    m_connecting = false;
    SConnectOutcome outcome;
    if (end == ConnectEnd::Cancelled) {
        // The owner is going away: the ports opened for the wait are closed, nothing else changes.
        for (std::int32_t& handle : m_handles) {
            _ClosePort(handle);
            handle = -1;
        }
        outcome.end = ConnectEnd::Cancelled;
        m_lastConnect = outcome;
        emit connectingChanged(false);
        emit connectFinished(outcome);
        return;
    }
    for (auto& sensor : m_sensors)
        sensor.reset();
    int identified = 0;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const auto index = static_cast<std::size_t>(slot);
        SSlotConnect& result = outcome.perSlot[index];
        const std::int32_t id = m_ids[index];
        if (id < 0)
            continue; // no port asked for
        result.sensorId = id;
        SSensorInfo record;
        LookupStore store = LookupStore::Unknown;
        if (id > 0 && m_lookup(id, record, &store)) {
            result.state = SlotState::Identified;
            result.store = store;
            m_sensors[index] = record;
            ++identified;
            continue;
        }
        result.state = id > 0 ? SlotState::Unknown : SlotState::NoAnswer;
        closePort(slot);
        Trace(QStringLiteral("Убит поток - не найден id"));
    }
    outcome.end = identified > 0 ? ConnectEnd::Connected : ConnectEnd::NoSensor;
    m_lastConnect = outcome;
    emit connectingChanged(false);
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (const SSensorInfo* record = slotSensor(slot))
            emit sensorIdentified(slot, *record);
    emit connectFinished(outcome);
}

// ---- measuring ----

bool CMeasurementSession::start(const SLinkOptions& link) {
    if (measuring() || m_connecting)
        return false;
    bool any = false;
    for (int slot = 0; slot < kSlotCount; ++slot)
        any = any || (m_handles[static_cast<std::size_t>(slot)] >= 0 && slotSensor(slot));
    if (!any)
        return false;
    m_link = link;
    m_startTick = GetTickCount();
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (m_handles[static_cast<std::size_t>(slot)] >= 0 && slotSensor(slot))
            ConfigureLink(m_handles[static_cast<std::size_t>(slot)], link, *slotSensor(slot), m_startTick);
    Trace(QStringLiteral("Запущен - ExperimentStart"));
    // Set before the readers exist rather than by each reader when it begins: a stop between the
    // creation and the first run of a reader would otherwise be undone.
    setMeasuring(true);
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (m_handles[static_cast<std::size_t>(slot)] >= 0 && slotSensor(slot))
            startReader(slot);
    return true;
}

void CMeasurementSession::stop() {
    if (!measuring())
        return;
    // The readers end on their own: closing the ports wakes their library call, and no stop waits
    // for them.
    setMeasuring(false);
    closeLink();
}

void CMeasurementSession::closeLink() {
    // What is queued (a ports-lost message among it) is handled before the ports close.
    QCoreApplication::processEvents();
    emit linkClosing();
    for (const std::int32_t handle : m_handles)
        _ClosePort(handle);
    if (m_reconnector)
        m_reconnector->Cancel();
}

void CMeasurementSession::applyAveraging(const SLinkOptions& link) {
    m_link.AveragingSeconds = link.AveragingSeconds;
    m_link.TemperatureSeconds = link.TemperatureSeconds;
    for (const std::int32_t handle : m_handles)
        if (handle >= 0)
            ::ApplyAveraging(handle, link);
}

void CMeasurementSession::applyFilter(const SLinkOptions& link) {
    m_link.FilterCode = link.FilterCode;
    for (const std::int32_t handle : m_handles)
        if (handle >= 0)
            ::ApplyFilter(handle, link);
}

bool CMeasurementSession::replaceSlotSensor(int slot, const SSensorInfo& record) {
    if (!slotSensor(slot))
        return false;
    m_sensors[static_cast<std::size_t>(slot)] = record;
    if (TViewThread* reader = m_current[static_cast<std::size_t>(slot)])
        reader->ReplaceConversion(record, ProgramOptions().NegativePower);
    emit slotSensorReplaced(slot, record);
    return true;
}

void CMeasurementSession::refreshConversions() {
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (TViewThread* reader = m_current[static_cast<std::size_t>(slot)]; reader && slotSensor(slot))
            reader->ReplaceConversion(*slotSensor(slot), ProgramOptions().NegativePower);
}

void CMeasurementSession::setMeasuring(bool on) {
    const bool was = m_measuring.exchange(on);
    if (was == on)
        return;
    if (!on && m_reconnector)
        m_reconnector->Cancel();
    emit m_liveReadings.measuringChanged(on);
    emit measuringChanged(on);
}

// ---- lost links and lost ports ----

void CMeasurementSession::onPortLost(std::int32_t handle) {
    // A late message about a port of an earlier connection must not end the current one.
    if (handle >= 0 && std::find(m_handles.begin(), m_handles.end(), handle) == m_handles.end())
        return;
    const bool wasMeasuring = measuring();
    if (wasMeasuring && handle >= 0 && reconnectOn()) {
        // The experiment goes on: only the lost port's slot waits for its sensor to come back.
        for (int slot = 0; slot < kSlotCount; ++slot)
            if (m_handles[static_cast<std::size_t>(slot)] == handle)
                handleLinkFailure(slot, LinkLoss::PortLost);
        return;
    }
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const auto index = static_cast<std::size_t>(slot);
        _ClosePort(m_handles[index]);
        if (m_handles[index] >= 0) {
            m_handles[index] = -1;
            m_sensors[index].reset();
        }
    }
    // A lost port ends its measurement: the readers are let go here, so the next start never finds
    // one still reading.
    retireReaders(false);
    if (wasMeasuring)
        setMeasuring(false);
    emit portsLost(wasMeasuring);
}

void CMeasurementSession::handleLinkFailure(int slot, LinkLoss cause) {
    if (!measuring())
        return;
    if (!reconnectOn() || !slotSensor(slot)) {
        stopAfterLinkFailure(slot, cause);
        return;
    }
    if (!m_reconnector)
        m_reconnector = new CSlotReconnector(*this);
    if (m_reconnector->IsActive(slot))
        return;
    // The slot's reader ends by itself once its port is closed; what it read before still arrives.
    m_current[static_cast<std::size_t>(slot)] = nullptr;
    closePort(slot);
    emit linkFailed(slot, cause, true);
    m_reconnector->Begin(slot, slotSensor(slot)->SensorID);
}

void CMeasurementSession::stopAfterLinkFailure(int slot, LinkLoss cause) {
    stop();
    emit linkFailed(slot, cause, false);
}

void CMeasurementSession::resumeSlot(int slot, std::int32_t handle) {
    if (!slotSensor(slot) || !measuring()) {
        _ClosePort(handle);
        return;
    }
    m_handles[static_cast<std::size_t>(slot)] = handle;
    // The start tick of the experiment: the readings go on in its time base.
    ConfigureLink(handle, m_link, *slotSensor(slot), m_startTick);
    emit slotResumed(slot);
    startReader(slot);
}

void CMeasurementSession::closePort(int slot) {
    std::int32_t& handle = m_handles[static_cast<std::size_t>(slot)];
    _ClosePort(handle);
    handle = -1;
}

// ---- readers ----

void CMeasurementSession::readerReading(const SLiveReading& reading, std::uint32_t missing) {
    m_missingSamples += missing;
    emit readingArrived(reading);
}

void CMeasurementSession::readerLinkFailed(int slot) {
    handleLinkFailure(slot, LinkLoss::NoReading);
}

void CMeasurementSession::readerEnded(int slot) {
    emit measurementEnded(slot);
}

void CMeasurementSession::readerException(int slot) {
    emit readerFailed(slot);
}

void CMeasurementSession::startReader(int slot) {
    const auto index = static_cast<std::size_t>(slot);
    auto* reader =
        new TViewThread(*this, slot, m_handles[index], *m_sensors[index], ProgramOptions().NegativePower);
    // Queued: the reader ends on its own; the session forgets and deletes it on its own thread. The
    // serial number, not the address, names it: a reader deleted meanwhile may share an address
    // with a new one.
    const std::uint64_t serial = reader->serial();
    connect(
        reader, &QThread::finished, this, [this, serial] { readerFinished(serial); }, Qt::QueuedConnection);
    m_readers.push_back(reader);
    m_current[index] = reader;
    reader->start();
}

void CMeasurementSession::readerFinished(std::uint64_t serial) {
    const auto it = std::find_if(m_readers.begin(), m_readers.end(),
                                 [serial](const TViewThread* t) { return t->serial() == serial; });
    if (it == m_readers.end())
        return; // already waited for and deleted
    TViewThread* reader = *it;
    m_readers.erase(it);
    for (TViewThread*& current : m_current)
        if (current == reader)
            current = nullptr;
    reader->wait();
    delete reader;
}

void CMeasurementSession::retireReaders(bool wait) {
    for (TViewThread* reader : m_readers)
        reader->Abandon();
    m_current.fill(nullptr);
    if (!wait)
        return;
    // Abandoned readers wait for nothing on this thread, and the closed ports end their library
    // call, so blocking here cannot deadlock.
    const std::vector<TViewThread*> readers = std::move(m_readers);
    m_readers.clear();
    for (TViewThread* reader : readers) {
        reader->wait();
        delete reader;
    }
}
