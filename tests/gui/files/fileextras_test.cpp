// The file menu's additions: a picture of the chart, the CSV for a spreadsheet, data files from the
// command line and from a drop on the window, and the recent files list.
#include <memory>
#include <optional>
#include <vector>

#include <QAction>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include "core/datafile/datafile.h"
#include "core/datafile/recentfiles.h"
#include "core/platform/applocale.h"
#include "core/platform/oledate.h"
#include "core/sensors/sensorparams.h"
#include "gui/common/filedialogs.h"
#include "gui/chart/chartgraph.h"
#include "core/session/experiment.h"
#include "core/session/measurementsession.h"
#include "gui/main/mainwindow.h"
#include "gui/main/messagerecorder.h"
#include "gui/main/startup.h"
#include "qcustomplot.h"
#include "support/temphome.h"
#include "support/control.h"
#include "dialoganswer.h"

namespace {

// Runs the real main window through its file features and checks what lands on disk, on the chart
// and in the menus. A test usually writes a generated experiment into a temporary home, opens it
// through the window, triggers a command and reads the result back. The fixture also holds an
// object that answers file dialogs and one that records message boxes, so a test sets the dialog
// path or the answer before the trigger and looks at the records after it. The start-up tests do
// without the fixture, because there the start-up object creates the window itself from a command
// line.
SSensorInfo SampleSensor() {
    SSensorInfo sensor;
    CSensorParams::SetDefaults(sensor);
    sensor.setTypeName(QStringLiteral("M40-500"));
    return sensor;
}

// Fills the first series of each quantity: 0 for torque, 4 for power, 8 for speed. The other
// series get a title but no points, and the CSV tests rely on those staying out of the table.
SExperimentData SampleExperiment(int points, float torqueBase, const SSensorInfo& sensor = SampleSensor()) {
    SExperimentData data;
    // The picture test looks for this date in the drawing as 14.03.2026.
    data.header.StartTime = ToOleDate(QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53)));
    data.header.Version = kDataFileVersion;
    data.sensor = sensor;
    // The order is the series order: four torques, four powers, four speeds, then the marker
    // series. The loop below indexes this array up to kCount, so it needs at least that many
    // entries.
    const char* titles[] = {"Крутящий момент 1",
                            "Крутящий момент 2",
                            "Крутящий момент 3",
                            "Крутящий момент 4",
                            "Мощность 1",
                            "Мощность 2",
                            "Мощность 3",
                            "Мощность 4",
                            "Частота 1",
                            "Частота 2",
                            "Частота 3",
                            "Частота 4",
                            "MSeries"};
    for (int i = 0; i < ChartSeries::kCount; ++i)
        data.series[static_cast<std::size_t>(i)].title = QString::fromUtf8(titles[i]);
    for (int i = 0; i < points; ++i) {
        // The steps are exact in binary, so the exported text can be compared literally. With a
        // base of 12.5, point 1 has time 0.5, torque 12.75, power 101.5 and speed 1500.
        const double t = 0.5 * i;
        data.series[0].append(t, torqueBase + 0.25 * i);
        data.series[4].append(t, 100.5 + i);
        data.series[8].append(t, 1500.0);
    }
    return data;
}

// The window is created in SetUp, after the home, the dialog answers and the message recorder, and
// destroyed in TearDown while they still exist. A window made earlier would start without the
// temporary home and its locale.
class FileExtrasTest : public ::testing::Test {
protected:
    // The locale goes to the temporary home. It is Russian unless a derived fixture passes
    // another, which is how the CSV tests get their two sets of separators.
    explicit FileExtrasTest(const QLocale& locale = QLocale(QLocale::Russian, QLocale::Russia))
        : home(locale) {}

    void SetUp() override {
        window = std::make_unique<TfrmMain>();
        window->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        // Ends any measuring state a test left behind before the window is destroyed.
        window->session().setMeasuringState(false);
        window.reset();
    }

