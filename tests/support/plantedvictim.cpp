/*
 * Writes a known file into a temporary folder of its own and reads it back on request.
 */
#include "support/plantedvictim.h"

#include <QFile>

CPlantedVictim::CPlantedVictim() : m_path(m_elsewhere.filePath(QStringLiteral("victim"))) {
    QFile file(m_path);
    // A short write counts as not made.
    m_made = file.open(QIODevice::WriteOnly) && file.write(original()) == original().size();
}

QByteArray CPlantedVictim::contents() const {
    QFile file(m_path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
