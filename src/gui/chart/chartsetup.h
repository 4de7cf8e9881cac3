#pragma once

#include <cstdint>

class QCustomPlot;

// The thirteen graphs of the main chart in their fixed order (torque, power and speed of slots 1
// to 4, then the marker series), with the pens, axes and titles they are designed with.
void SetupChartSeries(QCustomPlot* chart);

// Appends one reading of a slot to its torque, power and speed graphs. Times arrive in ascending
// order, so each point lands at the end of its graph's points: constant amortised time, no matter
// how many points the graph holds. The chart is replotted (at most once per displayed frame) only
// when a new point changes what the page in view shows: a reading off the page costs no drawing.
void AppendReading(QCustomPlot* chart, int slot, double time, double torque, double power, double speed);

struct SCurrentColors;

// The graph colours of the theme in force for the series that readings fill: slot 0's torque, power
// and speed take the first, second and third graph colour, each further slot its own colour
// (SCurrentColors::SlotGraphs); the series of an opened data file take them by quantity (series i
// the colour i div 4, the marker series the fourth), except those of slots 2 to 4 that hold
// points, which take their slot's colour.
void ColourSeriesOfSlot(QCustomPlot* chart, int slot, const SCurrentColors& colours);
void ColourSeriesOfFile(QCustomPlot* chart, const SCurrentColors& colours);
// The pen colour of one series, its width and style kept.
void SetSeriesColour(QCustomPlot* chart, int series, std::uint32_t rgb);
