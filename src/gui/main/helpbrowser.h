#pragma once

#include <QString>
#include <QTextBrowser>

// The manual's view. Everything it shows is read through the program's file helper: the page and
// each picture or style sheet the page names must be regular files of bounded size, and a name is
// resolved only inside the folder the page came from. A planted FIFO, a link to a device or a name
// outside that folder shows nothing instead of hanging the window or filling the memory.
class CHelpBrowser final : public QTextBrowser {
public:
    // Far beyond the shipped manual and its pictures, far below what could hurt.
    static constexpr qint64 kMaxPageBytes = qint64(8) << 20;
    static constexpr qint64 kMaxResourceBytes = qint64(16) << 20;

    explicit CHelpBrowser(QWidget* parent = nullptr);

    // Reads and shows the page; its folder becomes the one resources are taken from. The error of
    // the read when it fails (the view is then left as it was).
    QString ShowPage(const QString& path);

    // The bytes of a resource the page names; no bytes when it is outside the folder, not a regular
    // file or too large.
    QVariant loadResource(int type, const QUrl& name) override;

private:
    QString m_folder; // canonical; empty until a page is shown
};
