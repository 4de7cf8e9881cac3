#pragma once

#include <QApplication>
#include <QString>

// The application object. An exception that escapes an event handler is shown in an error box and
// the program carries on, as the platform's standard exception box does.
class CApplication final : public QApplication {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CApplication)

public:
    // Qt's own texts start in Russian, the built-in interface language, and follow every language
    // applied afterwards.
    CApplication(int& argc, char** argv);
    ~CApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

private:
    int m_languageGroup = 0;
};

// Shows the text of an exception that reached the event loop.
void ShowExceptionBox(const QString& text);

// The application title: the executable's base name until a language or SetTitle supplies another.
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);

// The help file the help command opens; empty at start.
QString ApplicationHelpFile();
void SetApplicationHelpFile(const QString& path);