    // Returns the full path, ready for OpenDataFile. A failed write is reported with EXPECT
    // because the ASSERT macros cannot be used in a function that returns a value; the test then
    // goes on with a path that may hold no file.
    QString writeDataFile(const QString& name, int points, float torqueBase = 12.5f,
                          const SSensorInfo& sensor = SampleSensor()) {
        const QString path = home.file(name);
        SSensorInfo fallback;
        CSensorParams::SetDefaults(fallback);
        EXPECT_TRUE(SaveDataFile(path, SampleExperiment(points, torqueBase, sensor), fallback).has_value());
        return path;
    }

    // A file measured with a Q63 of 2000 N·m, whose model the program calls "Q63-2K".
    QString writeQ63File() {
        // Starts from the common sample and replaces the type name, so a title that still said
        // M40-500 would not pass for this sensor.
        SSensorInfo sensor = SampleSensor();
        sensor.SensorID = 1215;
        sensor.RatedValue = 2000.0f;
        sensor.setTypeName(QStringLiteral("Q63"));
        return writeDataFile(QStringLiteral("q63.tzu"), 40, 12.5f, sensor);
    }

    // The suffix of the name selects the picture format. If the file can't be opened the result is
    // empty, and the caller's search for text in it fails as well.
    QByteArray savedPicture(const QString& name) {
        const QString path = home.file(name);
        EXPECT_TRUE(window->SaveChartPicture(path));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // Series 0 gets one point per step of SampleExperiment, so this count tells which data file is
    // on the chart. Tests give their files different lengths for that reason.
    int torquePoints() const { return static_cast<int>(window->series(0)->points().size()); }

    CTempHome home;
    DialogAnswer dialogs;
    MessageRecorder messages;
    std::unique_ptr<TfrmMain> window;
};

class FileExtrasEnglishTest : public FileExtrasTest {
protected:
    FileExtrasEnglishTest() : FileExtrasTest(QLocale(QLocale::English, QLocale::UnitedStates)) {}
};

// The drawing's own size, in the user units the chart was painted in.
QSize SvgSize(const QByteArray& svg) {
    // Matches only a box that starts at 0 0. Fractions are rounded, so 612.4 counts as 612.
    // Without a match the function returns an invalid size, which equals no chart's size, and the
    // comparison in the test fails.
    const QRegularExpression box(QStringLiteral("viewBox=\"0 0 ([0-9.]+) ([0-9.]+)\""));
    const auto match = box.match(QString::fromUtf8(svg));
    if (!match.hasMatch())
        return {};
    return QSize(qRound(match.captured(1).toDouble()), qRound(match.captured(2).toDouble()));
}

QSize PdfPageSize(const QByteArray& pdf) {
    // Reads the page size in points. The bytes are decoded as Latin-1 before the search because
    // that maps every byte to one character, so the binary parts of a PDF cannot upset the
    // conversion.
    const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    const auto match = box.match(QString::fromLatin1(pdf));
    if (!match.hasMatch())
        return {};
    return QSize(qRound(match.captured(1).toDouble()), qRound(match.captured(2).toDouble()));
}

} // namespace

