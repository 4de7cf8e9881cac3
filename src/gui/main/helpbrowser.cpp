#include "gui/main/helpbrowser.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUrl>

#include "core/platform/readfile.h"

CHelpBrowser::CHelpBrowser(QWidget* parent) : QTextBrowser(parent) {}

QString CHelpBrowser::ShowPage(const QString& path) {
    const CExpected<QByteArray> bytes = ReadRegularFile(path, kMaxPageBytes);
    if (!bytes)
        return bytes.error();
    // The page names its encoding (a meta tag or a byte-order mark); the shipped one is UTF-8.
    QStringDecoder decoder = QStringDecoder::decoderForHtml(*bytes);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    const QString html = decoder.decode(*bytes);
    m_folder = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    // setHtml, not setSource: the view never opens a file itself, and in-page links (#name) still
    // scroll within the document.
    setHtml(html);
    return {};
}

QVariant CHelpBrowser::loadResource(int type, const QUrl& name) {
    Q_UNUSED(type);
    // Refused is an empty but non-null value: on a null one the document would open the name itself.
    const QVariant refused = QByteArray();
    if (m_folder.isEmpty() || (!name.scheme().isEmpty() && !name.isLocalFile()))
        return refused;
    const QString named = name.isLocalFile() ? name.toLocalFile() : name.path();
    if (named.isEmpty())
        return refused;
    // The name as the page means it, relative to its folder; links followed, and what they lead to
    // must still be inside the folder.
    const QString target = QFileInfo(QDir(m_folder).absoluteFilePath(named)).canonicalFilePath();
    if (target.isEmpty() || !target.startsWith(m_folder + QLatin1Char('/')))
        return refused;
    const CExpected<QByteArray> bytes = ReadRegularFile(target, kMaxResourceBytes);
    if (!bytes)
        return refused;
    return *bytes;
}
