#pragma once

#include <QFrame>
#include <QString>

class CJournalKeeper;

// A status-bar panel of its own that says, in red, that the experiment's journal is not being
// written (a full disk) and why, from the moment it stops until it writes again; other status
// messages never hide it. The first stop of each journal is also said once in a message box.
class CJournalPanel final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CJournalPanel)

public:
    static constexpr int kWidestChars = 44;

    CJournalPanel(CJournalKeeper& keeper, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void stopped(const QString& reason);
    void showText(const QString& text);

    QString m_text;
    bool m_told = false; // the message box was shown for this journal
};
