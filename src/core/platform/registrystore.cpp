/*
 * Turns the registry store's INI text into a map of plain strings and back. Reading splits the
 * text into logical lines; a section line sets the current group, and a `name=value` line has its
 * name and value unescaped separately before typed forms are sorted out. Writing reverses this, so
 * the escaping and unescaping functions are pairs: a change to one side must be matched on the
 * other, or stored values stop surviving a round trip. Integers are stored as strings and parsed
 * in a separate step.
 */
#include "core/platform/registrystore.h"

#include <QStringList>

#include <array>

namespace {

bool isBlank(char ch) {
    return ch == ' ' || ch == '\t';
}

// Gives -1 for anything but a hex digit; callers test the sign.
int hexDigit(char ch) {
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// The file's logical lines: a backslash at a line's end continues it on the next line.
QList<QByteArray> logicalLines(QByteArrayView text) {
    QList<QByteArray> lines;
    QByteArray line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '\\' && i + 1 < text.size()) {
            ++i;
            if (text[i] == '\n' || text[i] == '\r') {
                // CR LF counts as one line end. Dropping the CR alone would leave the LF to end
                // the line and undo the continuation.
                if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                    ++i;
            } else {
                // An escaped character, a backslash among them, is kept for the value's reader.
                line.append(ch);
                line.append(text[i]);
            }
            continue;
        }
        if (ch == '\n' || ch == '\r') {
            lines.append(line);
            line.clear();
            continue;
        }
        line.append(ch);
    }
    lines.append(line);
    return lines;
}

// A name as the engine escapes it: '\' for '/', %XX and %UXXXX for other characters.
QString unescapedKey(QByteArrayView key) {
    QString out;
    // Raw bytes are gathered and decoded together, since a UTF-8 character may span several of
    // them: C3 and A9 decoded apart would not give U+00E9.
    QByteArray run;
    const auto flush = [&] {
        out += QString::fromUtf8(run);
        run.clear();
    };
    for (qsizetype i = 0; i < key.size(); ++i) {
        const char ch = key[i];
        if (ch == '\\') {
            flush();
            out += QLatin1Char('/');
            continue;
        }
        // %20 is a space and %U20AC is U+20AC; U is no hex digit, so the forms cannot be confused.
        // A sequence cut short or with a wrong digit falls through, and its percent sign stays as
        // text.
        if (ch == '%') {
            const bool wide = i + 1 < key.size() && key[i + 1] == 'U';
            const qsizetype digits = wide ? 4 : 2;
            const qsizetype from = i + (wide ? 2 : 1);
            if (from + digits <= key.size()) {
                uint code = 0;
                bool ok = true;
                for (qsizetype d = 0; d < digits && ok; ++d) {
                    const int v = hexDigit(key[from + d]);
                    ok = v >= 0;
                    code = (code << 4) | static_cast<uint>(v < 0 ? 0 : v);
                }
                if (ok) {
                    flush();
                    out += QChar(static_cast<char16_t>(code));
                    i = from + digits - 1;
                    continue;
                }
            }
        }
        run.append(ch);
    }
    flush();
    return out;
}

void appendUtf8(QByteArray& bytes, char16_t code) {
    bytes += QString(QChar(code)).toUtf8();
}

