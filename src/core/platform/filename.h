#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// File names are bytes to the system. A name typed in a non-UTF-8 locale (or any byte sequence that
// is not valid UTF-8) must still name the same file after passing through a QString, so each byte
// that does not start a valid UTF-8 sequence is kept as the lone surrogate U+DC80..U+DCFF and
// turned back into that byte on the way out.
QString FileNameFromNative(QByteArrayView bytes);
QByteArray NativeFileName(const QString& name);
