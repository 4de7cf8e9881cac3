/*
 * Converts file names between the system's bytes and QString so that a round trip restores the
 * same bytes. FileNameFromNative decodes valid UTF-8 and turns each other byte into a lone low
 * surrogate. NativeFileName reverses this: it encodes the text between such surrogates as UTF-8
 * and emits the surrogates themselves as raw bytes.
 */
#include "core/platform/filename.h"

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// Length of the valid UTF-8 sequence starting at bytes[i], or 0 when the byte starts none.
int validSequenceLength(QByteArrayView bytes, qsizetype i, char32_t& decoded) {
    const auto byte = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = byte(i);
    int length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        decoded = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the name is invalid; checking here keeps the loop below
    // from reading past the end.
    if (i + length > bytes.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        const unsigned char next = byte(i + k);
        if ((next & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are not valid UTF-8.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    decoded = value;
    return length;
}

} // namespace

QString FileNameFromNative(QByteArrayView bytes) {
    QString name;
    name.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        char32_t value = 0;
        const int length = validSequenceLength(bytes, i, value);
        if (length == 0) {
            // Bytes below 0x80 always decode, so the escape lands in U+DC80..U+DCFF: a stray 0xE9
            // becomes U+DCE9. Only this byte is consumed, since the next one may start a valid
            // sequence.
            name.append(QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[i]))));
            ++i;
            continue;
        }
        const char32_t one[1] = {value};
        name.append(QString::fromUcs4(one, 1));
        i += length;
    }
    return name;
}

QByteArray NativeFileName(const QString& name) {
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype runStart = 0;
    const auto flushRun = [&](qsizetype end) {
        if (end > runStart)
            bytes.append(QStringView(name).mid(runStart, end - runStart).toUtf8());
    };
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i].unicode();
        const bool escaped = unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF;
        // Only a lone low surrogate is an escaped byte; one that ends a pair is part of a character.
        const bool paired = i > 0 && QChar::isHighSurrogate(name[i - 1].unicode());
        // U+1F4E9 is stored as D83D DCE9; without the pair check its second half would go out as
        // the byte 0xE9.
        if (escaped && !paired) {
            // The text before the escape must go out first to keep the byte order.
            flushRun(i);
            bytes.append(static_cast<char>(unit - kEscapeBase));
            runStart = i + 1;
        }
    }
    flushRun(name.size());
    return bytes;
}
