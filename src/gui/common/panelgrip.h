#pragma once

#include <QWidget>

// The grip at the left edge of a docked tool panel: dragging it floats the panel, a double click
// floats or docks it. Mouse events are left to the dock widget, which does the moving.
class CPanelGrip final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CPanelGrip)

public:
    explicit CPanelGrip(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
