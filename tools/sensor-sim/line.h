#pragma once

#include <string>

namespace sim {

// The sensor's side of the line: the master of a new pseudo-terminal (the slave side is kept open and raw,
// so nothing the host does to it mangles the binary stream), or an existing serial device.
class CLine final {
public:
    CLine() = default;
    ~CLine();
    CLine(const CLine&) = delete;
    CLine& operator=(const CLine&) = delete;

    bool openPseudoTerminal(std::string& error);
    bool openDevice(const std::string& path, std::string& error);

    int fd() const { return m_fd; }
    // The path the host opens.
    const std::string& hostPath() const { return m_hostPath; }

private:
    int m_fd = -1;
    int m_slaveFd = -1;
    std::string m_hostPath;
};

} // namespace sim
