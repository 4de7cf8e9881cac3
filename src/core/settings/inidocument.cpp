#include "core/settings/inidocument.h"

#include <algorithm>
#include <utility>

#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>

#include "core/platform/cp1251.h"
#include "core/platform/readfile.h"

namespace {

Q_LOGGING_CATEGORY(lcIni, "momentrix.ini")

// Settings are read key by key, so one bad file would otherwise repeat its warning for every key.
void warnOnce(const QString& path, const QString& reason) {
    static QMutex mutex;
    static QSet<QString> warned;
    const QMutexLocker lock(&mutex);
    if (warned.contains(path))
        return;
    warned.insert(path);
    qCWarning(lcIni).noquote() << "cannot read" << path << ":" << reason;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Half-open byte range [begin, end) inside the document.
struct SSpan {
    qsizetype begin = 0;
    qsizetype end = 0;
};

SSpan trimmed(const QByteArray& bytes, SSpan s) {
    while (s.begin < s.end && isBlank(bytes[s.begin]))
        ++s.begin;
    while (s.end > s.begin && isBlank(bytes[s.end - 1]))
        --s.end;
    return s;
}

// Position of c within the span, or -1; never looks past the line.
qsizetype indexIn(const QByteArray& bytes, char c, SSpan s) {
    const char* begin = bytes.constData() + s.begin;
    const char* end = bytes.constData() + s.end;
    const char* at = std::find(begin, end, c);
    return at == end ? -1 : s.begin + (at - begin);
}

enum class LineKind { Other, Section, Entry };

struct SLine {
    SSpan content;  // the line without its terminator
    qsizetype next; // where the next line starts
    LineKind kind = LineKind::Other;
    SSpan name;  // section name or key
    SSpan value; // entries only; an empty value sits right after '=' and its blanks
};

SLine lineAt(const QByteArray& bytes, qsizetype begin) {
    qsizetype end = bytes.indexOf('\n', begin);
    SLine line;
    line.next = end < 0 ? bytes.size() : end + 1;
    if (end < 0)
        end = bytes.size();
    if (end > begin && bytes[end - 1] == '\r')
        --end;
    line.content = {begin, end};

    const SSpan text = trimmed(bytes, line.content);
    if (text.begin == text.end || bytes[text.begin] == ';')
        return line;
    if (bytes[text.begin] == '[') {
        qsizetype close = indexIn(bytes, ']', {text.begin + 1, text.end});
        if (close < 0)
            close = text.end;
        line.kind = LineKind::Section;
        line.name = trimmed(bytes, {text.begin + 1, close});
        return line;
    }
    const qsizetype eq = indexIn(bytes, '=', text);
    if (eq < 0)
        return line;
    line.kind = LineKind::Entry;
    line.name = trimmed(bytes, {text.begin, eq});
    qsizetype valueBegin = eq + 1;
    while (valueBegin < text.end && isBlank(bytes[valueBegin]))
        ++valueBegin;
    line.value = {valueBegin, text.end};
    return line;
}

bool sameName(const QByteArray& bytes, SSpan span, const QString& name) {
    const QString text = FromCp1251(QByteArrayView(bytes.constData() + span.begin, span.end - span.begin));
    return text.compare(name.trimmed(), Qt::CaseInsensitive) == 0;
}

QByteArray lineBreakOf(const QByteArray& bytes) {
    const qsizetype lf = bytes.indexOf('\n');
    if (lf > 0 && bytes[lf - 1] == '\r')
        return QByteArrayLiteral("\r\n");
    if (lf >= 0)
        return QByteArrayLiteral("\n");
    return QByteArrayLiteral("\r\n"); // a new file is written the way Windows writes it
}

// A value is one line: a line break in it would start a new line of the file.
QByteArray encodedValue(const QString& value) {
    QByteArray bytes = ToCp1251(value);
    bytes.replace('\r', ' ').replace('\n', ' ').replace('\0', ' ');
    return bytes;
}

struct SLocation {
    std::optional<SLine> section;
    std::optional<SLine> entry;
    std::optional<SLine> lastEntry; // last entry of the section, where a new key goes
};

SLocation locate(const QByteArray& bytes, const QString& section, const QString& key) {
    SLocation found;
    for (qsizetype pos = 0; pos < bytes.size();) {
        const SLine line = lineAt(bytes, pos);
        pos = line.next;
        if (line.kind == LineKind::Section) {
            if (found.section)
                break; // the first matching section ends here
            if (sameName(bytes, line.name, section))
                found.section = line;
        } else if (line.kind == LineKind::Entry && found.section) {
            found.lastEntry = line;
            if (sameName(bytes, line.name, key)) {
                found.entry = line;
                break;
            }
        }
    }
    return found;
}

} // namespace

CIniDocument::CIniDocument(QByteArray bytes) : m_bytes(std::move(bytes)) {}

CExpected<CIniDocument> CIniDocument::read(const QString& path) {
    CExpected<QByteArray> bytes = ReadRegularFile(path, FileLimit::kTextFile);
    if (!bytes)
        return SError{bytes.error()};
    return CIniDocument(std::move(*bytes));
}

CIniDocument CIniDocument::load(const QString& path) {
    CExpected<CIniDocument> document = read(path);
    if (document)
        return std::move(*document);
    if (QFileInfo::exists(path))
        warnOnce(path, document.error());
    return {};
}

std::optional<QString> CIniDocument::value(const QString& section, const QString& key) const {
    const SLocation found = locate(m_bytes, section, key);
    if (!found.entry)
        return std::nullopt;
    SSpan v = found.entry->value;
    // As the system's profile functions read it: one pair of matching quotes around the value
    // goes (TITLE1="Bench A" is Bench A); a lone or unmatched quote stays.
    if (v.end - v.begin >= 2) {
        const char first = m_bytes[v.begin];
        if ((first == '"' || first == '\'') && m_bytes[v.end - 1] == first) {
            ++v.begin;
            --v.end;
        }
    }
    return FromCp1251(QByteArrayView(m_bytes.constData() + v.begin, v.end - v.begin));
}

void CIniDocument::setValue(const QString& section, const QString& key, const QString& value) {
    const SLocation found = locate(m_bytes, section, key);
    const QByteArray eol = lineBreakOf(m_bytes);
    const QByteArray entry = ToCp1251(key) + '=' + encodedValue(value);
    if (found.entry) {
        const SSpan v = found.entry->value;
        m_bytes.replace(v.begin, v.end - v.begin, encodedValue(value));
    } else if (found.section) {
        // Inserted before the anchor line's own terminator, so a file without a final line break
        // keeps having none and the anchor line keeps its bytes.
        const SLine& anchor = found.lastEntry ? *found.lastEntry : *found.section;
        m_bytes.insert(anchor.content.end, eol + entry);
    } else {
        if (!m_bytes.isEmpty() && !m_bytes.endsWith('\n'))
            m_bytes += eol;
        m_bytes += '[' + ToCp1251(section) + ']' + eol + entry + eol;
    }
}
