#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <memory>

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
// statistics. Created once, stays on top, shown without blocking; keeps its log while hidden.
class TfrmDebug final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmDebug)

public:
    // The log keeps this many lines, the newest; older ones drop off the bottom.
    static constexpr int kMaxLogLines = 10000;

    TfrmDebug(SSlotLinks links, TfrmStatErrors* statistics, QWidget* parent = nullptr);
    ~TfrmDebug() override;

    // The text of an event code (empty for codes without one).
    static QString EventText(std::int32_t code, std::int32_t number);
    // One line "<time> - <text>" at the top of the log.
    void AddLogEvent(std::int32_t code, std::int32_t number);
    // Appends the slot's port statistics to debug.dat in the program's directory; false when the
    // slot's port is closed, the library delivers no counters or the file cannot be written.
    bool AppendDiagnosticRecord(int slot);
    // The counters of the slot chosen in "Номер датчика".
    void RefreshDiagnInfo();
    // Writes the log, top line first, to path; a message and false when it cannot.
    bool SaveLog(const QString& path);

    QListWidget* log() const;

public slots:
    void SpeedButton4Click(); // "Сохранить": the log to err.log in the working directory
    void SpeedButton5Click(); // "Clear"
    void SpeedButton2Click(); // "Статистика ошибок"
    void SpeedButton3Click(); // refresh the counters
    void BitBtn1Click();      // "&Закрыть"

private:
    // The window's texts in the language in force.
    void applyLanguage(LanguageReader& r);

    std::unique_ptr<Ui::TfrmDebug> ui;
    SSlotLinks m_links;
    TfrmStatErrors* m_statistics;
};
