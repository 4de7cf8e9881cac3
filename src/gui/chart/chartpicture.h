#pragma once

#include "core/result.h"

#include <QString>

#include <optional>

class QCustomPlot;

enum class PictureFormat { Png, Svg, Pdf };

// The format a picture file's name asks for (".png", ".svg", ".pdf", in any case), or none.
std::optional<PictureFormat> PictureFormatOf(const QString& path);

// Writes the chart as it is shown (its size on screen, axes, ranges, grid and colours), with the
// title above it and a legend of the series that hold points, as a PNG (at the screen's pixel
// density), an SVG or a PDF, through the atomic save. The chart is left as it was.
CStatus SaveChartPicture(QCustomPlot& chart, const QString& path, const QString& title);