TEST_F(FileExtrasTest, PictureOfEachFormatFollowsTheChartsSizeAndLeavesTheChartAsItWas) {
    ASSERT_TRUE(window->OpenDataFile(writeDataFile(QStringLiteral("exp.tzu"), 40)));
    QCustomPlot* chart = window->chart();
    // Taken before the first picture, to be compared after the last one: saving adds a title row
    // and a legend for the drawing and must take both away again.
    const int layoutRows = chart->plotLayout()->rowCount();
    const bool legendShown = chart->legend->visible();

    // Two sizes show that the picture follows the chart as it is now and not a fixed size or the
    // one it had first.
    for (const QSize windowSize : {QSize(900, 650), QSize(1300, 900)}) {
        window->resize(windowSize);
        // Lets the layout react to the resize; the chart's size is read only after that.
        QCoreApplication::processEvents();
        const QSize shown = chart->size();
        SCOPED_TRACE(shown.width());
        const qreal dpr = chart->devicePixelRatioF();

        const QString png = home.file(QStringLiteral("chart.png"));
        ASSERT_TRUE(window->SaveChartPicture(png));
        const QImage image(png);
        ASSERT_FALSE(image.isNull());
        // The bitmap is in device pixels, while the SVG and PDF below are compared in logical
        // ones. A chart of 800 by 500 at a ratio of 1.5 gives a PNG of 1200 by 750.
        EXPECT_EQ(image.size(), shown * dpr);

        const QString svg = home.file(QStringLiteral("chart.svg"));
        ASSERT_TRUE(window->SaveChartPicture(svg));
        QFile svgFile(svg);
        ASSERT_TRUE(svgFile.open(QIODevice::ReadOnly));
        const QByteArray svgText = svgFile.readAll();
        EXPECT_EQ(SvgSize(svgText), shown);
        // The title names the sensor of the file and the start time; the legend the series shown.
        EXPECT_TRUE(svgText.contains("M40-500"));
        EXPECT_TRUE(svgText.contains("14.03.2026"));

        const QString pdf = home.file(QStringLiteral("chart.pdf"));
        ASSERT_TRUE(window->SaveChartPicture(pdf));
        QFile pdfFile(pdf);
        ASSERT_TRUE(pdfFile.open(QIODevice::ReadOnly));
        const QByteArray pdfBytes = pdfFile.readAll();
        EXPECT_TRUE(pdfBytes.startsWith("%PDF"));
        EXPECT_EQ(PdfPageSize(pdfBytes), shown);
    }
    // Title row and legend were there for the picture only.
    EXPECT_EQ(chart->plotLayout()->rowCount(), layoutRows);
    EXPECT_EQ(chart->legend->visible(), legendShown);
}

TEST_F(FileExtrasTest, PictureTitleNamesTheModelAsTheModelLabelDoes) {
    ASSERT_TRUE(window->OpenDataFile(writeQ63File()));
    const QByteArray svg = savedPicture(QStringLiteral("chart.svg"));
    // The spaces after the name belong to the check: they show that the model ends there and the
    // next part of the title follows. On failure the start of the drawing is printed.
    EXPECT_TRUE(svg.contains("Q63-2K    ")) << svg.left(4000).toStdString();
}

TEST_F(FileExtrasTest, SvgNamesTheFontFamilyItWasDrawnWithAndAGenericOne) {
    ASSERT_TRUE(window->OpenDataFile(writeQ63File()));
    const QString svg = QString::fromUtf8(savedPicture(QStringLiteral("chart.svg")));
    const QRegularExpression attribute(QStringLiteral("font-family=\"([^\"]*)\""));
    // Accepts one quoted family followed by one generic family, such as 'DejaVu Sans', sans-serif.
    // A bare family name, or a list without the generic one, does not match.
    const QRegularExpression cssList(QStringLiteral("^'([^']+)', (sans-serif|serif|monospace)$"));
    const QStringList installed = QFontDatabase::families();
    int fonts = 0;
    // Every font-family attribute in the drawing is checked, and the loop step counts them.
    for (QRegularExpressionMatchIterator it = attribute.globalMatch(svg); it.hasNext(); ++fonts) {
        const QString value = it.next().captured(1);
        const QRegularExpressionMatch family = cssList.match(value);
        ASSERT_TRUE(family.hasMatch()) << value.toStdString();
        // The quoted name must be a family installed here, so a name that was only asked for and
        // then substituted while drawing is caught.
        EXPECT_TRUE(installed.contains(family.captured(1))) << value.toStdString();
    }
    // A drawing without any such attribute would pass the loop unchecked.
    EXPECT_GT(fonts, 0);
}

