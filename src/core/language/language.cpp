#include "core/language/language.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/language/interfacewords.h"
#include "core/platform/programdir.h"
#include "core/settings/inidocument.h"

namespace {

struct RegisteredGroup {
    int id;
    int order;
    LanguageGroup group;
};

std::vector<RegisteredGroup>& groups() {
    static std::vector<RegisteredGroup> list;
    return list;
}

QString& activePath() {
    static QString path;
    return path;
}

const RegisteredGroup* findGroup(int id) {
    const auto& list = groups();
    const auto it =
        std::find_if(list.begin(), list.end(), [id](const RegisteredGroup& g) { return g.id == id; });
    return it == list.end() ? nullptr : &*it;
}

} // namespace

QString LookupMessage(const QString& key, const QString& defaultText) {
    const QString path = activePath();
    if (path.isEmpty())
        return defaultText;
    return IniDocument::load(path).value(QStringLiteral("Messages"), key).value_or(defaultText);
}

QString ActiveLanguagePath() {
    return activePath();
}

QString LanguageFileName(int langId) {
    return langId == 1 ? QStringLiteral("rus.lng") : QStringLiteral("eng.lng");
}

int RegisterLanguageGroup(int order, LanguageGroup group) {
    static int lastId = 0;
    const int id = ++lastId;
    auto& list = groups();
    // Kept sorted by order; a new group goes after those of the same order.
    const auto at = std::upper_bound(list.begin(), list.end(), order,
                                     [](int o, const RegisteredGroup& g) { return o < g.order; });
    list.insert(at, RegisteredGroup{id, order, std::move(group)});
    return id;
}

void UnregisterLanguageGroup(int id) {
    auto& list = groups();
    std::erase_if(list, [id](const RegisteredGroup& g) { return g.id == id; });
}

LanguageGroupRegistration::LanguageGroupRegistration(int order, LanguageGroup group)
    : m_id(RegisterLanguageGroup(order, std::move(group))) {}

LanguageGroupRegistration::~LanguageGroupRegistration() {
    if (m_id != 0)
        UnregisterLanguageGroup(m_id);
}

LanguageGroupRegistration::LanguageGroupRegistration(LanguageGroupRegistration&& other) noexcept
    : m_id(std::exchange(other.m_id, 0)) {}

LanguageGroupRegistration& LanguageGroupRegistration::operator=(LanguageGroupRegistration&& other) noexcept {
    if (this != &other) {
        if (m_id != 0)
            UnregisterLanguageGroup(m_id);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void ApplyActiveLanguage(const LanguageGroup& group) {
    if (activePath().isEmpty())
        return;
    const IniDocument document = IniDocument::load(activePath());
    LanguageReader reader(document);
    group(reader);
}

void ApplyLanguage(int langId) {
    activePath() = ProgramDataFile(LanguageFileName(langId));
    const IniDocument document = IniDocument::load(activePath());
    LanguageReader reader(document);
    SetInterfaceWords(&document);

    // A group may register or unregister groups while it runs (a window created or destroyed by a
    // text change); run what was registered at the start and is still registered when its turn comes.
    std::vector<int> ids;
    for (const RegisteredGroup& g : groups())
        ids.push_back(g.id);
    for (int id : ids) {
        const RegisteredGroup* g = findGroup(id);
        if (!g)
            continue;
        const LanguageGroup group = g->group; // the list may change under the call
        group(reader);
    }
}

void ResetActiveLanguage() {
    activePath().clear();
    SetInterfaceWords(nullptr);
}
