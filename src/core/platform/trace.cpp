/*
 * Sends trace text, unquoted, to a category whose debug level starts disabled.
 */
#include "core/platform/trace.h"

Q_LOGGING_CATEGORY(lcTrace, "momentrix.trace", QtInfoMsg)

void Trace(const QString& text) {
    qCDebug(lcTrace).noquote() << text;
}
