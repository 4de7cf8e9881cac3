// The rated limit on the chart of an opened data file: the file's own sensor record decides it.
#include <memory>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>

#include "core/datafile/datafile.h"
#include "core/sensors/sensorparams.h"
#include "core/session/measurementsession.h"
#include "gui/main/mainwindow.h"
#include "gui/main/messagerecorder.h"
#include "qcustomplot.h"
#include "support/temphome.h"

namespace {

class RatedLinesFileTest : public CTempHomeTest {
protected:
    void SetUp() override {
        window = std::make_unique<TfrmMain>();
        window->show();
        QCoreApplication::processEvents();
    }

    static SExperimentData experiment(float rated) {
        SExperimentData data;
        data.header.Version = kDataFileVersion;
        SSensorInfo sensor;
        CSensorParams::SetDefaults(sensor);
        sensor.RatedValue = rated;
        data.sensor = sensor;
        for (int i = 1; i <= 5; ++i) {
            data.series[ChartSeries::kTorque].append(i * 0.5, rated * 0.2 * i);
            data.series[ChartSeries::kSpeed].append(i * 0.5, 100.0 * i);
            data.series[ChartSeries::kPower].append(i * 0.5, 10.0 * i);
        }
        return data;
    }

    // The two lines' heights, or nothing when they are hidden.
    std::vector<double> shownLines() const {
        window->chart()->replot();
        std::vector<double> heights;
        for (int i = 0; i < window->chart()->itemCount(); ++i) {
            const auto* line = qobject_cast<QCPItemStraightLine*>(window->chart()->item(i));
            if (line && line->objectName().startsWith(QLatin1String("RatedLine")) && line->visible())
                heights.push_back(line->point1->coords().y());
        }
        return heights;
    }

    MessageRecorder messages;
    std::unique_ptr<TfrmMain> window;
};

} // namespace

TEST_F(RatedLinesFileTest, AnOpenedFileMarksTheRatedValueOfItsOwnSensor) {
    // The sensor read last has another rated value; the file's is the one its points belong to.
    auto connected = std::make_unique<SSensorInfo>();
    CSensorParams::SetDefaults(*connected);
    connected->RatedValue = 2000;
    window->session().assignSlotSensor(0, *connected);
    EXPECT_EQ(shownLines(), (std::vector<double>{2000, -2000}));

    const QString path = home.file(QStringLiteral("run.tzu"));
    SSensorInfo fallback;
    CSensorParams::SetDefaults(fallback);
    ASSERT_TRUE(SaveDataFile(path, experiment(500), fallback));
    ASSERT_TRUE(window->LoadDataFile(path));
    EXPECT_EQ(shownLines(), (std::vector<double>{500, -500}));

    // "Новый": the file's value goes with its points.
    window->ResetToNewFile();
    EXPECT_EQ(shownLines(), (std::vector<double>{2000, -2000}));
}

TEST_F(RatedLinesFileTest, AFileWithoutASensorRecordMarksNoLimit) {
    auto connected = std::make_unique<SSensorInfo>();
    CSensorParams::SetDefaults(*connected);
    connected->RatedValue = 2000;
    window->session().assignSlotSensor(0, *connected);

    // Version 0, as temp.tzu of a raw recording: no sensor record in the file.
    SExperimentData data = experiment(500);
    data.header.Version = 0;
    const QString path = home.file(QStringLiteral("temp.tzu"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(WriteDataFile(file, data.header, nullptr, data.series));
    file.close();
    ASSERT_TRUE(window->LoadDataFile(path));
    EXPECT_TRUE(shownLines().empty());
}
