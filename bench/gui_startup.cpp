// Start-up to the first painted main window, against a bare QMainWindow holding a QCustomPlot. Every
// run is a new process of this executable, so fonts, icons and the platform start cold as they do for
// a user; the program's run and the baseline's alternate, the order swapping each iteration, so
// neither inherits a warmer cache from the other. A run ends when its window has been painted once.
//
//   bench_gui_startup                      the benchmark (QT_QPA_PLATFORM as set, offscreen if unset)
//   bench_gui_startup --child=program      one start of the program, in MOMENTRIX_HOME
//   bench_gui_startup --child=bare         one start of the baseline
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "gui/common/application.h"
#include "gui/main/mainwindow.h"
#include "gui/main/startup.h"

extern char** environ;

namespace {

// Ends the process as soon as the watched window's first paint pass has run: the first paint event
// of any of its widgets schedules the exit, which comes after the pass (one synchronous repaint of
// the window) is done. What comes after (the rest of the event loop, shutdown) is not start-up.
class CFirstPaint final : public QObject {
public:
    explicit CFirstPaint(QWidget& window) : m_window(window) { qApp->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_seen) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->window() == &m_window) {
                m_seen = true;
                QTimer::singleShot(0, [] { std::_Exit(0); });
            }
        }
        return false;
    }

private:
    QWidget& m_window;
    bool m_seen = false;
};

int runProgram(int argc, char** argv) {
    CApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    CStartup startup(app.arguments());
    CFirstPaint painted(startup.mainWindow());
    startup.showMainWindow();
    return app.exec();
}

int runBare(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    auto* plot = new QCustomPlot(&window);
    plot->addGraph();
    window.setCentralWidget(plot);
    window.resize(790, 577);
    CFirstPaint painted(window);
    window.show();
    return app.exec();
}

std::string& selfPath() {
    static std::string path;
    return path;
}

// Seconds from starting the child until it has ended.
double runChild(const char* mode) {
    const std::string argument = std::string("--child=") + mode;
    char* args[] = {selfPath().data(), const_cast<char*>(argument.c_str()), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, selfPath().c_str(), nullptr, nullptr, args, environ) != 0)
        std::abort();
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::abort();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_StartupToFirstPaint(benchmark::State& state) {
    // The program in a fresh folder with the files it ships: languages, settings, sensor table.
    QTemporaryDir home;
    const QString shipped = QFileInfo(QString::fromStdString(selfPath())).absolutePath();
    for (const char* name :
         {"Settings.INI", "rus.lng", "eng.lng", "sensors.dat", "alarm.WAV", "version.txt", "Momentrix.html"})
        QFile::copy(shipped + QLatin1Char('/') + QLatin1String(name), home.filePath(QLatin1String(name)));
    setenv("MOMENTRIX_HOME", QFile::encodeName(home.path()).constData(), 1);
    setenv("MOMENTRIX_REGISTRY", QFile::encodeName(home.filePath(QStringLiteral("registry.ini"))).constData(),
           1);
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    std::vector<double> program, bare;
    bool programFirst = false;
    for (auto _ : state) {
        programFirst = !programFirst;
        double p = 0, b = 0;
        if (programFirst) {
            p = runChild("program");
            b = runChild("bare");
        } else {
            b = runChild("bare");
            p = runChild("program");
        }
        program.push_back(p);
        bare.push_back(b);
        state.SetIterationTime(p);
    }
    const double p = median(program), b = median(bare);
    state.counters["program_ms"] = 1000 * p;
    state.counters["bare_ms"] = 1000 * b;
    state.counters["ratio"] = p / b;
}
BENCHMARK(BM_StartupToFirstPaint)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    selfPath() = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath().toStdString();
    if (argc >= 2 && std::strcmp(argv[1], "--child=program") == 0)
        return runProgram(1, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--child=bare") == 0)
        return runBare(1, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
