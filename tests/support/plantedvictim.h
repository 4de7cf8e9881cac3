#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A file outside the program folder holding "precious": a test plants a link to it under a name the
// program writes, and checks afterwards that the program did not write through the link.
class CPlantedVictim final {
public:
    CPlantedVictim();
    CPlantedVictim(const CPlantedVictim&) = delete;
    CPlantedVictim& operator=(const CPlantedVictim&) = delete;

    static QByteArray original() { return QByteArrayLiteral("precious"); }

    // False when the file could not be made.
    bool made() const { return m_made; }
    const QString& path() const { return m_path; }
    // What the file holds now; empty when it cannot be read.
    QByteArray contents() const;

private:
    QTemporaryDir m_elsewhere;
    QString m_path;
    bool m_made = false;
};
