#include "core/theme/colorthemes.h"

#include "core/theme/themefile.h"
#include "core/theme/themeindex.h"

void CColorThemes::Load() {
    m_list.clear();
    const CStatus loaded = LoadThemeFile(m_list);
    m_loadProblem = loaded ? QString() : loaded.error();
    // A stored position beyond the list (a damaged or planted store) is the built-in theme's, and
    // is remembered as such, so a later deletion never counts from it.
    const int index = ReadThemeIndex(Count());
    m_active = ThemeAt(index);
}

SColorTheme CColorThemes::ThemeAt(int position) const {
    if (position < 1 || position > Count())
        return BuiltInTheme();
    return m_list[static_cast<std::size_t>(position - 1)];
}

CStatus CColorThemes::SetTheme(int position, const SColorTheme& theme) {
    if (CStatus stored = WriteThemeIndex(position); !stored)
        return stored;
    m_active = theme;
    return CStatus::ok();
}

CStatus CColorThemes::SaveAs(const QString& name, SColorTheme theme) {
    // A rewrite would drop the themes past the limit that were never read.
    if (!m_loadProblem.isEmpty())
        return SError{m_loadProblem};
    if (m_list.size() >= kMaxThemes)
        return SError{QStringLiteral("at most %1 themes can be saved").arg(kMaxThemes)};
    theme.setName(name);
    m_list.push_back(theme);
    if (CStatus saved = SaveThemeFile(m_list); !saved) {
        m_list.pop_back();
        return saved;
    }
    return CStatus::ok();
}

CStatus CColorThemes::Delete(int position) {
    if (position < 1 || position > Count())
        return CStatus::ok();
    if (!m_loadProblem.isEmpty())
        return SError{m_loadProblem};
    const auto at = m_list.begin() + (position - 1);
    const SColorTheme removed = *at;
    m_list.erase(at);
    if (CStatus saved = SaveThemeFile(m_list); !saved) {
        m_list.insert(m_list.begin() + (position - 1), removed);
        return saved;
    }
    // A theme listed before the one in force moves it up one place; the stored position follows,
    // so the next start puts the same theme in force.
    if (position < ThemeIndex())
        return WriteThemeIndex(ThemeIndex() - 1);
    // The theme in force itself is gone: the original scheme is stored, so the next start does not
    // put the following theme, which nobody chose, in force. Its colours stay on screen meanwhile.
    if (position == ThemeIndex())
        return WriteThemeIndex(0);
    return CStatus::ok();
}
