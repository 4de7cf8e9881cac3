#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <vector>

#include "core/diagnostics/debugrecord.h"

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

    // The text of a date or time that is no date (message msg_InvalidDate).
    static QString invalidDateText();
    const QString& invalidText() const { return m_invalidText; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<SDebugRecord> m_records;
    bool m_emptyRow = true;
    QString m_invalidText; // looked up once per load: the lookup reads the language file
};
