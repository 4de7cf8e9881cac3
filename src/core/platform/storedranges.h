#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

// The ranges of the values kept in the registry store. The store is a file the user (or anyone who
// can write to the user's folder) may have edited, so every value read from it is checked before
// use; a value out of its range counts as missing and the caller's default applies.
namespace StoredRange {

// The window placement as stored: "Left", "Top", "Width", "Height".
struct SPlacement {
    std::optional<qint32> left;
    std::optional<qint32> top;
    std::optional<qint32> width;
    std::optional<qint32> height;
};

// The frame a window in the normal state takes: `current` for each value that is missing or out of
// range. A width (height) lies between the window's minimum and the width (height) of the largest
// screen; a position lies within a few screen sizes of the origin, and the frame must show at least
// 40 x 20 pixels on one of `screens` (their available geometries, the window's own first), or it
// is centred on the first. No arithmetic here can overflow, whatever the stored values.
QRect PlacedFrame(const SPlacement& stored, const QRect& current, const QSize& minimum,
                  const QList<QRect>& screens);

// "WindowState": 0 normal, 1 minimised, 2 maximised; nullopt for anything else.
std::optional<qint32> WindowState(std::optional<qint32> stored);

// "IndicatorWidth": 0 .. the window's width (the panel's own minimum then raises a narrow one);
// nullopt otherwise.
std::optional<qint32> IndicatorWidth(std::optional<qint32> stored, int windowWidth);

// "Theme": a position of the theme list, 0 .. count; 0 (the built-in theme) otherwise.
int ThemeIndex(std::optional<qint32> stored, int count);

// "RecentFile1" .. "RecentFile8": an absolute path of at most kMaxPath characters without control
// characters, which the menu can show and the file system can be asked about.
inline constexpr qsizetype kMaxPath = 4096;
bool IsRecentFile(const QString& path);

// "ComPortL", "ComPortR": 1 .. 100, as the calibration window offers.
std::optional<qint32> CalibrationPort(std::optional<qint32> stored);

// "NolDatchika", "DlinaRychaga": a number as typed, at most 64 characters, no control characters.
std::optional<QString> CalibrationNumber(std::optional<QString> stored);

} // namespace StoredRange