// A value as the engine writes it: quoted parts, backslash escapes, a comma outside quotes between
// the items of a list, a semicolon outside quotes before a comment, blanks outside quotes around
// the value dropped. nullopt for a list.
std::optional<QString> unescapedValue(QByteArrayView text) {
    QByteArray bytes;
    // For `a "b " ` the bytes grow to 5, but the closing quote sets this to 4: the blank after b
    // is kept and the last one is cut.
    qsizetype kept = 0; // bytes up to the last one that is no blank outside quotes
    bool quoted = false;
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    for (; i < text.size(); ++i) {
        const char ch = text[i];
        // Quotes toggle the state, so bare and quoted parts may alternate in one value. An opening
        // quote also saves the blanks before it.
        if (ch == '"') {
            quoted = !quoted;
            kept = bytes.size();
            continue;
        }
        if (!quoted && ch == ',')
            return std::nullopt;
        if (!quoted && ch == ';')
            break;
        if (ch == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            switch (next) {
            case 'a':
                bytes += '\a';
                break;
            case 'b':
                bytes += '\b';
                break;
            case 'f':
                bytes += '\f';
                break;
            case 'n':
                bytes += '\n';
                break;
            case 'r':
                bytes += '\r';
                break;
            case 't':
                bytes += '\t';
                break;
            case 'v':
                bytes += '\v';
                break;
            case 'x': {
                uint code = 0;
                // Takes as many hex digits as follow and keeps the low 16 bits: \x12345 gives
                // 0x2345. This is why escapedValue must not let a plain hex digit follow such an
                // escape.
                while (i + 1 < text.size() && hexDigit(text[i + 1]) >= 0)
                    code = ((code << 4) | static_cast<uint>(hexDigit(text[++i]))) & 0xFFFFu;
                appendUtf8(bytes, static_cast<char16_t>(code));
                break;
            }
            default:
                // Octal takes at most three digits, so \1012 is the character 0x41 followed by a
                // 2.
                if (next >= '0' && next <= '7') {
                    uint code = static_cast<uint>(next - '0');
                    for (int d = 0; d < 2 && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '7';
                         ++d)
                        code = (code << 3) | static_cast<uint>(text[++i] - '0');
                    appendUtf8(bytes, static_cast<char16_t>(code));
                } else {
                    bytes += next; // \" \' \? \\ and any other character stand for themselves
                }
                break;
            }
            // An escaped blank such as \t is content and survives at the end of a bare value.
            kept = bytes.size();
            continue;
        }
        bytes += ch;
        if (quoted || !isBlank(ch))
            kept = bytes.size();
    }
    bytes.truncate(kept);
    return QString::fromUtf8(bytes);
}

// The engine's typed forms. Only a plain string is a value here.
std::optional<QString> plainString(const QString& text) {
    if (!text.startsWith(QLatin1Char('@')))
        return text;
    // escapedValue doubles a leading @, so a string that merely looks typed comes back unchanged:
    // @Invalid() is stored as @@Invalid() and loses one @ here.
    if (text.startsWith(QLatin1String("@@")))
        return text.mid(1);
    if (!text.endsWith(QLatin1Char(')')))
        return text;
    // Drops the eight characters of the prefix and the closing bracket: @String(abc) has 12, so 3
    // are taken from position 8.
    if (text.startsWith(QLatin1String("@String(")))
        return text.mid(8, text.size() - 9);
    static const std::array<QLatin1String, 7> typed = {
        QLatin1String("@ByteArray("), QLatin1String("@Variant("), QLatin1String("@DateTime("),
        QLatin1String("@Rect("),      QLatin1String("@Size("),    QLatin1String("@Point("),
        QLatin1String("@Invalid("),
    };
    for (const QLatin1String& form : typed)
        if (text.startsWith(form))
            return std::nullopt;
    return text;
}

bool isKeyChar(char16_t ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' ||
           ch == '-' || ch == '.';
}

// The inverse of unescapedKey. A slash becomes a backslash, so a real backslash goes out as %5C.
// Padding gives the fixed digit counts the reader expects: a tab is %09, U+0141 is %U0141.
QByteArray escapedKey(const QString& key) {
    QByteArray out;
    for (const QChar qch : key) {
        const char16_t ch = qch.unicode();
        if (ch == '/')
            out += '\\';
        else if (isKeyChar(ch))
            out += static_cast<char>(ch);
        else if (ch <= 0xFF)
            out += '%' + QByteArray::number(ch, 16).toUpper().rightJustified(2, '0');
        else
            out += "%U" + QByteArray::number(ch, 16).toUpper().rightJustified(4, '0');
    }
    return out;
}

QByteArray escapedValue(const QString& value) {
    const QString text = value.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + value : value;
    QByteArray out;
    bool needsQuotes = false;
    // Set after \0 and \x, whose digits have no end mark. U+0001 followed by ab goes out as
    // \x1\x61\x62, because \x1ab would read as one character. The flag stays set through escaped
    // digits, as each is an open-ended \x escape itself.
    bool escapeNextIfDigit = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar qch = text[i];
        const char16_t ch = qch.unicode();
        if (ch == ';' || ch == ',' || ch == '=')
            needsQuotes = true;
        // The ASCII test comes before the cast, which would otherwise fold U+0130 onto the digit
        // 0.
        if (escapeNextIfDigit && ch < 0x80 && hexDigit(static_cast<char>(ch)) >= 0) {
            out += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeNextIfDigit = false;
        switch (ch) {
        case '\0':
            out += "\\0";
            escapeNextIfDigit = true;
            break;
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\v':
            out += "\\v";
            break;
        case '"':
        case '\\':
            out += '\\';
            out += static_cast<char>(ch);
            break;
        default:
            if (ch <= 0x1F) {
                out += "\\x" + QByteArray::number(ch, 16);
                escapeNextIfDigit = true;
            } else {
                // A character beyond the first plane is two code units, encoded together.
                const bool pair =
                    qch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
                out += QStringView(text).sliced(i, pair ? 2 : 1).toUtf8();
                if (pair)
                    ++i;
            }
            break;
        }
    }
    // A bare comma would read as a list and a bare semicolon as a comment, and outer blanks would
    // be dropped. Testing for spaces is enough, as a tab has already become \t.
    if (needsQuotes || (!out.isEmpty() && (out.front() == ' ' || out.back() == ' ')))
        out = '"' + out + '"';
    return out;
}

