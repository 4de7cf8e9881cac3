#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <span>

// Windows-1251, the code page of every text the program stores: settings, language files, sensor
// records and data files. Characters it cannot represent become '?'.
QByteArray ToCp1251(const QString& text);
QString FromCp1251(QByteArrayView bytes);

// Fixed-width, zero-terminated text fields of binary records. Reading stops at the first zero byte
// or at the end of the field; writing truncates so the terminator always fits and zero-fills the rest.
QString ReadFixedText(std::span<const char> field);
void WriteFixedText(std::span<char> field, const QString& text);
