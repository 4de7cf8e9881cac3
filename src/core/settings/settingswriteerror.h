#pragma once

#include <stdexcept>

#include <QString>

// A write to a settings file that the system refused. The user action that caused it stops here;
// the application shows message() and keeps running.
class CSettingsWriteError : public std::runtime_error {
public:
    explicit CSettingsWriteError(const QString& path);

    QString message() const { return m_message; }
    QString path() const { return m_path; }

private:
    QString m_path;
    QString m_message;
};