// A name the engine could have written: groups and the name itself none of them empty.
bool isPath(const QString& key) {
    return !key.isEmpty() && !key.startsWith(QLatin1Char('/')) && !key.endsWith(QLatin1Char('/')) &&
           !key.contains(QLatin1String("//"));
}

// The plain section name is taken by the values without a group, so a real group called General,
// in whatever case, is marked with a percent sign.
QByteArray escapedGroup(const QString& group) {
    if (group.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return '%' + group.toUtf8();
    return escapedKey(group);
}

} // namespace

RegistryValues ParseRegistryStore(QByteArrayView text) {
    RegistryValues values;
    QString group;
    for (const QByteArray& raw : logicalLines(text)) {
        QByteArrayView line(raw);
        while (!line.isEmpty() && isBlank(line.front()))
            line = line.sliced(1);
        if (line.isEmpty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // Without a closing bracket the rest of the line is the name.
            const qsizetype end = line.indexOf(']');
            const QByteArrayView raw = line.sliced(1, (end < 0 ? line.size() : end) - 1).trimmed();
            const QString name = QString::fromUtf8(raw);
            // [General] holds the values outside any group; a group of that name is written %General.
            if (name.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
                group.clear();
            else if (name.compare(QLatin1String("%General"), Qt::CaseInsensitive) == 0)
                group = name.mid(1);
            else
                group = unescapedKey(raw);
            continue;
        }
        // The first equals sign ends the name, since escapedKey writes one inside a name as %3D.
        // At position 0 it would leave the name empty.
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        const QString name = unescapedKey(line.first(equals).trimmed());
        if (name.isEmpty())
            continue;
        const std::optional<QString> text = unescapedValue(line.sliced(equals + 1));
        if (!text)
            continue;
        const std::optional<QString> value = plainString(*text);
        const QString key = group.isEmpty() ? name : group + QLatin1Char('/') + name;
        if (!isPath(key))
            continue;
        // A typed value erases what an earlier line gave for the same key, so that the older
        // string does not pass for the current one.
        if (value)
            values[key] = *value;
        else
            values.erase(key);
    }
    return values;
}

QByteArray EncodeRegistryStore(const RegistryValues& values) {
    // Names without a group first, under [General], then each group in turn.
    std::map<QString, std::map<QString, QString>> groups;
    // Splits at the last slash: A/B/C becomes name C in group A/B, written as [A\B]. The empty
    // group sorts first in the map, which puts [General] at the top.
    for (const auto& [key, value] : values) {
        const qsizetype slash = key.lastIndexOf(QLatin1Char('/'));
        groups[slash < 0 ? QString() : key.left(slash)][slash < 0 ? key : key.mid(slash + 1)] = value;
    }
    QByteArray out;
    for (const auto& [group, names] : groups) {
        if (!out.isEmpty())
            out += '\n';
        out += '[' + (group.isEmpty() ? QByteArray("General") : escapedGroup(group)) + "]\n";
        for (const auto& [name, value] : names)
            out += escapedKey(name) + '=' + escapedValue(value) + '\n';
    }
    return out;
}

std::optional<qint32> ParseStoredInt(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Lets through ASCII digits and one leading sign. A sign alone passes this loop and is left
    // for toInt to refuse.
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar ch = trimmed[i];
        const bool sign = i == 0 && (ch == QLatin1Char('-') || ch == QLatin1Char('+'));
        if (!sign && (ch < QLatin1Char('0') || ch > QLatin1Char('9')))
            return std::nullopt;
    }
    bool ok = false;
    // Fails outside 32 bits: 2147483647 is read, 2147483648 gives nullopt.
    const qint32 value = trimmed.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}
