#pragma once
// The main window's guard over its file work (mainwindow_files.cpp, mainwindow_fileextras.cpp).

#include <array>
#include <utility>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QToolButton>

#include "core/session/measurementsession.h"
#include "gui/main/mainwindow.h"

// While file work runs: the file commands and the start of a measurement are held disabled, the
// cursor says so, and a close request waits for the end (its handler then runs again).
class TfrmMain::FileWorkScope final {
    Q_DISABLE_COPY_MOVE(FileWorkScope)

public:
    explicit FileWorkScope(TfrmMain& window) : m_window(window) {
        m_window.m_fileWork = true;
        for (QAction* item : items())
            m_actionStates.push_back(item->isEnabled());
        for (QWidget* button : buttons())
            m_buttonStates.push_back(button->isEnabled());
        for (QAction* item : items())
            item->setEnabled(false);
        for (QWidget* button : buttons())
            button->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~FileWorkScope() {
        QApplication::restoreOverrideCursor();
        const auto itemList = items();
        for (std::size_t i = 0; i < itemList.size(); ++i)
            itemList[i]->setEnabled(m_actionStates[i]);
        const auto buttonList = buttons();
        for (std::size_t i = 0; i < buttonList.size(); ++i)
            buttonList[i]->setEnabled(m_buttonStates[i]);
        // The start follows the measurement state, not the remembered one: a stop during the file
        // work (the user's, a lost link, lost ports) enabled it meanwhile.
        const bool startable = !m_window.m_session->measuring() && !m_window.m_session->connecting();
        m_window.menu_Start->setEnabled(startable);
        m_window.btn_Start->setEnabled(startable);
        m_window.m_fileWork = false;
        if (std::exchange(m_window.m_closeAfterFileWork, false))
            QMetaObject::invokeMethod(&m_window, &QWidget::close, Qt::QueuedConnection);
    }

private:
    std::array<QAction*, 5> items() const {
        return {m_window.menu_NewFile, m_window.menu_OpenFile, m_window.menu_SaveFile,
                m_window.menu_SaveAsText, m_window.menu_Start};
    }
    std::array<QWidget*, 5> buttons() const {
        return {m_window.btn_New, m_window.btn_Open, m_window.btn_Save, m_window.btn_SaveAs,
                m_window.btn_Start};
    }

    TfrmMain& m_window;
    std::vector<bool> m_actionStates;
    std::vector<bool> m_buttonStates;
};
