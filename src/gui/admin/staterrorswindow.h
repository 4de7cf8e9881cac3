#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class CStatErrorsModel;
class QTableView;
namespace Ui {
class TfrmStatErrors;
}

// The statistics window: the records of a diagnostic log file (debug.dat by default) as a table,
// one row per record. The debug window opens it modally; any other file of that format can be
// opened from here, and the table saved as CSV.
class TfrmStatErrors final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmStatErrors)

public:
    explicit TfrmStatErrors(QWidget* parent = nullptr);
    ~TfrmStatErrors() override;

    // Headers and one empty row.
    void PrepareGrid();
    // Replaces the rows with the file's whole records (a trailing part is ignored). The file is
    // read off the user-interface thread, which keeps serving its events meanwhile. A file that
    // cannot be opened leaves the grid unchanged; returns false then.
    bool LoadStatistics(const QString& path);
    // The table as CSV; false (after a message) when the file cannot be written.
    bool SaveStatistics(const QString& path);

    CStatErrorsModel& model() const { return *m_model; }
    QTableView* grid() const;
    bool loading() const { return m_loading; }

public slots:
    void SpeedButton1Click();
    void SpeedButton2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Widens the date and time columns to their longest possible texts.
    void fitDateAndTimeColumns();

    std::unique_ptr<Ui::TfrmStatErrors> ui;
    CStatErrorsModel* m_model;
    bool m_loading = false;
    bool m_placed = false;
};
