// momentrix-cli passwd admin|developer: sets a role's password. Only its Argon2id hash is written,
// to section "Access" of Settings.INI, atomically.
#include "commands.h"

#include "core/access/accesssettings.h"
#include "core/access/passwordhash.h"
#include "core/role/userrole.h"
#include "core/settings/settings.h"
#include "core/settings/settingswriteerror.h"

#include <QByteArrayView>
#include <QString>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
// Far beyond any typed password; only a runaway input reaches it.
constexpr std::size_t kMaxPasswordBytes = 65536;

const char kUsage[] = "usage: momentrix-cli passwd admin|developer\n"
                      "  reads the new password twice from the terminal (without echo),\n"
                      "  or once from standard input when that is not a terminal\n";

// The terminal's settings while echo is off, so an interrupt can give the echo back.
termios g_savedTerminal{};
volatile std::sig_atomic_t g_echoOff = 0;

extern "C" void restoreEchoAndDie(int signal) {
    if (g_echoOff)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_savedTerminal);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

class CEchoOff {
public:
    CEchoOff() {
        if (tcgetattr(STDIN_FILENO, &g_savedTerminal) != 0)
            return;
        termios quiet = g_savedTerminal;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        std::signal(SIGINT, restoreEchoAndDie);
        std::signal(SIGTERM, restoreEchoAndDie);
        std::signal(SIGHUP, restoreEchoAndDie);
        g_echoOff = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~CEchoOff() {
        if (g_echoOff)
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_savedTerminal);
        g_echoOff = 0;
    }
    CEchoOff(const CEchoOff&) = delete;
    CEchoOff& operator=(const CEchoOff&) = delete;
};

// A password read into memory that is wiped when it goes away. The buffer never grows, so no
// copy is left behind in freed memory.
class CSecret {
public:
    CSecret() : m_bytes(kMaxPasswordBytes + 1) {}
    ~CSecret() { WipeBytes(std::span<char>(m_bytes)); }
    CSecret(const CSecret&) = delete;
    CSecret& operator=(const CSecret&) = delete;

    std::span<const char> bytes() const { return {m_bytes.data(), m_size}; }

    enum class Read { Line, Empty, TooLong, HasNul, NotUtf8, Failed };

    // One line from standard input, without its line end. End of input ends the line too. Reading
    // stops at the length limit: an endless input (a device, a runaway pipe) is refused there.
    Read readLine() {
        m_size = 0;
        bool any = false;
        for (;;) {
            char c = 0;
            const ssize_t got = ::read(STDIN_FILENO, &c, 1);
            if (got < 0)
                return Read::Failed;
            if (got == 0) {
                if (!any)
                    return Read::Failed;
                break;
            }
            any = true;
            if (c == '\n')
                break;
            if (m_size == m_bytes.size()) {
                // What was typed beyond the limit must not reach the shell after we exit.
                if (isatty(STDIN_FILENO))
                    tcflush(STDIN_FILENO, TCIFLUSH);
                return Read::TooLong;
            }
            m_bytes[m_size++] = c;
        }
        if (m_size > 0 && m_bytes[m_size - 1] == '\r')
            --m_size;
        if (m_size > kMaxPasswordBytes)
            return Read::TooLong;
        if (m_size == 0)
            return Read::Empty;
        // The login dialog hands over what was typed as UTF-8, which never holds a NUL or an
        // invalid sequence: a password with either could never be entered there.
        const std::span<const char> read = bytes();
        if (std::find(read.begin(), read.end(), '\0') != read.end())
            return Read::HasNul;
        if (!QByteArrayView(read.data(), static_cast<qsizetype>(read.size())).isValidUtf8())
            return Read::NotUtf8;
        return Read::Line;
    }

    bool operator==(const CSecret& other) const {
        return m_size == other.m_size && std::memcmp(m_bytes.data(), other.m_bytes.data(), m_size) == 0;
    }

private:
    std::vector<char> m_bytes;
    std::size_t m_size = 0;
};

void printError(const QString& text) {
    std::fprintf(stderr, "momentrix-cli passwd: %s\n", qUtf8Printable(text));
}

bool explainRead(CSecret::Read read) {
    switch (read) {
    case CSecret::Read::Line:
        return true;
    case CSecret::Read::Empty:
        printError(QStringLiteral("an empty password would leave the role open; nothing written"));
        return false;
    case CSecret::Read::TooLong:
        printError(
            QStringLiteral("the password is longer than %1 bytes; nothing written").arg(kMaxPasswordBytes));
        return false;
    case CSecret::Read::HasNul:
        printError(
            QStringLiteral("the password holds a NUL byte, which the login cannot take; nothing written"));
        return false;
    case CSecret::Read::NotUtf8:
        printError(QStringLiteral("the password is not valid UTF-8, so the login could never match it; "
                                  "nothing written"));
        return false;
    case CSecret::Read::Failed:
        printError(QStringLiteral("no password read; nothing written"));
        return false;
    }
    return false;
}

QString roleTitle(std::uint8_t role) {
    return role == Developer ? QStringLiteral("Developer") : QStringLiteral("Administrator");
}

} // namespace

int RunPasswd(int argc, char** argv) {
    if (argc != 1) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    const std::optional<std::uint8_t> role = RoleFromPasswdArgument(QString::fromLocal8Bit(argv[0]));
    if (!role) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }

    CSecret password;
    if (isatty(STDIN_FILENO)) {
        CSecret repeated;
        {
            CEchoOff quiet;
            std::fprintf(stderr, "New password of the %s role: ", qUtf8Printable(roleTitle(*role)));
            std::fflush(stderr);
            if (!explainRead(password.readLine()))
                return kExitFailed;
            std::fputs("Repeat it: ", stderr);
            std::fflush(stderr);
            if (!explainRead(repeated.readLine()))
                return kExitFailed;
        }
        if (!(password == repeated)) {
            printError(QStringLiteral("the two entries differ; nothing written"));
            return kExitFailed;
        }
    } else if (!explainRead(password.readLine())) {
        return kExitFailed;
    }

    CExpected<QByteArray> hash = HashPassword(password.bytes(), ModerateHashLimits());
    if (!hash) {
        printError(hash.error() + QStringLiteral("; nothing written"));
        return kExitFailed;
    }
    try {
        WriteRoleHash(*role, *hash);
    } catch (const CSettingsWriteError& error) {
        printError(error.message());
        return kExitFailed;
    }
    std::printf("The %s password is set: its hash is in section [Access] of %s\n",
                qUtf8Printable(roleTitle(*role)), qUtf8Printable(SettingsPath()));
    return kExitOk;
}
