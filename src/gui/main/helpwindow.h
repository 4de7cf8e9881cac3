#pragma once

#include <QString>
#include <QWidget>

#include "gui/main/helpbrowser.h"

// The program's manual: the HTML file next to the executable, shown from its contents.
class CHelpWindow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CHelpWindow)

public:
    explicit CHelpWindow(QWidget* parent = nullptr);

    // Loads the file and shows its beginning; false (and a note in the window) when it is missing or
    // cannot be read (not a regular file, too large).
    bool ShowContents(const QString& path);

    CHelpBrowser* browser() const { return m_browser; }

private:
    CHelpBrowser* m_browser;
};
