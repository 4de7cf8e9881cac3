#pragma once

#include "core/lab/labpublisher.h"

#include <QObject>

#include <memory>

class CLabFeed;
class CLabPanel;
class TfrmMain;

// Owns the window's lab publisher and its feed, made from section [Network] and made anew when the
// section changes; without a URL there is neither, and the panel is hidden.
class CLabLink final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CLabLink)

public:
    CLabLink(TfrmMain& window, CLabPanel& panel);
    ~CLabLink() override;

    // Section [Network] changed: applied now, or when the running measurement ends.
    void SettingsChanged();
    // For tests: the publisher in use, or null.
    CLabPublisher* publisher() const { return m_publisher.get(); }

private:
    void apply();

    TfrmMain& m_window;
    CLabPanel& m_panel;
    std::shared_ptr<CLabPublisher> m_publisher;
    CLabFeed* m_feed = nullptr;
    bool m_pending = false;
};
