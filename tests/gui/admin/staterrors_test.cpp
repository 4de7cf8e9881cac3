// The error statistics window: the grid before and after loads, a trailing part, a missing file,
// a long file, the open and save buttons.
#include <QFontMetrics>
#include <QFileDialog>
#include <QHeaderView>
#include <QTest>
#include <QTableView>
#include <QToolButton>

#include "core/diagnostics/debugfile.h"
#include "core/platform/applocale.h"
#include "gui/admin/staterrorsmodel.h"
#include "gui/admin/staterrorswindow.h"
#include "gui/common/filedialogs.h"
#include "gui/main/messagerecorder.h"
#include "support/temphome.h"

namespace {

// Writes files of encoded debug records to a temporary home, loads them into a TfrmStatErrors and
// checks the outcome through its model, grid and buttons. The two counters set in a record are
// multiples of its id, so a cell's value tells which record and field it came from; the fixed date
// and time read 18.12.2026 and 14:03:45 (0.5859375 of a day is 50625 s). The fixture sets the
// Russian locale, records message boxes in messages, and puts the locale and the file dialog hook
// back at its end. Tests that click a button first install a hook that answers the dialog with a
// path.
SDebugRecord record(std::int32_t id) {
    SDebugRecord r;
    r.Date = 46374;
    r.Time = 0.5859375;
    r.SensorID = id;
    r.PortErrors.values[2] = id * 2;
    r.DiagnInfo.WasPreparedValues = id * 3;
    return r;
}

// Joins the encoded records end to end with nothing between them, the ids rising by one from
// firstId: records(2, 40) holds ids 40 and 41. A count of 0 gives an empty array.
QByteArray records(int count, int firstId = 1) {
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += record(firstId + i).encode();
    return bytes;
}

class StatErrorsTest : public CTempHomeTest {
protected:
    // The members are built before this body runs, so window already exists when the locale is
    // set; the cells are read afterwards.
    StatErrorsTest() { AppLocale::set(QLocale(QLocale::Russian, QLocale::Russia)); }
    ~StatErrorsTest() override {
        AppLocale::reset();
        // The tests' hooks capture local variables by reference, so none may stay installed once
        // the test body has returned.
        SetFileDialogHook(previousHook);
    }

    // An index without data also gives an empty string, so a check for emptiness says little
    // unless the row count is checked as well.
    QString cell(int row, int column) const { return window.model().index(row, column).data().toString(); }
    int rows() const { return window.model().rowCount(); }

    TfrmStatErrors window;
    MessageRecorder messages;
    // Holds what SetFileDialogHook returned. A test may install a hook only once: a second call
    // would store the test's own hook here, and the destructor would put that one back.
    FileDialogHook previousHook;
};

} // namespace

TEST_F(StatErrorsTest, PrepareGridShowsTheHeadersAndOneEmptyRow) {
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Статистика по ошибкам"));
    EXPECT_EQ(window.size(), QSize(735, 511));
    window.PrepareGrid();
    EXPECT_EQ(window.model().columnCount(), 30);
    EXPECT_EQ(rows(), 1);
    EXPECT_TRUE(cell(0, 0).isEmpty());
    EXPECT_EQ(window.model().headerData(24, Qt::Horizontal).toString(), QStringLiteral("10.NumFrames"));
    EXPECT_EQ(window.grid()->horizontalHeader()->defaultSectionSize(), 80);
    EXPECT_EQ(window.grid()->verticalHeader()->defaultSectionSize(), 16);
}

