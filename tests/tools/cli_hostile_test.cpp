// momentrix-cli against hostile inputs: special files, an output that is the input, control
// characters in a file's texts, huge files and file names that are not UTF-8.
#include "core/datafile/datafile.h"
#include "core/platform/filename.h"

#include "support/temphome.h"

#include <QFile>
#include <QProcess>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts momentrix-cli on awkward files and checks that it ends by itself with the expected code,
// message and files. Most inputs are data files saved from smallExperiment() and sensor(), then
// linked, enlarged or given unusual names inside the temporary home. runCli() uses QProcess and
// collects the output. runCliWithBytes() spawns the program directly, handing on this environment,
// and yields only the exit code.
extern char** environ;

namespace {

struct CliResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

QString cliPath() {
    return BuildDir() + QStringLiteral("/momentrix-cli");
}

// A run ended by a signal counts as -1, so a crash is never taken for an orderly refusal. The 60 s
// limit turns a program that hangs on its input into a failed test.
CliResult runCli(const QStringList& args) {
    QProcess process;
    process.start(cliPath(), args);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

// Runs the CLI with arguments given as bytes, which QProcess would re-encode.
int runCliWithBytes(const std::vector<QByteArray>& args) {
    const QByteArray program = QFile::encodeName(cliPath());
    // The pointers lead into program and args, which both outlive the call. The casts only satisfy
    // the signature of posix_spawn, which does not change the strings.
    std::vector<char*> argv{const_cast<char*>(program.constData())};
    for (const QByteArray& a : args)
        argv.push_back(const_cast<char*>(a.constData()));
    // The argument list has no length of its own; the null pointer marks its end.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // Only a normal exit has an exit code; an end by signal gives -1, like a failed start.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

SExperimentData smallExperiment() {
    SExperimentData data;
    data.header.StartTime = 46374.5;
    for (int i = 0; i < ChartSeries::kCount; ++i)
        data.series[static_cast<std::size_t>(i)].title = QStringLiteral("S%1").arg(i);
    // Only series 0 gets points, (1, 2) and (3, 4); the others have just a title.
    data.series[0].append(1.0, 2.0);
    data.series[0].append(3.0, 4.0);
    return data;
}

SSensorInfo sensor() {
    SSensorInfo s;
    s.SensorID = 2412;
    s.setTypeName(QStringLiteral("РВ31"));
    return s;
}

class CliHostileTest : public CTempHomeTest {};

} // namespace

TEST_F(CliHostileTest, SpecialFilesAreRefusedAtOnce) {
    const QString fifo = home.file(QStringLiteral("fifo.tzu"));
    // Opening a FIFO that has no writer blocks, and /dev/zero never ends, so the program must look
    // at the kind of file before it opens or reads it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    for (const QStringList& args :
         {QStringList{"tzu", "info", fifo}, QStringList{"tzu", "csv", fifo},
          QStringList{"tzu", "hdf5", fifo, home.file(QStringLiteral("out.h5"))},
          QStringList{"tzu", "info", "/dev/zero"}, QStringList{"sensor", "show", fifo}}) {
        const CliResult run = runCli(args);
        EXPECT_EQ(run.exitCode, 1) << args.join(' ').toStdString() << run.err.toStdString();
    }
    EXPECT_TRUE(runCli({"tzu", "info", fifo}).err.contains("not a regular file"));
}

TEST_F(CliHostileTest, AnOutputThatIsTheInputIsRefused) {
    const QString path = home.file(QStringLiteral("exp.tzu"));
    ASSERT_TRUE(SaveDataFile(path, smallExperiment(), sensor()));
    const QByteArray before = home.read(QStringLiteral("exp.tzu"));
    ASSERT_TRUE(QFile::link(path, home.file(QStringLiteral("alias.tzu"))));
    // Three spellings of one file: the same path, a symbolic link and a path with "/./". Comparing
    // the texts of the paths would catch only the first.
    for (const QString& out :
         {path, home.file(QStringLiteral("alias.tzu")), home.dir() + QStringLiteral("/./exp.tzu")})
        for (const char* command : {"csv", "export", "hdf5"}) {
            const CliResult run = runCli({"tzu", command, path, out});
            EXPECT_EQ(run.exitCode, 1) << command << " " << out.toStdString();
            EXPECT_TRUE(run.err.contains("the output is the input")) << run.err.toStdString();
        }
    // After nine refused runs the input must be unchanged; opening it as output would have emptied
    // it.
    EXPECT_EQ(home.read(QStringLiteral("exp.tzu")), before);
}

TEST_F(CliHostileTest, InfoShowsControlCharactersEscaped) {
    SExperimentData data = smallExperiment();
    // On a terminal, ESC ]0; up to the BEL character sets the window title, and ESC [2J, in the
    // type name below, clears the screen.
    data.series[1].title = QStringLiteral("a\x1b]0;owned\x07z");
    SSensorInfo s = sensor();
    s.setTypeName(QStringLiteral("X\x1b[2J"));
    const QString path = home.file(QStringLiteral("esc.tzu"));
    ASSERT_TRUE(SaveDataFile(path, data, s));
    const CliResult run = runCli({"tzu", "info", path});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(run.out.contains('\x1b'));
    EXPECT_FALSE(run.out.contains('\x07'));
    // Each control byte is shown as a backslash, an x and two hex digits, while the printable
    // characters around it stay as they are.
    EXPECT_TRUE(run.out.contains("a\\x1b]0;owned\\x07z")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("X\\x1b[2J")) << run.out.toStdString();
}

TEST_F(CliHostileTest, InfoOfAHugeFileCountsThePointsWithoutLoadingThem) {
    // 100 million points (800 MB, sparse on disk) in the first block; the CLI runs with 400 MB of
    // address space, so loading the points could not even begin.
    const QString path = home.file(QStringLiteral("huge.tzu"));
    SExperimentData data = smallExperiment();
    // With no points in any series, a block of points can be put into the first one without moving
    // others.
    for (auto& series : data.series)
        series.xy.clear();
    ASSERT_TRUE(SaveDataFile(path, data, sensor()));
    QByteArray bytes = home.read(QStringLiteral("huge.tzu"));
    const qint64 points = 100'000'000;
    // The point count of the first block is a 4-byte integer after 16 bytes at the start of the
    // file and 212 bytes of the block.
    const qsizetype countAt = 16 + 212;
    const std::int32_t count = static_cast<std::int32_t>(points);
    std::memcpy(bytes.data() + countAt, &count, 4);
    // The points belong 15 bytes after the count, so the file is cut at 228 + 4 + 15 = 247. What
    // follows is kept to go behind the points.
    const QByteArray head = bytes.left(countAt + 4 + 15);
    const QByteArray tail = bytes.mid(countAt + 4 + 15);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(head);
    ASSERT_TRUE(file.resize(head.size() + points * 8)); // sparse zeros
    // The remaining blocks must stand right after the last point, at 247 + 800000000, or the
    // reader would not find them.
    ASSERT_TRUE(file.seek(head.size() + points * 8));
    file.write(tail);
    file.close();

    QProcess process;
#if !defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer reserves terabytes of shadow address space at start: under it the limit
    // cannot be set, and only the counting is checked.
    process.setChildProcessModifier([] {
        // Runs in the child before the program starts, so the limit does not touch the test. 400
        // << 20 is 419430400 bytes, about half of what the points would take.
        const rlimit limit{400u << 20, 400u << 20};
        ::setrlimit(RLIMIT_AS, &limit);
    });
#endif
    process.start(cliPath(), {"tzu", "info", path});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QByteArray out = process.readAllStandardOutput();
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains(" 100000000 ")) << out.toStdString();
    // The load is complete only if the reader stepped over the points and found the blocks behind
    // them.
    EXPECT_TRUE(out.contains("Load: complete")) << out.toStdString();
}

TEST_F(CliHostileTest, FileNamesThatAreNotUtf8AreUsedAsGiven) {
    // "данные" in Windows-1251, as a user in an 8-bit locale types it.
    const QByteArray folder = QFile::encodeName(home.dir());
    // None of these name bytes forms valid UTF-8, so a program that decodes and re-encodes its
    // arguments would look for another name.
    const QByteArray input = folder + "/\xe4\xe0\xed\xed\xfb\xe5.tzu";
    const QByteArray output = folder + "/\xe4\xe0\xed\xed\xfb\xe5.csv";
    ASSERT_TRUE(SaveDataFile(FileNameFromNative(input), smallExperiment(), sensor()));
    struct stat info {};
    // Asks the file system with the raw bytes, which proves that the input exists under exactly
    // this name before the CLI is tried.
    ASSERT_EQ(::stat(input.constData(), &info), 0);
    EXPECT_EQ(runCliWithBytes({"tzu", "csv", input, output}), 0);
    EXPECT_EQ(::stat(output.constData(), &info), 0) << "the output name was changed";
    EXPECT_EQ(runCliWithBytes({"tzu", "info", input}), 0);
}
