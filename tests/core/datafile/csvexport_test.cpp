/*
 * Checks the exact bytes of exported CSV and whether a spreadsheet would read them back as
 * numbers. Series are filled in memory and written through a buffer; the result is then compared
 * as text or split into cells and parsed under the same locale that chose the style. Each series
 * with points brings its own time column, so rows pair points by position and not by time.
 */
#include "core/datafile/csvexport.h"

#include <QBuffer>
#include <QLocale>
#include <QStringList>

#include <vector>

#include <gtest/gtest.h>

TEST(CsvExport, NonEmptySeriesWithTheirOwnTimeColumns) {
    SExperimentData data;
    data.series[0].title = QStringLiteral("Крутящий момент 1");
    data.series[0].append(0.5, 12.5);
    data.series[0].append(1.0, -0.1);
    data.series[4].title = QStringLiteral("P, \"W\"");
    data.series[4].append(0.25, 1e-7);
    // A title without points: the series must leave no columns in the output.
    data.series[8].title = QStringLiteral("empty");
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(WriteCsv(out, data));
    // The second series has one point against two, so the last row is padded with two empty cells.
    // A quote inside a title is doubled, and the added " time" falls inside the quotes.
    EXPECT_EQ(
        QString::fromUtf8(bytes),
        QStringLiteral("Крутящий момент 1 time,Крутящий момент 1,\"P, \"\"W\"\" time\",\"P, \"\"W\"\"\"\r\n"
                       "0.5,12.5,0.25,1e-07\r\n"
                       "1,-0.1,,\r\n"));
}

TEST(CsvExport, FieldsAreQuotedOnlyWhenNeeded) {
    EXPECT_EQ(CsvField(QStringLiteral("plain")), QByteArray("plain"));
    EXPECT_EQ(CsvField(QStringLiteral("a\nb")), QByteArray("\"a\nb\""));
    EXPECT_EQ(CsvField(QStringLiteral("x\"y")), QByteArray("\"x\"\"y\""));
}

namespace {

// What a spreadsheet does with a line of the file under a locale: cells split at the separator
// (no quoted fields here), each number read with the locale's decimal mark.
struct SpreadsheetRead {
    QStringList header;
    std::vector<std::vector<double>> rows;
};

// Splits on every separator without regard to quotes, so it suits only titles and numbers that do
// not hold one. An empty cell is stored as -1, a value the test data never uses, to tell padding
// from a real 0.
SpreadsheetRead ReadAsSpreadsheet(const QByteArray& bytes, const QLocale& locale, QChar separator) {
    SpreadsheetRead read;
    QString text = QString::fromUtf8(bytes);
    // A byte order mark left in the text would become part of the first title.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // The split leaves an empty string after the final line end; kept, it would be read as an
    // extra row.
    EXPECT_EQ(lines.takeLast(), QString()); // the last line ends too
    read.header = lines.takeFirst().split(separator);
    for (const QString& line : lines) {
        std::vector<double> row;
        for (const QString& cell : line.split(separator)) {
            bool ok = false;
            row.push_back(cell.isEmpty() ? -1 : locale.toDouble(cell, &ok));
            EXPECT_TRUE(cell.isEmpty() || ok) << cell.toStdString();
        }
        read.rows.push_back(row);
    }
    return read;
}

} // namespace

TEST(CsvExport, SpreadsheetFormOpensAsColumnsOfNumbersUnderEachLocale) {
    SExperimentData data;
    data.series[0].title = QStringLiteral("Крутящий момент 1");
    data.series[0].append(0.5, 12.5);
    data.series[0].append(1.25, -0.1);
    data.series[8].title = QStringLiteral("Частота 1");
    data.series[8].append(0.5, 1500.75);

    const struct {
        QLocale locale;
        char separator;
        char decimalMark;
        const char* firstRow;
    } cases[] = {
        {QLocale(QLocale::Russian, QLocale::Russia), ';', ',', "0,5;12,5;0,5;1500,75"},
        {QLocale(QLocale::English, QLocale::UnitedStates), ',', '.', "0.5,12.5,0.5,1500.75"},
        {QLocale(QLocale::German, QLocale::Germany), ';', ',', "0,5;12,5;0,5;1500,75"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), ',', '.', "0.5,12.5,0.5,1500.75"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        // Where the decimal mark is a comma the separator has to differ, or 0,5 would open as two
        // cells.
        const SCsvStyle style = SpreadsheetCsvStyle(c.locale);
        EXPECT_EQ(style.separator, c.separator);
        EXPECT_EQ(style.decimalMark, c.decimalMark);
        QByteArray bytes;
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        ASSERT_TRUE(WriteCsv(out, data, style));
        // Checked on the raw bytes, because the reader below accepts text with or without the
        // mark.
        ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
        EXPECT_TRUE(bytes.contains(QByteArray(c.firstRow) + "\r\n"));

        const SpreadsheetRead read = ReadAsSpreadsheet(bytes, c.locale, QLatin1Char(c.separator));
        EXPECT_EQ(read.header,
                  (QStringList{QStringLiteral("Крутящий момент 1 time"), QStringLiteral("Крутящий момент 1"),
                               QStringLiteral("Частота 1 time"), QStringLiteral("Частота 1")}));
        ASSERT_EQ(read.rows.size(), 2u);
        EXPECT_EQ(read.rows[0], (std::vector<double>{0.5, 12.5, 0.5, 1500.75}));
        // The second series ended after one point, so its two cells are empty and read as -1.
        EXPECT_EQ(read.rows[1], (std::vector<double>{1.25, -0.1, -1, -1}));
    }
}

TEST(CsvExport, TitleHoldingTheSeparatorIsQuoted) {
    SExperimentData data;
    data.series[4].title = QStringLiteral("P; W");
    data.series[4].append(1, 2.5);
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    // Quoting follows the separator in use: the semicolon forces quotes around both header cells,
    // while the comma in 2,5 is only a decimal mark and needs none.
    ASSERT_TRUE(WriteCsv(out, data, SCsvStyle{';', ',', false}));
    EXPECT_EQ(bytes, QByteArray("\"P; W time\";\"P; W\"\r\n1;2,5\r\n"));
}
