#include "core/datafile/csvexport.h"

#include <QBuffer>

#include <gtest/gtest.h>

TEST(CsvExport, NonEmptySeriesWithTheirOwnTimeColumns) {
    ExperimentData data;
    data.series[0].title = QStringLiteral("Крутящий момент 1");
    data.series[0].append(0.5, 12.5);
    data.series[0].append(1.0, -0.1);
    data.series[4].title = QStringLiteral("P, \"W\"");
    data.series[4].append(0.25, 1e-7);
    data.series[8].title = QStringLiteral("empty");
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(WriteCsv(out, data));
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
