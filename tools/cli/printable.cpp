/*
 * Walks a text one UTF-16 unit at a time, escaping what could disturb or mislead a terminal and
 * copying the rest.
 */
#include "printable.h"

QString printable(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (u == '\\') {
            shown += QStringLiteral("\\\\");
        } else if (u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F)) {
            // Padded to two hex digits: a tab (9) becomes \x09.
            shown += QStringLiteral("\\x%1").arg(static_cast<int>(u), 2, 16, QLatin1Char('0'));
        } else if (u >= 0xDC80 && u <= 0xDCFF && (i == 0 || !text[i - 1].isHighSurrogate())) {
            // A byte of a file name that is not UTF-8 (see FileNameFromNative).
            shown += QStringLiteral("\\x%1").arg(static_cast<int>(u - 0xDC00), 2, 16, QLatin1Char('0'));
        } else {
            // Both halves of a valid surrogate pair land here and stay together.
            shown += c;
        }
    }
    return shown;
}
