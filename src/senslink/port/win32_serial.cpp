// The Win32 serial line: a COM port opened for overlapped I/O, reads that wait on the read's event and
// on a stop event at once, and the driver's error flags from ClearCommError counted one by one.
#include "senslink/port/transport.h"

#if defined(_WIN32)

#include <mutex>

#include <windows.h>

namespace senslink {
namespace {

// Driver buffers asked for with SetupComm: a quarter of a second of the sensor stream in, commands out.
constexpr DWORD kInputQueue = 16384;
constexpr DWORD kOutputQueue = 4096;
constexpr DWORD kWriteTimeoutMs = 200;

// Errors after which the port is gone rather than having a bad moment: an unplugged USB adapter
// answers with one of these to every call.
bool MeansLost(DWORD error) {
    switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_BAD_COMMAND:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEVICE_REMOVED:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_GEN_FAILURE:
    case ERROR_INVALID_HANDLE:
    case ERROR_NOT_READY:
    case ERROR_BROKEN_PIPE:
        return true;
    default:
        return false;
    }
}

// An event object owned by its holder.
class CEvent {
public:
    explicit CEvent(bool manualReset) : m_handle(::CreateEventW(nullptr, manualReset, FALSE, nullptr)) {}
    ~CEvent() {
        if (m_handle)
            ::CloseHandle(m_handle);
    }
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;
    HANDLE get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }

private:
    HANDLE m_handle;
};

class CWin32Serial final : public CTransport {
public:
    explicit CWin32Serial(HANDLE port) : m_port(port), m_stop(true), m_readDone(true), m_writeDone(true) {}

    ~CWin32Serial() override {
        ::CancelIo(m_port);
        ::CloseHandle(m_port);
    }

    CWin32Serial(const CWin32Serial&) = delete;
    CWin32Serial& operator=(const CWin32Serial&) = delete;

    bool valid() const { return m_stop && m_readDone && m_writeDone; }

    SReadResult read(std::uint8_t* buffer, std::size_t size, int timeoutMs) override {
        if (::WaitForSingleObject(m_stop.get(), 0) == WAIT_OBJECT_0)
            return {ReadStatus::Cancelled, 0, 0};
        setReadTimeout(timeoutMs);
        OVERLAPPED overlapped{};
        overlapped.hEvent = m_readDone.get();
        ::ResetEvent(m_readDone.get());
        DWORD got = 0;
        const DWORD wanted = size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
        if (::ReadFile(m_port, buffer, wanted, &got, &overlapped))
            return got > 0 ? SReadResult{ReadStatus::Data, got, 0} : SReadResult{};
        DWORD error = ::GetLastError();
        if (error != ERROR_IO_PENDING)
            return failed(error);

        const HANDLE waits[2] = {m_readDone.get(), m_stop.get()};
        const DWORD woke = ::WaitForMultipleObjects(2, waits, FALSE, static_cast<DWORD>(timeoutMs));
        if (woke != WAIT_OBJECT_0)
            ::CancelIo(m_port);
        // The overlapped structure lives on this stack frame: wait for the read to be really over (done
        // or cancelled) before leaving it.
        if (!::GetOverlappedResult(m_port, &overlapped, &got, TRUE)) {
            error = ::GetLastError();
            if (error != ERROR_OPERATION_ABORTED)
                return failed(error);
        }
        if (got > 0)
            return {ReadStatus::Data, got, 0};
        if (woke == WAIT_OBJECT_0 + 1)
            return {ReadStatus::Cancelled, 0, 0};
        return {};
    }

    bool write(const std::uint8_t* data, std::size_t size) override {
        std::lock_guard lock(m_writeMutex);
        while (size > 0) {
            OVERLAPPED overlapped{};
            overlapped.hEvent = m_writeDone.get();
            ::ResetEvent(m_writeDone.get());
            DWORD put = 0;
            const DWORD chunk = size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
            if (!::WriteFile(m_port, data, chunk, &put, &overlapped)) {
                if (::GetLastError() != ERROR_IO_PENDING)
                    return false;
                if (::WaitForSingleObject(m_writeDone.get(), kWriteTimeoutMs) != WAIT_OBJECT_0)
                    ::CancelIo(m_port);
                if (!::GetOverlappedResult(m_port, &overlapped, &put, TRUE))
                    return false;
            }
            if (put == 0)
                return false;
            data += put;
            size -= put;
        }
        return true;
    }

    void cancel() override { ::SetEvent(m_stop.get()); }

    void flushInput() override { ::PurgeComm(m_port, PURGE_RXCLEAR); }

