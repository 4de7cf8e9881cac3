#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;

// The program's manual: the HTML file next to the executable, shown from its contents.
class TfrmHelp final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmHelp)

public:
    explicit TfrmHelp(QWidget* parent = nullptr);

    // Loads the file and shows its beginning; false (and a note in the window) when it is missing.
    bool ShowContents(const QString& path);

    QTextBrowser* browser() const { return m_browser; }

private:
    QTextBrowser* m_browser;
};
