#pragma once

#include <QObject>
#include <QString>

#include "core/language/language.h"

class QAction;
class QFileDialog;
class QMenu;
class TfrmMain;

// "Сохранить как HDF5..." of the main window's file menu: the experiment on screen as an HDF5 file
// for analysis tools (core/datafile/hdf5export.h). The chart's points are taken on the
// user-interface thread; the file is made and written as the window's other file work, on a worker
// while the window keeps serving its events. Offered when the text table is.
//
// Made once by the main window, whose child it is, with the window's file menu, the item it goes
// after and the text-table item whose state it follows; it adds its own item, its own file dialog
// (SaveDialog5) and its texts (cm_SaveAsHdf5, ht_SaveAsHdf5).
class CHdf5Save final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CHdf5Save)

public:
    CHdf5Save(TfrmMain& window, QMenu& fileMenu, QAction* after, QAction& textTable);

    // The experiment on screen to `path`; false, with the reason told to the user, when it could
    // not be written.
    bool save(const QString& path);

private:
    void menuClick();
    void applyTexts(CLanguageReader& reader);

    TfrmMain& m_window;
    QAction& m_textTable;
    QAction* m_item = nullptr;
    QFileDialog* m_dialog = nullptr; // made at the first use, as the window's own dialogs
    CLanguageGroupRegistration m_texts;
};
