/*
 * Carries a four-slot recording from the sensor-link library to text and data files. Start hands
 * zeroed buffers to the library, Finish marks them complete and trims the count, MakeCalculation
 * builds a calculation over them, Calculate converts it with the slot's sensor record, and the
 * writers read the result. The started and finished flags gate these steps: samples enter a
 * calculation when both are set. SetRecorded is the other way in, for samples made elsewhere. In
 * the calculation and text steps CRecordAllChannels joins the slots' failures into one message, so
 * one failing slot does not stop the rest.
 */
#include "core/recording/recordchannel.h"

#include "core/datafile/recinfo.h"
#include "core/platform/applocale.h"
#include "core/platform/cp1251.h"
#include "core/platform/oledate.h"
#include "core/platform/savefile.h"
#include "core/recording/rawcheck.h"

#include <QIODevice>

#include <algorithm>
#include <limits>
#include <new>

QString RecordingMemoryLackText() {
    return QStringLiteral("Недостаточно памяти для выполнения операции");
}

// ---- CRecordChannel ----

CRecordChannel::~CRecordChannel() {
    Release();
}

bool CRecordChannel::Start(std::int32_t handle, std::int32_t count) {
    // A negative handle is refused before Allocate runs, so the buffers already held stay as they
    // are. With a valid handle the earlier recording is gone even if the library then refuses.
    if (handle < 0 || !Allocate(count))
        return false;
    if (_StartRec(handle, m_samples.get(), m_info.get(), count) != 1) {
        // m_started is still false here, so Release frees the buffers without closing a port.
        Release();
        return false;
    }
    m_handle = handle;
    m_started = true;
    return true;
}

bool CRecordChannel::Allocate(std::int32_t count) {
    Release();
    m_allocationError.clear();
    // Checked before the cast to size_t below, where a negative count would turn into a huge one.
    if (count <= 0) {
        m_allocationError = QStringLiteral("no samples to record");
        return false;
    }
    // Zeroed, so a buffer the library has not filled never passes stale memory for samples.
    m_samples.reset(new (std::nothrow) SRawSample[static_cast<std::size_t>(count)]());
    m_info.reset(new (std::nothrow) SRecInfo{});
    // Both buffers or neither: if one allocation fails the other is dropped too, so a channel
    // never holds samples without a header.
    if (!m_samples || !m_info) {
        m_samples.reset();
        m_info.reset();
        m_allocationError = RecordingMemoryLackText();
        return false;
    }
    m_count = count;
    return true;
}

void CRecordChannel::Release() {
    // The library may still be filling the buffer: after _ClosePort returns it no longer touches it.
    if (m_started && !m_finished)
        _ClosePort(m_handle);
    // From here the channel is back in its initial recording state. With the flags cleared, a
    // second call, such as the destructor's, does not close the port again.
    m_samples.reset();
    m_info.reset();
    m_count = 0;
    m_handle = -1;
    m_started = false;
    m_finished = false;
}

void CRecordChannel::Finish(std::int32_t recorded) {
    if (!m_started || m_finished)
        return;
    m_finished = true;
    // The reported number can shrink the count but never raise it past the buffer. With 1000
    // samples asked for, a report of 400 gives 400, 1200 gives 1000 and -1 gives 0.
    m_count = std::clamp(recorded, 0, m_count);
}

// An empty span clears the channel and counts as success; more samples than an int32 can count
// clear it and fail. The span must not view this channel's own buffer, because Allocate frees that
// before the copy.
bool CRecordChannel::SetRecorded(std::span<const SRawSample> samples, const SRecInfo& info) {
    if (samples.empty() ||
        samples.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        Release();
        return samples.empty();
    }
    if (!Allocate(static_cast<std::int32_t>(samples.size())))
        return false;
    std::copy(samples.begin(), samples.end(), m_samples.get());
    *m_info = info;
    // Both flags are set with the handle still -1, so Release sees a finished channel and closes
    // no port, and MakeCalculation accepts the samples.
    m_started = true;
    m_finished = true;
    return true;
}

