#pragma once

#include <QDialog>
#include <QPointer>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "core/language/languagereader.h"
#include "gui/admin/slotlinks.h"

class QListWidget;
class TfrmStatErrors;
namespace Ui {
class TfrmDebug;
}

// Window message of the sensor link's port-thread events (wParam code, lParam number).
inline constexpr std::uint32_t UM_DEBUGEVENT = 1044;

// The debug window "Отладка": a time-stamped log of the port threads' events (newest first), the
// library's diagnostic counters of a chosen slot, the records of debug.dat and the error
// statistics. Created once, a tool window of the main window (above it, below the dialogs opened
// from it), shown without blocking; keeps its log while hidden.
class TfrmDebug final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmDebug)

public:
    // The log keeps this many lines, the newest; older ones drop off the bottom.
    static constexpr int kMaxLogLines = 10000;

    TfrmDebug(SSlotLinks links, TfrmStatErrors* statistics, QWidget* parent = nullptr);
    ~TfrmDebug() override;

    // The text of an event code in the language in force (empty for codes without one).
    QString EventText(std::int32_t code, std::int32_t number) const;
    // One line "<time> - <text>" at the top of the log. The same event again within a second of
    // the top line's first one renews that line: "<time> (xN) - <text>" with the newest number, so
    // a failing line cannot push the useful lines out.
    void AddLogEvent(std::int32_t code, std::int32_t number);
    void AddLogEvent(std::int32_t code, std::int32_t number, const QDateTime& now);
    // Appends the slot's port statistics to debug.dat in the program's directory; false when the
    // slot's port is closed, the library delivers no counters or the file cannot be written.
    bool AppendDiagnosticRecord(int slot);
    // The counters of the slot chosen in "Номер датчика".
    void RefreshDiagnInfo();
    // Writes the log, top line first, to path; a message and false when it cannot.
    bool SaveLog(const QString& path);

    QListWidget* log() const;

public slots:
    void SpeedButton4Click(); // "Сохранить": the log to err.log in the program's folder
    void SpeedButton5Click(); // "Clear"
    void SpeedButton2Click(); // "Статистика ошибок"
    void SpeedButton3Click(); // refresh the counters
    void BitBtn1Click();      // "&Закрыть"

private:
    // The window's texts in the language in force.
    void applyLanguage(CLanguageReader& r);
    // The event texts, each looked up by (key, built-in text).
    void loadEventTexts(const std::function<QString(const QString&, const QString&)>& lookup);

    std::unique_ptr<Ui::TfrmDebug> ui;
    SSlotLinks m_links;
    QPointer<TfrmStatErrors> m_statistics;
    QStringList m_eventTexts; // by event code, from the language in force

    // The event the top line stands for, to fold its repeats.
    struct STopLine {
        std::int32_t code = 0;
        QDateTime first;
        int count = 0;
        QString time;
    };
    std::optional<STopLine> m_top;
};