TEST_F(StatErrorsTest, ThreeRecordsAndFiftyBytesShowRowsOneToThreeAndASecondLoadReplacesThem) {
    // The 50 extra bytes are less than a record and must not become a fourth row.
    home.write(QStringLiteral("a.dat"), records(3) + QByteArray(50, '\x55'));
    home.write(QStringLiteral("b.dat"), records(2, 40));
    window.PrepareGrid();
    ASSERT_TRUE(window.LoadStatistics(home.file(QStringLiteral("a.dat"))));
    ASSERT_EQ(rows(), 3);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(cell(row, 0), QString::number(row + 1));
        EXPECT_EQ(cell(row, 3), QString::number(row + 1));
    }
    EXPECT_EQ(cell(0, 1), QStringLiteral("18.12.2026"));
    EXPECT_EQ(cell(0, 2), QStringLiteral("14:03:45"));
    // Row 2 holds id 3, so values[2] is 3 * 2 = 6 and WasPreparedValues is 3 * 3 = 9.
    EXPECT_EQ(cell(2, 6), QStringLiteral("6"));  // 3. FRAME
    EXPECT_EQ(cell(2, 25), QStringLiteral("9")); // 11.WasPreparedValues
    EXPECT_TRUE(cell(2, 26).isEmpty());

    // In the first file the row number equals the id; ids 40 and 41 tell columns 0 and 3 apart,
    // since the numbering starts at 1 again.
    ASSERT_TRUE(window.LoadStatistics(home.file(QStringLiteral("b.dat"))));
    ASSERT_EQ(rows(), 2);
    EXPECT_EQ(cell(0, 0), QStringLiteral("1"));
    EXPECT_EQ(cell(1, 3), QStringLiteral("41"));
}

TEST_F(StatErrorsTest, TheDateAndTimeColumnsShowTheirTextsWhole) {
    SDebugRecord bad = record(2);
    // A NaN date puts words instead of digits into its column, so the width has to suit both kinds
    // of text.
    bad.Date = std::nan("");
    bad.Time = 2;
    SDebugRecord late = record(3);
    late.Date = 46383; // 27.12.2026
    late.Time = 0.99;  // 23:45:36
    home.write(QStringLiteral("a.dat"), record(1).encode() + bad.encode() + late.encode());
    window.PrepareGrid();
    ASSERT_TRUE(window.LoadStatistics(home.file(QStringLiteral("a.dat"))));
    ASSERT_EQ(rows(), 3);
    QTableView* grid = window.grid();
    // The texts are measured in the grid's own font, and each must leave more than 4 pixels of its
    // column free.
    const QFontMetrics metrics(grid->font());
    for (const int column : {1, 2})
        for (int row = 0; row < rows(); ++row)
            EXPECT_GT(grid->columnWidth(column), metrics.horizontalAdvance(cell(row, column)) + 4)
                << row << "," << column << " " << cell(row, column).toStdString();
    // The counters keep the default width.
    EXPECT_EQ(grid->columnWidth(4), 80);
}

