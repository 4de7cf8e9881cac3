#pragma once

#include <QString>

// Unit words of the interface. The main window replaces them from the language file; the defaults
// are the Russian ones.
struct SUnitWords {
    QString UnitKiloText = QStringLiteral("к");
    QString UnitMilliText = QStringLiteral("м");
    QString UnitNewtonText = QStringLiteral("Н");
    QString UnitWattText = QStringLiteral("Вт");
    QString UnitSpeedText = QStringLiteral("об/мин");
    QString UnitHertzText = QStringLiteral("Гц");
};