CStatus CRecordChannel::MakeCalculation() {
    // Dropped before the new one is built: if an allocation below throws, the channel has no
    // calculation and the block writers fall back to empty blocks instead of showing old results.
    m_calculation.reset();
    if (m_started && m_finished && m_count > 0 && m_samples && m_info) {
        const std::span<const SRawSample> samples(m_samples.get(), static_cast<std::size_t>(m_count));
        const CStatus fit = CheckRawRecording(samples, m_info->SampleInterval);
        if (!fit) {
            // A rejected recording still gets an empty calculation, so its blocks are written with
            // no samples and the other slots keep their places in the summary.
            m_calculation = std::make_unique<CAccountSimple>();
            return SError{QStringLiteral("channel %1: %2").arg(m_slot + 1).arg(fit.error())};
        }
        m_calculation = std::make_unique<CAccountSimple>(samples, m_info->SampleInterval);
    } else {
        m_calculation = std::make_unique<CAccountSimple>();
    }
    return CStatus::ok();
}

CStatus CRecordChannel::Calculate(const SSensorInfo* record, bool negativePower) {
    // Tested before the record, so an empty slot without a sensor is not reported as an error.
    if (!m_calculation || m_calculation->count() == 0)
        return CStatus::ok();
    if (!record)
        return SError{QStringLiteral("channel %1 has no sensor record").arg(m_slot + 1)};
    m_calculation->Convert(*record, negativePower);
    return CStatus::ok();
}

bool CRecordChannel::HasTextFile() const {
    return m_finished && m_samples && m_info && m_count > 0 && m_calculation && m_calculation->count() > 0;
}

bool CRecordChannel::WriteText(QIODevice& out) const {
    if (!HasTextFile())
        return false;
    // The date and time lines come from the recording's own header, not from the moment of
    // writing, and follow the application's locale, unlike the interval line below.
    const QDateTime start = FromOleDate(m_info->StartTime);
    const QLocale locale = AppLocale::current();
    QString head;
    head += QStringLiteral("Channel: %1\n").arg(m_slot + 1);
    head += QStringLiteral("Date: ") + locale.toString(start.date(), AppLocale::shortDateFormat()) +
            QLatin1Char('\n');
    head += QStringLiteral("Time: ") + locale.toString(start.time(), AppLocale::longTimeFormat()) +
            QLatin1Char('\n');
    // QString::asprintf formats in the C locale whatever the process's locale: always a point.
    head += QString::asprintf("dTime = %15.12f\n", static_cast<double>(m_info->SampleInterval));
    head += QLatin1Char('\n');
    const QByteArray bytes = ToCp1251(head);
    // The size compared is that of the encoded bytes; a short write counts as a failure.
    if (out.write(bytes) != bytes.size())
        return false;
    return m_calculation->WriteSampleTable(out);
}

CStatus CRecordChannel::WriteTextFile(const QString& path) const {
    // Tested here as well as in WriteText, so that an empty channel gives a reason of its own and
    // no save is begun.
    if (!HasTextFile())
        return SError{QStringLiteral("channel %1 recorded no samples").arg(m_slot + 1)};
    return SaveFileAtomically(path, [this](QIODevice& out) { return WriteText(out); });
}

bool CRecordChannel::WriteTorqueBlock(QIODevice& out) const {
    return m_calculation ? m_calculation->WriteTorqueBlock(out)
                         : WriteEmptyBlock(out, CAccountSimple::kTorqueBlockName);
}

bool CRecordChannel::WritePowerBlock(QIODevice& out) const {
    return m_calculation ? m_calculation->WritePowerBlock(out)
                         : WriteEmptyBlock(out, CAccountSimple::kPowerBlockName);
}

bool CRecordChannel::WriteSpeedBlock(QIODevice& out) const {
    return m_calculation ? m_calculation->WriteSpeedBlock(out)
                         : WriteEmptyBlock(out, CAccountSimple::kSpeedBlockName);
}

// ---- CRecordAllChannels ----

CRecordAllChannels::CRecordAllChannels() {
    // The slot number given to a channel equals its array index; channel(slot) and the one-based
    // numbers in messages and file names rely on that.
    for (int slot = 0; slot < kSlotCount; ++slot)
        m_channels[static_cast<std::size_t>(slot)] = std::make_unique<CRecordChannel>(slot);
}

