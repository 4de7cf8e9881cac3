// One program per program folder: a second copy says who holds the folder and ends; the lock of a
// killed copy does not keep the next one out.
#include "core/platform/filelock.h"
#include "support/temphome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <memory>

namespace {

class SecondCopyTest : public CTempHomeTest {
protected:
    std::unique_ptr<QProcess> start() {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process->setProcessEnvironment(env);
        process->start(BuildDir() + QStringLiteral("/momentrix"), QStringList{});
        return process;
    }

    // The folder's lock names this process.
    bool holds(const QProcess& process) const {
        return QTest::qWaitFor(
            [&] {
                QFile lock(home.file(CProgramFolderLock::fileName()));
                return lock.open(QIODevice::ReadOnly) &&
                       lock.readLine().trimmed() == QByteArray::number(process.processId());
            },
            60000);
    }

    static void end(QProcess& process) {
        process.kill();
        process.waitForFinished(30000);
    }
};

} // namespace

TEST_F(SecondCopyTest, ASecondCopyNamesTheHolderAndEndsAndAKilledCopysLockIsTakenOver) {
    auto first = start();
    ASSERT_TRUE(holds(*first)) << first->readAllStandardError().toStdString();

    auto second = start();
    ASSERT_TRUE(second->waitForFinished(60000));
    EXPECT_EQ(second->exitCode(), 1);
    const QString said = QString::fromUtf8(second->readAllStandardError());
    EXPECT_TRUE(said.contains(QString::number(first->processId()))) << qPrintable(said);
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(home.dir()))) << qPrintable(said);

    // A copy killed while running leaves its lock behind; the next start takes it over.
    end(*first);
    auto third = start();
    const bool taken = holds(*third);
    end(*third);
    EXPECT_TRUE(taken) << third->readAllStandardError().toStdString();
}
