#pragma once

#include <QString>
#include <QStringList>

// Option values and the positions of the lists that offer them: the averaging-period list and the
// digital-filter list of the options dialog and of the main window's control panel.

// The seven averaging periods, as the lists show them.
QStringList PeriodListEntries(); // "0,2", "0,5", "1", "2", "4", "8", "10"

// Position of the listed period within 0.01 s of seconds, -1 when none is.
int PeriodToIndex(float seconds);
// The period at a position; 1 s for position 2 and for anything that is no position.
float IndexToPeriod(int index);
// The averaging period the sensor-link library is given for a stored one: bounded to the list's
// shortest and longest periods (0.2 and 10 s), the shortest for a value that is no number. A
// period of 0 would make the library average single samples and flood the window with readings.
double BoundedAveragingPeriod(float seconds);

// Filter list positions: 0 = 100 Hz (code 2), 1 = 1000 Hz (code 1), 2 = no filter (code 3).
int FilterCodeToIndex(int code);  // -1 for a code the list does not offer
int IndexToFilterCode(int index); // code 1 for every other position
// The list text of a filter code, "неизвестный" for a code without one. The words are the
// interface language's (the main window's UnitHertzText and NoFilterText).
QString FilterName(int code, const QString& hertzText, const QString& noFilterText);

// The short form (two filters) is the Operator's; the full form adds the no-filter entry.
enum class FilterListForm { None, Short, Full };

QStringList FilterListEntries(FilterListForm form, const QString& hertzText, const QString& noFilterText);

// The form filled last, process-wide, so a language change can refill the same form.
FilterListForm RecordedFilterListForm();
void RecordFilterListForm(FilterListForm form);

// The position to select again after a list was refilled with count entries: the previous one if
// it still exists, otherwise none (-1).
int ReselectedPosition(int previous, int count);