    SLineCounters lineCounters() override {
        collectErrors();
        std::lock_guard lock(m_countersMutex);
        return m_counters;
    }

    int bytesWaiting() override {
        const COMSTAT status = collectErrors();
        return static_cast<int>(status.cbInQue > 0x7fffffff ? 0x7fffffff : status.cbInQue);
    }

private:
    // A read that failed at once: the driver's error flags are read (and cleared, so the next read goes
    // on) before the failure is classified.
    SReadResult failed(DWORD error) {
        collectErrors();
        if (MeansLost(error))
            return {ReadStatus::Lost, 0, static_cast<int>(error)};
        return {ReadStatus::Error, 0, static_cast<int>(error)};
    }

    // Total time-out of one read, set only when the caller's wait changes. With the interval and the
    // multiplier at MAXDWORD a read returns at once with what the driver holds, or with the first bytes
    // that arrive within the constant.
    void setReadTimeout(int timeoutMs) {
        if (timeoutMs == m_readTimeoutMs)
            return;
        COMMTIMEOUTS timeouts{};
        timeouts.ReadIntervalTimeout = MAXDWORD;
        timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
        timeouts.ReadTotalTimeoutConstant = timeoutMs > 1 ? static_cast<DWORD>(timeoutMs) : 1;
        timeouts.WriteTotalTimeoutConstant = kWriteTimeoutMs;
        if (::SetCommTimeouts(m_port, &timeouts))
            m_readTimeoutMs = timeoutMs;
    }

    // ClearCommError reports which errors happened since its last call; each flag counts once.
    COMSTAT collectErrors() {
        DWORD flags = 0;
        COMSTAT status{};
        if (!::ClearCommError(m_port, &flags, &status))
            return status;
        std::lock_guard lock(m_countersMutex);
        m_counters.available = true;
        m_counters.breaks += (flags & CE_BREAK) ? 1 : 0;
        m_counters.framing += (flags & CE_FRAME) ? 1 : 0;
        m_counters.overrun += (flags & CE_OVERRUN) ? 1 : 0;
        m_counters.parity += (flags & CE_RXPARITY) ? 1 : 0;
        m_counters.bufferOverrun += (flags & CE_RXOVER) ? 1 : 0;
        m_counters.txFull += (flags & CE_TXFULL) ? 1 : 0;
        // Parallel-port flags, which a serial driver never sets; kept so the twelve counters keep
        // their meaning on any driver that does.
        m_counters.deviceNotSelected += (flags & CE_DNS) ? 1 : 0;
        m_counters.ioError += (flags & CE_IOE) ? 1 : 0;
        m_counters.outOfPaper += (flags & CE_OOP) ? 1 : 0;
        m_counters.deviceTimeout += (flags & CE_PTO) ? 1 : 0;
        m_counters.mode += (flags & CE_MODE) ? 1 : 0;
        return status;
    }

    HANDLE m_port;
    CEvent m_stop;
    CEvent m_readDone;
    CEvent m_writeDone;
    int m_readTimeoutMs = -1;
    std::mutex m_writeMutex;
    std::mutex m_countersMutex;
    SLineCounters m_counters;
};

bool ConfigureLine(HANDLE port, int baud) {
    if (!::SetupComm(port, kInputQueue, kOutputQueue))
        return false;
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!::GetCommState(port, &dcb))
        return false;
    dcb.BaudRate = static_cast<DWORD>(baud);
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    // A line error must not halt every later read until somebody clears it: errors are counted instead.
    dcb.fAbortOnError = FALSE;
    if (!::SetCommState(port, &dcb))
        return false;
    ::PurgeComm(port, PURGE_RXCLEAR | PURGE_TXCLEAR | PURGE_RXABORT | PURGE_TXABORT);
    return true;
}

} // namespace

std::unique_ptr<CTransport> OpenSerialTransport(const std::string& device, int baud, int& error) {
    error = 0;
    const HANDLE port = ::CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OVERLAPPED, nullptr);
    if (port == INVALID_HANDLE_VALUE) {
        error = static_cast<int>(::GetLastError());
        return nullptr;
    }
    if (!ConfigureLine(port, baud)) {
        error = static_cast<int>(::GetLastError());
        ::CloseHandle(port);
        return nullptr;
    }
    auto transport = std::make_unique<CWin32Serial>(port);
    if (!transport->valid()) {
        error = static_cast<int>(::GetLastError());
        return nullptr;
    }
    return transport;
}

} // namespace senslink

#endif // _WIN32