TEST_F(StatErrorsTest, AMissingFileLeavesTheGridAsItWasAndAFileWithoutARecordLeavesNoRow) {
    window.PrepareGrid();
    EXPECT_FALSE(window.LoadStatistics(home.file(QStringLiteral("debug.dat"))));
    EXPECT_EQ(rows(), 1);
    home.write(QStringLiteral("a.dat"), records(2));
    ASSERT_TRUE(window.LoadStatistics(home.file(QStringLiteral("a.dat"))));
    // The failed load has to keep the two rows of the file before it, not clear them first.
    EXPECT_FALSE(window.LoadStatistics(home.file(QStringLiteral("missing.dat"))));
    EXPECT_EQ(rows(), 2);

    // 111 bytes are too few for one record, yet the file can be read, so the load succeeds with 0
    // rows, not with the blank row that PrepareGrid shows.
    home.write(QStringLiteral("short.dat"), QByteArray(111, '\1'));
    ASSERT_TRUE(window.LoadStatistics(home.file(QStringLiteral("short.dat"))));
    EXPECT_EQ(rows(), 0); // the header row alone
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(StatErrorsTest, ABadDateShowsAsInvalidAndTheLoadGoesOn) {
    SDebugRecord bad = record(2);
    bad.Date = std::nan("");
    bad.Time = 1e300;
    // The bad record stands between two good ones, so the third row proves that reading goes on
    // after it. The load also runs here without PrepareGrid before it.
    home.write(QStringLiteral("a.dat"), record(1).encode() + bad.encode() + record(3).encode());
    ASSERT_TRUE(window.LoadStatistics(home.file(QStringLiteral("a.dat"))));
    ASSERT_EQ(rows(), 3);
    EXPECT_EQ(cell(1, 1), QStringLiteral("неверная дата"));
    EXPECT_EQ(cell(1, 2), QStringLiteral("неверное время")); // a time is not called a date
    EXPECT_EQ(cell(1, 3), QStringLiteral("2"));
    EXPECT_EQ(cell(2, 1), QStringLiteral("18.12.2026"));
}

TEST_F(StatErrorsTest, AHundredThousandRecordsLoadIntoAModelWithoutAWidgetPerCell) {
    home.write(QStringLiteral("big.dat"), records(100000));
    window.show();
    ASSERT_TRUE(window.LoadStatistics(home.file(QStringLiteral("big.dat"))));
    EXPECT_EQ(rows(), 100000);
    EXPECT_EQ(cell(99999, 0), QStringLiteral("100000"));
    EXPECT_EQ(cell(99999, 3), QStringLiteral("100000"));
    // The limit leaves room for the view's own parts, such as its viewport, headers and scroll
    // bars.
    EXPECT_TRUE(window.grid()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size() < 20);
}

TEST_F(StatErrorsTest, TheOpenButtonOffersTheDatFilterAndLoadsTheChosenFile) {
    home.write(QStringLiteral("other.dat"), records(4));
    QStringList filters;
    // The hook stands in for the user: it gets the dialog ready to be shown, notes its filters and
    // returns the path as the choice.
    previousHook = SetFileDialogHook([&](QFileDialog& dialog) {
        filters = dialog.nameFilters();
        return home.file(QStringLiteral("other.dat"));
    });
    QTest::mouseClick(window.findChild<QToolButton*>(QStringLiteral("SpeedButton1")), Qt::LeftButton);
    // The dialog itself trims the blanks before the pattern.
    ASSERT_EQ(filters.size(), 2);
    EXPECT_EQ(filters[0].simplified(), QStringLiteral("Файлы с инфой (*.dat)"));
    EXPECT_EQ(filters[1], QStringLiteral("Все файлы (*.*)"));
    EXPECT_EQ(rows(), 4);
    EXPECT_EQ(window.findChild<QToolButton*>(QStringLiteral("SpeedButton1"))->toolTip(),
              QStringLiteral("Открыть файл с ошибками"));
}

TEST_F(StatErrorsTest, TheSaveButtonWritesTheTableAsCsvAndAFailureIsReported) {
    home.write(QStringLiteral("a.dat"), records(2));
    ASSERT_TRUE(window.LoadStatistics(home.file(QStringLiteral("a.dat"))));
    QString target = home.file(QStringLiteral("stat.csv"));
    // The hook reads target by reference, so assigning a new path later redirects the next save
    // without a second hook.
    previousHook = SetFileDialogHook([&](QFileDialog&) { return target; });
    auto* save = window.findChild<QToolButton*>(QStringLiteral("SpeedButton2"));
    EXPECT_EQ(save->toolTip(), QStringLiteral("Сохранить статистику в текстовый файл"));
    QTest::mouseClick(save, Qt::LeftButton);
    const QList<QByteArray> lines = home.read(QStringLiteral("stat.csv")).split('\n');
    // A header and two records, each ended by a newline, split into four parts, the last one
    // empty. So lines[2] is the second record.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("N,Date,Time,ID,"));
    EXPECT_TRUE(lines[2].startsWith("2,18.12.2026,14:03:45,2,")) << lines[2].toStdString();
    EXPECT_TRUE(messages.messages.empty());

    // The folder "missing" is never created, so the file can't be opened for writing and exactly
    // one critical message must follow.
    target = home.file(QStringLiteral("missing/stat.csv"));
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].icon, QMessageBox::Critical);
}
