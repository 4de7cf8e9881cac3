#pragma once

#include <QLoggingCategory>
#include <QString>

// Progress traces for developers ("Конструктор frmMain", "Запущен - ExperimentStart"). Silent unless
// enabled, e.g. QT_LOGGING_RULES="momentrix.trace.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcTrace)

void Trace(const QString& text);
