#pragma once

class QCustomPlot;

// The thirteen graphs of the main chart in their fixed order (torque, power and speed of slots 1
// to 4, then the marker series), with the pens, axes and titles they are designed with.
void SetupChartSeries(QCustomPlot* chart);

// Appends one reading of a slot to its torque, power and speed graphs. Times arrive in ascending
// order, so each point lands at the end of its graph's sorted data: constant amortised time, no
// matter how many points the graph holds.
void AppendReading(QCustomPlot* chart, int slot, double time, double torque, double power, double speed);