namespace {

// The height pdftotext gives the first word that starts with `prefix`, in the page's points.
std::optional<double> PdfWordHeight(const QString& pdf, const QString& prefix) {
    QProcess tool;
    // With -bbox the tool writes each word with its bounding box as markup, and the final dash
    // sends that to standard output.
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // Also covers a tool that never started, since waiting for it then returns false. The limit is
    // one minute.
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        return std::nullopt;
    // Captures the top edge, the bottom edge and the text of a word, in that order. A word from
    // yMin 10.2 to yMax 26.7 is 16.5 points high.
    const QRegularExpression word(QStringLiteral("<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\" "
                                                 "xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    const QString html = QString::fromUtf8(tool.readAllStandardOutput());
    for (QRegularExpressionMatchIterator it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(3).startsWith(prefix))
            return m.captured(2).toDouble() - m.captured(1).toDouble();
    }
    return std::nullopt;
}

} // namespace

TEST_F(FileExtrasTest, PdfTextKeepsItsOnScreenSizeAgainstThePlot) {
    // The tool is an optional installation, so its absence skips the test instead of failing it.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils, scripts/bootstrap) is not installed";
    ASSERT_TRUE(window->OpenDataFile(writeQ63File()));
    const QString pdf = home.file(QStringLiteral("chart.pdf"));
    ASSERT_TRUE(window->SaveChartPicture(pdf));
    // The page has a point for each pixel of the chart, so the title is as many points high as it
    // is pixels high on screen.
    QFont titleFont = window->chart()->font();
    // The title is measured in the bold form of the chart's font; a title drawn in another weight
    // or size has to be followed here.
    titleFont.setBold(true);
    // Passing the chart makes the metrics use its resolution, so the height is in the pixels seen
    // on screen.
    const double onScreen = QFontMetricsF(titleFont, window->chart()).height();
    const std::optional<double> onPage = PdfWordHeight(pdf, QStringLiteral("Q63-2K"));
    ASSERT_TRUE(onPage.has_value());
    // The ratio may be off by 12 %, as the tool's word box and Qt's font height need not agree
    // exactly. A title 20 pixels high passes between 17.6 and 22.4 points.
    EXPECT_NEAR(*onPage / onScreen, 1.0, 0.12) << *onPage << " points against " << onScreen << " pixels";
}

TEST_F(FileExtrasTest, PictureCommandAddsASuffixAndSaysWhenItCannotWrite) {
    // The dialog hands back a name without a suffix, and the command has to turn it into
    // chart.png.
    dialogs.path = home.file(QStringLiteral("chart"));
    Control<QAction>(*window, "menu_SavePicture")->trigger();
    // Comparing the whole list shows that this one dialog was asked for, and only once.
    EXPECT_EQ(dialogs.asked, std::vector<QString>{QStringLiteral("SavePictureDialog")});
    EXPECT_FALSE(QImage(home.file(QStringLiteral("chart.png"))).isNull());
    EXPECT_TRUE(messages.messages.empty());

    // The parent folders do not exist, so the write has to fail and bring up exactly one message.
    dialogs.path = home.file(QStringLiteral("no/such/folder/chart.pdf"));
    Control<QAction>(*window, "menu_SavePicture")->trigger();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].text.contains(QStringLiteral("Не удалось сохранить файл")));
}

TEST_F(FileExtrasTest, CsvUnderTheRussianLocaleHasSemicolonsAndDecimalCommas) {
    ASSERT_TRUE(window->OpenDataFile(writeDataFile(QStringLiteral("exp.tzu"), 3)));
    ASSERT_TRUE(Control<QAction>(*window, "menu_SaveAsCsv")->isEnabled());
    dialogs.path = home.file(QStringLiteral("exp.csv"));
    Control<QAction>(*window, "menu_SaveAsCsv")->trigger();
    EXPECT_EQ(dialogs.asked, std::vector<QString>{QStringLiteral("SaveCsvDialog")});
    const QByteArray bytes = home.read(QStringLiteral("exp.csv"));
    // The file starts with the UTF-8 byte order mark, which lets a spreadsheet recognise the
    // Cyrillic titles. Its three bytes are cut off before the text is split.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QList<QByteArray> lines = bytes.mid(3).split('\n');
    // One header, three rows, and the empty piece after the last line feed. Splitting at the line
    // feed leaves the carriage return at the end of each line.
    ASSERT_EQ(lines.size(), 5);
    // The titles as the data file holds them (15 characters at most).
    EXPECT_EQ(QString::fromUtf8(lines[0]),
              QStringLiteral("Крутящий момент time;Крутящий момент;Мощность 1 time;Мощность 1;"
                             "Частота 1 time;Частота 1\r"));
    EXPECT_EQ(lines[2].toStdString(), "0,5;12,75;0,5;101,5;0,5;1500\r");
}

