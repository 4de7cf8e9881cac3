/*
 * Shows the statistics of a chosen stretch of the chart as a small table over it, one row per
 * quantity, and puts them on the clipboard as text. Fill is the one way in: it keeps the range,
 * the rows and the looked-up captions in members, then rebuilds the title and table from them and
 * sizes the panel to fit. Copying reads those same members, so it matches the last Fill, and a
 * language change runs Fill again on them.
 */
#include "gui/chart/rangestatspanel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QTableWidgetItem>

#include "core/language/language.h"
#include "gui/common/languagerows.h"
#include "ui_rangestatspanel.h"

CRangeStatsPanel::CRangeStatsPanel(QWidget* parent)
    : QFrame(parent), ui(std::make_unique<Ui::CRangeStatsPanel>()) {
    ui->setupUi(this);
    // A size smaller than the window's: the table sits over the chart and should hide little of it.
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    setFont(small);
    ui->RangeStatsTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui->RangeStatsTable->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(ui->btn_CopyStats, &QPushButton::clicked, this, &CRangeStatsPanel::btn_CopyStatsClick);
    // The close button only passes the click on through closeRequested; nothing here hides the
    // panel.
    connect(ui->btn_CloseStats, &QToolButton::clicked, this, &CRangeStatsPanel::closeRequested);
    // The panel's texts come from the messages of the language in force; a language change
    // fills it anew with the same range.
    FollowLanguage(this, 170, [this](CLanguageReader&) { Fill(m_from, m_to, m_rows); });
}

// Defined here, where the generated form class is complete and can be deleted.
CRangeStatsPanel::~CRangeStatsPanel() = default;

void CRangeStatsPanel::Fill(double from, double to, std::span<const Chart::SStatisticsRow> rows) {
    m_from = from;
    m_to = to;
    // A copy first: a language change fills the panel again from its own rows.
    std::vector<Chart::SStatisticsRow> copy(rows.begin(), rows.end());
    // When rows views m_rows itself, this assignment releases the memory it points to, so from
    // here on only m_rows may be read.
    m_rows = std::move(copy);
    // Looked up when a range is chosen, not at every mouse move: a lookup reads the language file.
    m_rangeCaption = LookupMessage(QStringLiteral("msg_RangeStats"), QStringLiteral("Участок, сек"));
    m_columns = {LookupMessage(QStringLiteral("msg_StatQuantity"), QStringLiteral("Величина")),
                 LookupMessage(QStringLiteral("msg_StatMin"), QStringLiteral("Минимум")),
                 LookupMessage(QStringLiteral("msg_StatMax"), QStringLiteral("Максимум")),
                 LookupMessage(QStringLiteral("msg_StatMean"), QStringLiteral("Среднее")),
                 LookupMessage(QStringLiteral("msg_StatRms"), QStringLiteral("СКЗ")),
                 LookupMessage(QStringLiteral("msg_StatCount"), QStringLiteral("Отсчётов"))};
    ui->btn_CopyStats->setText(LookupMessage(QStringLiteral("msg_StatCopy"), QStringLiteral("Копировать")));
    ui->btn_CloseStats->setToolTip(LookupMessage(QStringLiteral("msg_StatClose"), QStringLiteral("Закрыть")));

    // One arg call with all four texts replaces the markers in a single pass, so a percent sign in
    // a translated caption is not taken for a marker. A range from 2 to 5 puts its length, 3, in
    // the brackets.
    ui->title_RangeStats->setText(QStringLiteral("%1: %2 … %3 (%4)")
                                      .arg(m_rangeCaption, Chart::FormatStatistic(from, Chart::kShownDigits),
                                           Chart::FormatStatistic(to, Chart::kShownDigits),
                                           Chart::FormatStatistic(to - from, Chart::kShownDigits)));
    QTableWidget* table = ui->RangeStatsTable;
    // The order here must match that of values below and the columns of the form, which may have
    // at most five, each with a header item. The quantity caption is left out, as the row headers
    // name the quantities.
    const QString titles[] = {m_columns.min, m_columns.max, m_columns.mean, m_columns.rms, m_columns.count};
    for (int column = 0; column < table->columnCount(); ++column)
        table->horizontalHeaderItem(column)->setText(titles[column]);
    const int rowCount = static_cast<int>(m_rows.size());
    table->setRowCount(rowCount);
    for (int row = 0; row < rowCount; ++row) {
        // Rows new to the table have no items yet. They are made once, owned by the table and
        // reused by later fills; setRowCount deletes those of dropped rows.
        if (!table->verticalHeaderItem(row))
            table->setVerticalHeaderItem(row, new QTableWidgetItem);
        table->verticalHeaderItem(row)->setText(m_rows[static_cast<std::size_t>(row)].quantity);
        const Chart::SStatisticsCells cells =
            Chart::CellsOf(m_rows[static_cast<std::size_t>(row)].stats, Chart::kShownDigits);
        const QString values[] = {cells.min, cells.max, cells.mean, cells.rms, cells.count};
        for (int column = 0; column < table->columnCount(); ++column) {
            QTableWidgetItem* item = table->item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                table->setItem(row, column, item);
            }
            item->setText(values[column]);
        }
    }
    // The table shows whole; the panel takes the size of its contents.
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
    // Measured after the resizing above, since it sums the final column widths: a row header of
    // 60, a frame of 1 and five columns of 50 give 60 + 2 + 250 = 312.
    int width = table->verticalHeader()->sizeHint().width() + 2 * table->frameWidth();
    for (int column = 0; column < table->columnCount(); ++column)
        width += table->columnWidth(column);
    int height = table->horizontalHeader()->sizeHint().height() + 2 * table->frameWidth();
    for (int row = 0; row < rowCount; ++row)
        height += table->rowHeight(row);
    table->setFixedSize(width, height);
    // Must follow setFixedSize, as the panel's own size hint depends on the table's.
    adjustSize();
}

QString CRangeStatsPanel::ClipboardText() const {
    return Chart::StatisticsClipboardText(m_rangeCaption, m_from, m_to, m_columns, m_rows);
}

void CRangeStatsPanel::btn_CopyStatsClick() {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(ClipboardText());
}
