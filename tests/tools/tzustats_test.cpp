// "tzu stats": the chart's range statistics of a data file without a screen.
#include "core/datafile/datafile.h"

#include "support/clirun.h"
#include "support/temphome.h"

#include <QFile>

#include <cmath>

namespace {

SCliRun runCli(const QStringList& args) {
    // A comma locale: the output for scripts keeps decimal points all the same.
    return RunCli(QStringList{QStringLiteral("tzu"), QStringLiteral("stats")} + args,
                  {EnvironmentWithLocale(QStringLiteral("ru_RU.UTF-8")), {}, 60000});
}

// One reading a second for 0 to 100 s: torque t, power 3 t, speed 2 t.
SExperimentData Experiment() {
    // On these straight lines each figure can be worked out by hand: from 10 to 20 s torque has
    // minimum 10, maximum 20 and mean 15, speed twice and power three times as much.
    SExperimentData data;
    data.header.SampleInterval = 1;
    // Both ends are included, which makes 101 readings.
    for (int t = 0; t <= 100; ++t) {
        data.series[ChartSeries::kTorque].append(t, t);
        data.series[ChartSeries::kPower].append(t, 3.0 * t);
        data.series[ChartSeries::kSpeed].append(t, 2.0 * t);
    }
    return data;
}

// The cells of the line of a quantity.
QStringList Line(const QString& out, const QString& quantity) {
    // The tab after the name rules out a longer name with the same beginning. Without a match the
    // result is empty, so callers check the size or read cells with value().
    for (const QString& line : out.split(QLatin1Char('\n')))
        if (line.startsWith(quantity + QLatin1Char('\t')))
            return line.split(QLatin1Char('\t'));
    return {};
}

// first and last are the bounds as the output prints them, and need not fall on a reading.
struct StatsCase {
    QStringList range;
    const char* first;
    const char* last;
    int from; // the readings counted: from .. to whole seconds
    int to;
};

class TzuStatsTest : public CTempHomeTest {
protected:
    void SetUp() override {
        path = home.file(QStringLiteral("exp.tzu"));
        ASSERT_TRUE(SaveDataFile(path, Experiment(), SSensorInfo{}));
    }
    QString path;
};

TEST_F(TzuStatsTest, GivesTheFiguresOfTheRange) {
    // Bounds may be reversed, lie between readings or be left out. 9.5 to 12.25 is printed as
    // given but counts the readings 10, 11 and 12; --from 95 alone runs to the last reading at
    // 100.
    const StatsCase cases[] = {
        {{QStringLiteral("--from"), QStringLiteral("10"), QStringLiteral("--to"), QStringLiteral("20")},
         "10",
         "20",
         10,
         20},
        {{QStringLiteral("--from"), QStringLiteral("20"), QStringLiteral("--to"), QStringLiteral("10")},
         "10",
         "20",
         10,
         20},
        {{QStringLiteral("--from"), QStringLiteral("9.5"), QStringLiteral("--to"), QStringLiteral("12.25")},
         "9.5",
         "12.25",
         10,
         12},
        {{QStringLiteral("--from"), QStringLiteral("95")}, "95", "100", 95, 100},
        {{}, "0", "100", 0, 100},
    };
    for (const StatsCase& c : cases) {
        const SCliRun run = runCli(QStringList{path} + c.range);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith(
            QStringLiteral("range, s\t%1\t%2\n").arg(QLatin1String(c.first), QLatin1String(c.last))))
            << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral("quantity\tmin\tmax\tmean\trms\tcount\n")));
        // For 10 to 12 this gives n = 3, squares = 100 + 121 + 144 = 365 and an rms of sqrt(365 /
        // 3), about 11.0303.
        const int n = c.to - c.from + 1;
        double squares = 0;
        for (int t = c.from; t <= c.to; ++t)
            squares += 1.0 * t * t;
        const QStringList torque = Line(run.out, QStringLiteral("torque"));
        // ASSERT, because the cells are indexed directly below.
        ASSERT_EQ(torque.size(), 6) << run.out.toStdString();
        EXPECT_EQ(torque[1].toDouble(), c.from);
        EXPECT_EQ(torque[2].toDouble(), c.to);
        EXPECT_DOUBLE_EQ(torque[3].toDouble(), (c.from + c.to) / 2.0);
        EXPECT_NEAR(torque[4].toDouble(), std::sqrt(squares / n), 1e-4);
        EXPECT_EQ(torque[5].toInt(), n);
        // value(2) is the maximum. If the line is missing it reads as 0, which fails here because
        // every case ends above 0.
        EXPECT_EQ(Line(run.out, QStringLiteral("speed")).value(2).toDouble(), 2.0 * c.to);
        EXPECT_EQ(Line(run.out, QStringLiteral("power")).value(2).toDouble(), 3.0 * c.to);
    }
}

TEST_F(TzuStatsTest, ARangeWithoutReadingsCountsNone) {
    const SCliRun run = runCli({path, QStringLiteral("--from"), QStringLiteral("200"), QStringLiteral("--to"),
                                QStringLiteral("300")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // A range without readings is no error: the row keeps its six cells, with the four figures
    // blank rather than 0, which could pass for a reading.
    EXPECT_EQ(Line(run.out, QStringLiteral("torque")),
              (QStringList{QStringLiteral("torque"), {}, {}, {}, {}, QStringLiteral("0")}));
}

TEST_F(TzuStatsTest, ABadCommandLineIsAUsageError) {
    // In order: no file, an option without its value, a decimal comma, a number that is not
    // finite, an unknown option. The comma is refused even though the process runs under a comma
    // locale.
    for (const QStringList& args : {QStringList{}, QStringList{path, QStringLiteral("--from")},
                                    QStringList{path, QStringLiteral("--to"), QStringLiteral("1,5")},
                                    QStringList{path, QStringLiteral("--from"), QStringLiteral("nan")},
                                    QStringList{path, QStringLiteral("--json")}}) {
        const SCliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, 2) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("usage:")));
    }
}

TEST_F(TzuStatsTest, ACutFileGivesTheFiguresOfWhatItHoldsAndFails) {
    QFile file(path);
    // ReadWrite keeps the contents; WriteOnly alone would empty the file before the resize.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(file.size() / 2));
    file.close();
    const SCliRun run = runCli({path});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("incomplete"))) << run.err.toStdString();
    // Only the shape of the row is checked, since its figures depend on where the cut falls.
    EXPECT_EQ(Line(run.out, QStringLiteral("torque")).size(), 6);
}

} // namespace
