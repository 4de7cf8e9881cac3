#pragma once

#include <span>

#include "core/language/language.h"
#include "core/language/languagereader.h"

class QObject;
class QWidget;

// Registers a window's group for as long as the window (owner) lives, and runs it at once over
// the language in force, if one was applied already: a window created later than the others (the
// about window, a calibration window) shows the current language from the start.
void FollowLanguage(QObject* owner, int order, LanguageGroup group);

// Rows of a window's texts that the language file replaces by the keep rule: a missing or empty
// key leaves the design text. A row names the control by its object name; an empty name is the
// window itself (its caption). What the text of a control is follows its kind: the caption of a
// label or button, the title of a group box or a menu, the title of a tab (a page of a tab
// widget), the caption of a window or tool panel.
struct SLanguageRow {
    const char* control;
    const char* key;
};

// Captions from the section "Titles".
void KeepCaptions(CLanguageReader& r, QWidget* window, std::span<const SLanguageRow> rows);
// Tool tips from the section "Hints".
void KeepHints(CLanguageReader& r, QWidget* window, std::span<const SLanguageRow> rows);

// Items of a list or a combo box, from the section "Titles".
struct SLanguageItemRow {
    const char* control;
    int item;
    const char* key;
};
void KeepItems(CLanguageReader& r, QWidget* window, std::span<const SLanguageItemRow> rows);
