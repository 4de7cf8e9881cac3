#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <vector>

#include "core/diagnostics/debugrecord.h"
#include "core/diagnostics/statistics.h"

// The rows of the statistics grid: one per debug.dat record, the cells formatted only when the
// view asks for them, so a file of any length costs its records' memory and nothing per cell.
// Before a load the grid shows one empty row under the headers.
class CStatErrorsModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CStatErrorsModel)

public:
    explicit CStatErrorsModel(QObject* parent = nullptr);

    // Headers and one empty row.
    void prepare();
    // The records replace every row below the headers.
    void setRecords(std::vector<SDebugRecord> records);
    const std::vector<SDebugRecord>& records() const { return m_records; }

    // The texts of a date that is none (msg_InvalidDate) and of a time that is none (msg_InvalidTime).
    static SInvalidTexts invalidDateText();
    const SInvalidTexts& invalidText() const { return m_invalidText; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<SDebugRecord> m_records;
    bool m_emptyRow = true;
    SInvalidTexts m_invalidText{QString()}; // looked up once per load: the lookup reads the language file
};
