#pragma once

#include <QString>

#include <vector>

#include "core/result.h"
#include "core/theme/colortheme.h"

// The saved themes and the theme in force, with the operations of the colour dialog. Positions
// are those of the dialog's theme list: 0 the built-in theme, n the n-th saved theme.
class CColorThemes final {
public:
    // Reads the themes file and the stored position; the theme at that position is in force, the
    // built-in one when the position names no saved theme.
    void Load();
    // Why the themes file was not read whole (it holds more than kMaxThemes themes); empty when it
    // was. Such a file is left as it is: saving and deleting are refused with this reason.
    const QString& LoadProblem() const { return m_loadProblem; }

    const std::vector<SColorTheme>& ThemeList() const { return m_list; }
    const SColorTheme& ActiveTheme() const { return m_active; }
    int Count() const { return static_cast<int>(m_list.size()); }

    // The theme at a position; the built-in one for 0 and for a position without a theme.
    SColorTheme ThemeAt(int position) const;

    // Remembers the position and puts the theme in force; on a refused registry write nothing
    // changes.
    CStatus SetTheme(int position, const SColorTheme& theme);

    // Appends the theme under the name and rewrites the file; when the file cannot be written the
    // list stays as it was.
    CStatus SaveAs(const QString& name, SColorTheme theme);

    // Removes the theme at position (1..Count) and rewrites the file; when the file cannot be
    // written the list stays as it was. The stored position keeps naming the theme in force when
    // that theme comes after the removed one. The theme in force itself stays in force.
    CStatus Delete(int position);

private:
    std::vector<SColorTheme> m_list;
    SColorTheme m_active = BuiltInTheme();
    QString m_loadProblem;
};