TEST_F(FileExtrasEnglishTest, CsvUnderTheEnglishLocaleHasCommasAndPoints) {
    ASSERT_TRUE(window->OpenDataFile(writeDataFile(QStringLiteral("exp.tzu"), 3)));
    dialogs.path = home.file(QStringLiteral("exp.csv"));
    Control<QAction>(*window, "menu_SaveAsCsv")->trigger();
    const QList<QByteArray> lines = home.read(QStringLiteral("exp.csv")).split('\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[2].toStdString(), "0.5,12.75,0.5,101.5,0.5,1500\r");
}

TEST_F(FileExtrasTest, CsvIsOfferedWhenTheTextTableIs) {
    EXPECT_FALSE(Control<QAction>(*window, "menu_SaveAsCsv")->isEnabled()); // a new, empty experiment
    ASSERT_TRUE(window->OpenDataFile(writeDataFile(QStringLiteral("exp.tzu"), 3)));
    EXPECT_TRUE(Control<QAction>(*window, "menu_SaveAsCsv")->isEnabled());
    // Going back to an empty experiment has to withdraw the command again.
    window->ResetToNewFile();
    EXPECT_FALSE(Control<QAction>(*window, "menu_SaveAsCsv")->isEnabled());
}

TEST_F(FileExtrasTest, DataFileDroppedOnTheWindowOpens) {
    const QString path = writeDataFile(QStringLiteral("dropped.tzu"), 7);
    QMimeData mime;
    // The text file comes first, so the window must search the dropped list for a data file and
    // not just take its first entry. Notes.txt is never created; its name alone has to rule it
    // out.
    mime.setUrls({QUrl::fromLocalFile(home.file(QStringLiteral("notes.txt"))), QUrl::fromLocalFile(path)});
    const QPoint at = window->rect().center();

    // The events are sent straight to the window in the order of a real drag: a drop follows only
    // an enter event that was accepted.
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    // Runs pending events before the chart is read, so that an opening left to the event loop has
    // taken place.
    QCoreApplication::processEvents();
    EXPECT_EQ(torquePoints(), 7);
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral("- [") + path + QStringLiteral("]")));

    // Anything else is refused.
    QMimeData text;
    text.setUrls({QUrl::fromLocalFile(home.file(QStringLiteral("notes.txt")))});
    QDragEnterEvent other(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // Cleared beforehand, so an accepted state afterwards could come only from the window.
    other.setAccepted(false);
    QCoreApplication::sendEvent(window.get(), &other);
    EXPECT_FALSE(other.isAccepted());
}

TEST_F(FileExtrasTest, DroppedFileAsksBeforeItReplacesUnsavedReadings) {
    window->OpenDataFile(writeDataFile(QStringLiteral("first.tzu"), 2));
    // Readings of a measurement no one saved.
    auto sensor = std::make_unique<SSensorInfo>();
    CSensorParams::SetDefaults(*sensor);
    window->session().assignSlotSensor(0, *sensor);
    window->AddPoints(0, 1.0, 1.0f, 1.0f, 1.0f);
    // A precondition of the test: without unsaved readings there would be nothing to ask about.
    ASSERT_TRUE(window->experiment().unsaved());
    // Cancel must leave the chart alone. The second file has 9 points, so a count of 9 would mean
    // that it was opened all the same.
    messages.answer = QMessageBox::Cancel;
    window->OpenFileFromOutside(writeDataFile(QStringLiteral("second.tzu"), 9));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(torquePoints(), 9);
}

