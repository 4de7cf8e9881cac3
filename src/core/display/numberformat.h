#pragma once

#include <QString>

// Fixed notation as the platform's FloatToStrF(value, ffFixed, precision, decimals) writes it: the
// value rounded to at most `precision` significant digits and at most `decimals` decimals, shown
// with exactly `decimals` decimals and the locale's decimal separator. A value with more integer
// digits than the precision falls back to the general format ("1,2346E5"). Halves round away from
// zero; a value that rounds to zero has no minus sign.
QString FormatFixed(double value, int precision, int decimals);
