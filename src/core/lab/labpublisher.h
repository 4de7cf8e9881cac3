#pragma once

#include "core/lab/labmessages.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>
#include <vector>

struct mosquitto;

// Where and as whom a bench publishes.
struct SLabConnection {
    QString host;
    int port = 1883;
    bool tls = false;
    QString caFile; // mqtts: the authority that signed the broker's certificate; empty = the system's
    QString bench;  // a valid bench name (IsBenchName)
    QString user;
    QByteArray password;
    QString program; // "momentrix", "momentrix-cli": said in the "online" status
    QString version;
};

// What the status bar says about the link to the broker.
struct SLabState {
    bool connected = false;
    std::size_t waiting = 0; // readings measured and not yet taken by the broker
    std::uint64_t lost = 0;  // readings of this run that could not be kept while the broker was away
    QString error;           // why there is no connection (empty while connected or before the first try)

    bool operator==(const SLabState&) const = default;
};

// Publishes a bench's live readings to an MQTT broker (libmosquitto) from a thread of its own: the
// measurement and the user-interface threads only queue, never wait for the network. Everything
// queued goes out in order with QoS 1 and stays queued until the broker has acknowledged it, so a
// broker restart or a pulled cable loses nothing: after each reconnect (every 2 s while the broker
// is away) the bench publishes again from the first reading the broker has not acknowledged, and
// catches up in order. A reading may thus arrive twice around a reconnect; its `seq` tells.
//
// At most kMaxWaiting readings wait; a reading measured while that many wait is not kept, and the
// gap is published as a "lost" event in its place once there is room again (docs/lab.md).
class CLabPublisher final {
public:
    // 2^20 readings: about 58 hours of one slot at the window's fastest averaging (0.2 s), some
    // 40 MB of memory.
    static constexpr std::size_t kMaxWaiting = std::size_t{1} << 20;
    static constexpr std::chrono::milliseconds kRetryEvery{2000};
    // Called on the publisher's thread whenever the state changes (the waiting count at most every
    // 250 ms); it must not block.
    using StateHandler = std::function<void(const SLabState&)>;

    // maxWaiting: how many readings may wait (kMaxWaiting; smaller in tests).
    explicit CLabPublisher(SLabConnection connection, StateHandler onState = {},
                           std::size_t maxWaiting = kMaxWaiting);
    // Publishes "offline" when connected, disconnects and ends the thread: at most about a second.
    ~CLabPublisher();
    CLabPublisher(const CLabPublisher&) = delete;
    CLabPublisher& operator=(const CLabPublisher&) = delete;

    // Any thread; none of these waits for the network.
    // The slot's sensor record, retained, and published again after every reconnect.
    void publishSensor(int slot, const SSensorInfo& record);
    // A new experiment: its readings are numbered from 0 (seq), as its journal holds them.
    void experimentStarted(const SLabExperiment& experiment);
    // One reading of the running experiment; ignored when no experiment runs.
    void append(const SLiveReading& reading);
    void experimentStopped();
    // The experiment was saved to `path`; the file's SHA-256 is worked out on the publisher's thread.
    void experimentSaved(const QString& path);

    SLabState state() const;
    // Waits until the broker has taken everything queued, or `timeout` passed; true when it has.
    bool drain(std::chrono::milliseconds timeout);

private:
    struct ReadingItem {
        std::uint64_t seq;
        SLiveReading values;
    };
    struct SavedItem {
        QString path;
    };
    using What = std::variant<ReadingItem, SLabEvent, SavedItem>;
    struct Item {
        What what;
        QString start;      // the experiment's name
        QByteArray payload; // encoded on the publisher's thread when first sent
        int mid = -1;       // of its publication on the present connection
        bool acknowledged = false;
    };

    void run();
    void connectOnce();
    void closeConnection(const QString& reason);
    void sendWaiting();
    void acknowledge(int mid);
    void report(bool force);
    void publishRetained();
    void enqueue(What what); // with m_mutex held
    static void OnConnect(mosquitto*, void* self, int rc);
    static void OnDisconnect(mosquitto*, void* self, int rc);
    static void OnPublish(mosquitto*, void* self, int mid);

    const SLabConnection m_connection;
    const StateHandler m_onState;
    const std::size_t m_maxWaiting;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake; // the thread's sleep between connection tries
    std::condition_variable m_drained;
    std::vector<Item> m_incoming;                       // queued by the callers, taken by the thread
    std::array<std::optional<QByteArray>, 4> m_sensors; // retained sensor records
    bool m_sensorsChanged = false;
    bool m_stopping = false;
    bool m_running = false; // an experiment runs
    QString m_start;
    std::uint64_t m_nextSeq = 0;
    std::uint64_t m_droppedFrom = 0;
    std::uint64_t m_dropped = 0; // readings not kept since m_droppedFrom
    std::atomic<std::size_t> m_waiting{0};
    std::atomic<std::uint64_t> m_lost{0};
    SLabState m_state; // guarded by m_mutex; written by the thread

    // The publisher thread's own.
    mosquitto* m_mosq = nullptr;
    bool m_connected = false;
    bool m_closeNow = false; // the broker refused or the connection went: start afresh
    QString m_error;
    std::deque<Item> m_outbox; // taken from m_incoming, not yet acknowledged
    std::size_t m_sent = 0;    // items at the front of m_outbox published on this connection
    int m_inflight = 0;        // of those, not yet acknowledged
    int m_goodbyeMid = -1;     // the "offline" said at the end, until acknowledged
    std::chrono::steady_clock::time_point m_nextTry{};
    std::chrono::steady_clock::time_point m_lastReport{};
    SLabState m_reported;

    std::thread m_thread;
};
