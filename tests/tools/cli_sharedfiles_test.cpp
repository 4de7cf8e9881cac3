// Files that the window and the command line share: concurrent writers keep each other's changes,
// and the measuring commands keep out of a program folder another program works in.
#include "core/calibration/calibrationtable.h"
#include "core/platform/filelock.h"
#include "core/settings/settings.h"
#include "support/clirun.h"
#include "support/temphome.h"

#include <QCoreApplication>
#include <QProcess>
#include <QFileInfo>
#include <QSet>

#include <memory>

namespace {

class CliSharedFilesTest : public CTempHomeTest {
protected:
    // A shell loop of `count` runs of the tool, each with its own name, as a user typing in a shell.
    std::unique_ptr<QProcess> loop(const QString& prefix, int count, const QString& command) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CLI"), BuildDir() + QStringLiteral("/momentrix-cli"));
        env.insert(QStringLiteral("PREFIX"), prefix);
        env.insert(QStringLiteral("COUNT"), QString::number(count));
        process->setProcessEnvironment(env);
        process->start(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"),
             QStringLiteral("i=0; while [ $i -lt $COUNT ]; do i=$((i+1)); %1 || exit 1; done").arg(command)});
        return process;
    }
};

} // namespace

TEST_F(CliSharedFilesTest, TwoShellsSettingCalibrationsAtOnceKeepEveryRow) {
    const QString set = QStringLiteral("\"$CLI\" calib set \"$PREFIX$i\" 2 10");
    auto first = loop(QStringLiteral("A"), 100, set);
    auto second = loop(QStringLiteral("B"), 100, set);
    ASSERT_TRUE(first->waitForFinished(100000));
    ASSERT_TRUE(second->waitForFinished(100000));
    EXPECT_EQ(first->exitCode(), 0) << first->readAllStandardError().toStdString();
    EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();

    const auto records = calibration::ReadCalibrationTable(calibration::TablePath());
    ASSERT_TRUE(records) << qPrintable(records.error());
    QSet<QString> names;
    for (const calibration::SCalibrationRecord& record : *records)
        names.insert(record.name);
    EXPECT_EQ(records->size(), 200);
    EXPECT_EQ(names.size(), 200);
}

TEST_F(CliSharedFilesTest, TwoShellsSettingPortsAtOnceKeepEachOthersSlots) {
    // Slot 1 from one shell, slot 2 from the other, each its own device again and again: every
    // write is a read of the whole file and a replacement of it.
    auto first = loop(QStringLiteral("/dev/ttyA"), 60, QStringLiteral("\"$CLI\" ports set 1 \"$PREFIX$i\""));
    auto second = loop(QStringLiteral("/dev/ttyB"), 60, QStringLiteral("\"$CLI\" ports set 2 \"$PREFIX$i\""));
    ASSERT_TRUE(first->waitForFinished(100000));
    ASSERT_TRUE(second->waitForFinished(100000));
    ASSERT_EQ(first->exitCode(), 0) << first->readAllStandardError().toStdString();
    ASSERT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();
    EXPECT_EQ(ReadSlotDevice(0), QStringLiteral("/dev/ttyA60"));
    EXPECT_EQ(ReadSlotDevice(1), QStringLiteral("/dev/ttyB60"));
}

TEST_F(CliSharedFilesTest, MeasuringCommandsRefuseAFolderAnotherProgramHoldsAndReadingOnesRun) {
    const CExpected<CProgramFolderLock> held = CProgramFolderLock::acquire(home.dir());
    ASSERT_TRUE(held) << qPrintable(held.error());
    const QString pid = QString::number(QCoreApplication::applicationPid());

    const SCliRun record = RunCli({QStringLiteral("record"), QStringLiteral("--port"), QStringLiteral("1"),
                                   QStringLiteral("--seconds"), QStringLiteral("1"), QStringLiteral("--out"),
                                   home.file(QStringLiteral("run.tzu"))});
    EXPECT_EQ(record.exitCode, 1);
    EXPECT_TRUE(record.err.contains(QStringLiteral("process ") + pid)) << qPrintable(record.err);
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("run.tzu.tzj"))));

    const SCliRun burst =
        RunCli({QStringLiteral("burst"), QStringLiteral("--port"), QStringLiteral("1"),
                QStringLiteral("--seconds"), QStringLiteral("2"), QStringLiteral("--out"), home.dir()});
    EXPECT_EQ(burst.exitCode, 1);
    EXPECT_TRUE(burst.err.contains(QStringLiteral("process ") + pid)) << qPrintable(burst.err);

    // Commands that only read, or write one file under its own lock, run beside the holder.
    EXPECT_EQ(RunCli({QStringLiteral("ports")}).exitCode, 0);
    EXPECT_EQ(RunCli({QStringLiteral("calib"), QStringLiteral("set"), QStringLiteral("X"),
                      QStringLiteral("1"), QStringLiteral("2")})
                  .exitCode,
              0);
}
