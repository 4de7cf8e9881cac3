/*
 * Serves decoded log records to a table view and formats a cell's text only when data() is asked
 * for it. The model either shows one blank placeholder row or holds records, and m_emptyRow tells
 * which. Both changes run inside a model reset, so attached views drop what they knew of the old
 * rows.
 */
#include "gui/admin/staterrorsmodel.h"

#include "core/diagnostics/statistics.h"
#include "core/language/language.h"

CStatErrorsModel::CStatErrorsModel(QObject* parent) : QAbstractTableModel(parent) {}

void CStatErrorsModel::prepare() {
    beginResetModel();
    m_records.clear();
    // clear() alone keeps the capacity, so this asks for the memory of a large file to be given
    // back.
    m_records.shrink_to_fit();
    m_emptyRow = true;
    endResetModel();
}

void CStatErrorsModel::setRecords(std::vector<SDebugRecord> records) {
    beginResetModel();
    m_records = std::move(records);
    // Set before the reset ends, because a view may ask for cells as soon as endResetModel()
    // signals.
    m_invalidText = invalidDateText();
    m_emptyRow = false;
    endResetModel();
}

SInvalidTexts CStatErrorsModel::invalidDateText() {
    return {LookupMessage(QStringLiteral("msg_InvalidDate"), QStringLiteral("неверная дата")),
            LookupMessage(QStringLiteral("msg_InvalidTime"), QStringLiteral("неверное время"))};
}

int CStatErrorsModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and the cells of a flat table have no children.
    if (parent.isValid())
        return 0;
    return m_emptyRow ? 1 : static_cast<int>(m_records.size());
}

int CStatErrorsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ErrorStatistics::kColumnCount;
}

QVariant CStatErrorsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || m_emptyRow || index.row() >= static_cast<int>(m_records.size()))
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    if (role != Qt::DisplayRole)
        return {};
    // Column 0 is not stored in the record: it is the row's number counted from 1.
    if (index.column() == 0)
        return QString::number(index.row() + 1);
    return ErrorStatistics::RecordCell(m_records[static_cast<std::size_t>(index.row())], index.column(),
                                       m_invalidText);
}

QVariant CStatErrorsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    const QStringList& headers = ErrorStatistics::Headers();
    return section >= 0 && section < headers.size() ? headers[section] : QString();
}