int CRecordAllChannels::StartAll(std::span<const std::int32_t, kSlotCount> handles, std::int32_t count) {
    int started = 0;
    // A slot with a negative handle is skipped and keeps its state. A slot that fails to start is
    // left out of the count, and the later ones are still tried.
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (handles[static_cast<std::size_t>(slot)] >= 0 &&
            channel(slot).Start(handles[static_cast<std::size_t>(slot)], count))
            ++started;
    return started;
}

bool CRecordAllChannels::Finish(std::int32_t handle, std::int32_t recorded) {
    for (const auto& c : m_channels) {
        // Finishing a channel makes it fail this test, so a repeated message for the same handle
        // finds no match and returns false.
        if (c->started() && !c->finished() && c->handle() == handle) {
            c->Finish(recorded);
            return true;
        }
    }
    return false;
}

int CRecordAllChannels::PendingCount() const {
    return static_cast<int>(std::count_if(m_channels.begin(), m_channels.end(),
                                          [](const auto& c) { return c->started() && !c->finished(); }));
}

namespace {

void appendFailure(QString& all, const QString& one) {
    if (!all.isEmpty())
        all += QStringLiteral("; ");
    all += one;
}

} // namespace

CStatus CRecordAllChannels::MakeCalculations() {
    QString failures;
    for (const auto& c : m_channels) {
        // The try block is inside the loop, so running out of memory in one slot still lets the
        // later slots be calculated.
        try {
            const CStatus made = c->MakeCalculation();
            if (!made)
                appendFailure(failures, made.error());
        } catch (const std::bad_alloc&) {
            appendFailure(failures,
                          QStringLiteral("%1 (%2)").arg(RecordingMemoryLackText()).arg(c->slot() + 1));
        }
    }
    if (!failures.isEmpty())
        return SError{failures};
    return CStatus::ok();
}

CStatus CRecordAllChannels::CalculateAll(std::span<const SSensorInfo* const, kSlotCount> records,
                                         bool negativePower) {
    QString failures;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const CStatus done = channel(slot).Calculate(records[static_cast<std::size_t>(slot)], negativePower);
        if (!done)
            appendFailure(failures, done.error());
    }
    if (!failures.isEmpty())
        return SError{failures};
    return CStatus::ok();
}

QStringList CRecordAllChannels::WriteTextFiles(const QString& base, QString* failure) const {
    QStringList written;
    QString failures;
    for (const auto& c : m_channels) {
        if (!c->HasTextFile())
            continue;
        // Slot 0 with the base "run" gives "run1.txt".
        const QString path = base + QString::number(c->slot() + 1) + QStringLiteral(".txt");
        const CStatus done = c->WriteTextFile(path);
        if (done)
            written << path;
        else
            appendFailure(failures, path + QStringLiteral(": ") + done.error());
    }
    // Overwritten on each call, so after a run without failures the caller's string is empty.
    if (failure)
        *failure = failures;
    return written;
}

bool CRecordAllChannels::WriteSummary(QIODevice& out, double now) const {
    SRecInfo header{};
    header.StartTime = now;
    header.Version = 0;
    header.SampleInterval = 0;
    const auto head = EncodeRecInfo(header);
    if (out.write(head.data(), static_cast<qint64>(head.size())) != static_cast<qint64>(head.size()))
        return false;
    // Three separate loops group the blocks by quantity: four torque, four power, then four speed.
    // A single loop over the channels would interleave them and break the series order.
    for (const auto& c : m_channels)
        if (!c->WriteTorqueBlock(out))
            return false;
    for (const auto& c : m_channels)
        if (!c->WritePowerBlock(out))
            return false;
    for (const auto& c : m_channels)
        if (!c->WriteSpeedBlock(out))
            return false;
    return true;
}

CStatus CRecordAllChannels::WriteSummaryFile(const QString& path, double now) const {
    bool outOfMemory = false;
    // The exception is caught inside the callback and turned into a plain failure, so it does not
    // unwind through SaveFileAtomically. The flag carries the cause out, and the memory text then
    // replaces the general error.
    const CStatus done = SaveFileAtomically(path, [&](QIODevice& out) {
        try {
            return WriteSummary(out, now);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
            return false;
        }
    });
    if (!done && outOfMemory)
        return SError{RecordingMemoryLackText()};
    return done;
}