TEST_F(FileExtrasTest, RecentFilesListTheNewestFirstAndDropAMissingOneWithAMessage) {
    // The files differ in length, 2 points against 3, so the chart shows which of them is open.
    const QString a = writeDataFile(QStringLiteral("a.tzu"), 2);
    const QString b = writeDataFile(QStringLiteral("b.tzu"), 3);
    dialogs.path = a;
    Control<QAction>(*window, "menu_OpenFile")->trigger();
    dialogs.path = b;
    Control<QAction>(*window, "menu_OpenFile")->trigger();
    // Opening a and then b puts b on top. Each entry carries the full path as its data, whatever
    // its caption shows.
    const QList<QAction*> items = Control<QMenu>(*window, "menu_RecentFiles")->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->data().toString(), b);
    EXPECT_EQ(items[1]->data().toString(), a);
    // The stored list must agree with the menu, since it is what a later start reads.
    EXPECT_EQ(RecentFiles::Load(), (QStringList{b, a}));

    // An entry opens its file.
    Control<QMenu>(*window, "menu_RecentFiles")
        ->findChild<QAction*>(QStringLiteral("menu_RecentFile2"))
        ->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(torquePoints(), 2);
    // Opening a from the second entry moved it to the top instead of adding it twice, so b is now
    // number 2.
    EXPECT_EQ(RecentFiles::Load(), (QStringList{a, b}));

    // A file deleted since leaves the list, with a message.
    ASSERT_TRUE(QFile::remove(b));
    // The entry is looked up again by name because the list has changed order: number 2 was a
    // before and is b now.
    Control<QMenu>(*window, "menu_RecentFiles")
        ->findChild<QAction*>(QStringLiteral("menu_RecentFile2"))
        ->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].text.contains(QStringLiteral("Файл не найден")));
    EXPECT_EQ(RecentFiles::Load(), QStringList{a});
    EXPECT_EQ(Control<QMenu>(*window, "menu_RecentFiles")->actions().size(), 1);
    // The failed opening leaves the earlier file on the chart.
    EXPECT_EQ(torquePoints(), 2);
}

TEST(FileExtrasStartup, DataFileNamedOnTheCommandLineOpensOnceTheWindowIsShown) {
    // The home and the recorder must exist before the start-up object, which may read settings or
    // report a problem, and as locals they are destroyed after it.
    CTempHome home;
    MessageRecorder messages;
    const QString path = home.file(QStringLiteral("exp.tzu"));
    SSensorInfo fallback;
    CSensorParams::SetDefaults(fallback);
    ASSERT_TRUE(SaveDataFile(path, SampleExperiment(5, 1.0f), fallback).has_value());

    // The first argument stands for the program name, as in argv; the data file follows it.
    CStartup startup({QStringLiteral("momentrix"), path});
    startup.showMainWindow();
    // The file is opened only after the window is shown. The second pass is for work that the
    // first one queued.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    TfrmMain& main = startup.mainWindow();
    EXPECT_EQ(main.series(0)->points().size(), 5u);
    EXPECT_TRUE(main.windowTitle().endsWith(QStringLiteral("- [") + path + QStringLiteral("]")));
    EXPECT_TRUE(messages.messages.empty());
}

TEST(FileExtrasStartup, MissingFileOnTheCommandLineIsSaidAndTheWindowStaysEmpty) {
    CTempHome home;
    MessageRecorder messages;
    // The -user switch precedes the path and must not be taken for a file. The single message,
    // which names gone.tzu, shows that it was not.
    CStartup startup(
        {QStringLiteral("momentrix"), QStringLiteral("-user"), home.file(QStringLiteral("gone.tzu"))});
    startup.showMainWindow();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(startup.mainWindow().series(0)->points().size(), 0u);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].text.contains(QStringLiteral("gone.tzu")));
}
