/*
 * Checks the lock a process takes on its program folder and the short lock held around one update
 * of a file. Both acquire calls return either a lock or an error, and holds() tells a real lock
 * from an empty one. The tests run in the fixture's temporary home, and some plant a lock file by
 * hand to play an ended process or another machine.
 */
#include "core/platform/filelock.h"
#include "support/temphome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>

#include <atomic>
#include <thread>
#include <vector>

namespace {

class FileLockTest : public CTempHomeTest {
protected:
    // The pid of a process that ran and has ended.
    static qint64 endedPid() {
        QProcess process;
        process.start(QStringLiteral("/bin/true"));
        if (!process.waitForStarted(30000))
            return 0;
        // The pid is read while QProcess still has it, since processId() gives 0 once the process
        // has finished. Waiting for the end afterwards makes sure that the pid no longer belongs
        // to this child.
        const qint64 pid = process.processId();
        process.waitForFinished(30000);
        return pid;
    }
};

} // namespace

TEST_F(FileLockTest, ASecondClaimOnTheProgramFolderSaysWhoHoldsIt) {
    // Stays in scope to the end of the test, so the claim still stands when the second is made.
    // Even the same process is refused a second time.
    const CExpected<CProgramFolderLock> first = CProgramFolderLock::acquire(home.dir());
    ASSERT_TRUE(first) << qPrintable(first.error());
    EXPECT_TRUE(first->holds());
    SLockHolder holder;
    const CExpected<CProgramFolderLock> second = CProgramFolderLock::acquire(home.dir(), &holder);
    ASSERT_FALSE(second);
    EXPECT_EQ(holder.pid, QCoreApplication::applicationPid());
    EXPECT_EQ(holder.host, QSysInfo::machineHostName());
    EXPECT_TRUE(second.error().contains(QStringLiteral("process %1").arg(holder.pid)))
        << qPrintable(second.error());
    EXPECT_TRUE(second.error().contains(QDir::toNativeSeparators(home.dir()))) << qPrintable(second.error());
}

TEST_F(FileLockTest, TheLockOfAProcessThatEndedIsTakenOver) {
    // As a killed program leaves it: its pid, its name, this machine.
    const qint64 pid = endedPid();
    ASSERT_GT(pid, 0);
    home.write(CProgramFolderLock::fileName(),
               QByteArray::number(pid) + "\nmomentrix\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    const CExpected<CProgramFolderLock> taken = CProgramFolderLock::acquire(home.dir());
    EXPECT_TRUE(taken) << qPrintable(taken.error());
}

TEST_F(FileLockTest, AFolderHeldFromAnotherMachineIsNeverTakenOver) {
    const qint64 pid = endedPid();
    // The pid has ended here as in the test above, but the host name differs. A pid says nothing
    // about processes on another machine, so the claim must be refused.
    home.write(CProgramFolderLock::fileName(), QByteArray::number(pid) + "\nmomentrix\nbench-elsewhere\n");
    SLockHolder holder;
    EXPECT_FALSE(CProgramFolderLock::acquire(home.dir(), &holder));
    EXPECT_EQ(holder.host, QStringLiteral("bench-elsewhere"));
}

TEST_F(FileLockTest, UpdatesUnderTheLockNeverInterleave) {
    // Each thread reads a counter file and writes it back one higher; unlocked, updates get lost.
    const QString path = home.file(QStringLiteral("counter.txt"));
    home.write(QStringLiteral("counter.txt"), "0");
    std::atomic<bool> failed{false};
    std::vector<std::thread> threads;
    // Four threads with 50 updates each must bring the counter from 0 to exactly 200.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                // Declared before the file, so at the end of each pass the file is destroyed
                // first: its data is flushed and closed before the lock is released to another
                // thread.
                const CExpected<CFileUpdateLock> lock = CFileUpdateLock::acquire(path);
                // An empty lock also counts as success but protects nothing, so holds() is asked
                // as well.
                if (!lock || !lock->holds()) {
                    failed = true;
                    return;
                }
                QFile file(path);
                file.open(QIODevice::ReadOnly);
                const int value = file.readAll().toInt();
                file.close();
                // Giving way between the read and the write makes a lost update likely if the lock
                // did not work.
                std::this_thread::yield();
                file.open(QIODevice::WriteOnly | QIODevice::Truncate);
                file.write(QByteArray::number(value + 1));
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(failed.load());
    EXPECT_EQ(home.read(QStringLiteral("counter.txt")), "200");
    EXPECT_FALSE(QFile::exists(CFileUpdateLock::lockFileName(path))); // released after each update
}

TEST_F(FileLockTest, AFolderWhereNoLockCanBeMadeGivesAnEmptyLock) {
    const QString missing = home.file(QStringLiteral("no-such-folder/Settings.INI"));
    // A lock file cannot be made in a folder that does not exist. That is no error: the caller
    // gets a lock whose holds() is false and can tell from it that the update is unguarded.
    const CExpected<CFileUpdateLock> lock = CFileUpdateLock::acquire(missing);
    ASSERT_TRUE(lock);
    EXPECT_FALSE(lock->holds());
    // The lock file lies beside the file it guards, with a dot in front and .lock at the end.
    EXPECT_EQ(CFileUpdateLock::lockFileName(home.file(QStringLiteral("Settings.INI"))),
              home.file(QStringLiteral(".Settings.INI.lock")));
}
