/*
 * Turns the path of a refused settings write into an exception whose what() and message() carry
 * the same text.
 */
#include "core/settings/settingswriteerror.h"

#include <QDir>

namespace {

QString messageFor(const QString& path) {
    return QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(path));
}

} // namespace

CSettingsWriteError::CSettingsWriteError(const QString& path)
    : std::runtime_error(messageFor(path).toStdString()), m_path(path), m_message(messageFor(path)) {}
