// The chart's navigation controls: each calls one operation of the chart controller.
#include "gui/main/mainwindow.h"

#include <QCheckBox>

#include "gui/chart/controlchart.h"

// Forwards the main window's chart buttons, grid box and quantity choices to the chart controller.
// Each handler makes one call and keeps no state of its own, so paging, scaling and the choice of
// the shown quantity are all decided in ChartControl. The handlers do nothing while that pointer
// is null, so they may be called when no controller exists.
void TfrmMain::btn_FirstPageClick() {
    if (ChartControl)
        ChartControl->FirstPage();
}

void TfrmMain::btn_PreviousPageClick() {
    if (ChartControl)
        ChartControl->PreviousPage();
}

void TfrmMain::btn_NextPageClick() {
    if (ChartControl)
        ChartControl->NextPage();
}

void TfrmMain::btn_LastPageClick() {
    if (ChartControl)
        ChartControl->LastPage();
}

// For both zoom directions the flag is true to zoom in and false to zoom out.
void TfrmMain::btn_ZoomInClick() {
    if (ChartControl)
        ChartControl->ZoomHorizontal(true);
}

void TfrmMain::btn_ZoomOutClick() {
    if (ChartControl)
        ChartControl->ZoomHorizontal(false);
}

void TfrmMain::btn_ZoomInVertikClick() {
    if (ChartControl)
        ChartControl->ZoomVertical(true);
}

void TfrmMain::btn_ZoomOutVertikClick() {
    if (ChartControl)
        ChartControl->ZoomVertical(false);
}

void TfrmMain::btn_ZoomOnePageClick() {
    if (ChartControl)
        ChartControl->FitAll();
}

void TfrmMain::btn_ZoomInitClick() {
    if (ChartControl)
        ChartControl->RestoreInitialScale();
}

void TfrmMain::CB_GridClick() {
    // Passes the box's present state instead of toggling, so a repeated call leaves the grid
    // matching the box.
    if (ChartControl)
        ChartControl->SetGrid(CB_Grid->isChecked());
}

void TfrmMain::RB_VisibleMomentClick() {
    if (ChartControl)
        ChartControl->ShowTorqueChart();
}

void TfrmMain::RB_VisibleFreqClick() {
    if (ChartControl)
        ChartControl->ShowSpeedChart();
}

void TfrmMain::RB_VisiblePowerClick() {
    if (ChartControl)
        ChartControl->ShowPowerChart();
}

void TfrmMain::RefreshChartQuantity() {
    if (ChartControl)
        ChartControl->RefreshQuantity();
}
