#include "support/simulatorprocess.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/temphome.h"

extern char** environ;

CSimulatorProcess::CSimulatorProcess(const char* name, std::vector<std::string> arguments) {
    const std::string program = BuildDir().toStdString() + "/" + name;
    arguments.insert(arguments.begin(), {program, "--quiet"});
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // Not the test's own output: a simulator outliving a test that crashed would keep the test
    // runner waiting for the end of that output.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        m_pid = -1;
        ::close(out[0]);
        return;
    }
    // The first line is the pseudo-terminal's path; a loaded machine under sanitizers may be slow.
    std::string line;
    char c = 0;
    pollfd fd{out[0], POLLIN, 0};
    while (::poll(&fd, 1, 20000) > 0 && ::read(out[0], &c, 1) == 1 && c != '\n')
        line.push_back(c);
    ::close(out[0]);
    if (c == '\n')
        m_path = line;
}

CSimulatorProcess::~CSimulatorProcess() {
    stop();
}

void CSimulatorProcess::stop() {
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    // A suspended simulator only takes the signal once it runs again.
    ::kill(m_pid, SIGCONT);
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
}

void CSimulatorProcess::suspend() {
    if (m_pid > 0)
        ::kill(m_pid, SIGSTOP);
}
