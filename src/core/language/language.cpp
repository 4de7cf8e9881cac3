/*
 * Holds the active language file's path and a list of text-setting callbacks sorted by order, both
 * shared by the whole process and without a lock. Applying a language sets the path, parses the
 * file once and passes one reader to the callbacks in turn. Message lookups use only the path, and
 * load the file again themselves.
 */
#include "core/language/language.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/language/interfacewords.h"
#include "core/platform/programdir.h"
#include "core/settings/inidocument.h"

namespace {

struct SRegisteredGroup {
    int id;
    int order;
    LanguageGroup group;
};

std::vector<SRegisteredGroup>& groups() {
    static std::vector<SRegisteredGroup> list;
    return list;
}

QString& activePath() {
    static QString path;
    return path;
}

// The pointer refers into the vector, so it holds only until a group is registered or
// unregistered.
const SRegisteredGroup* findGroup(int id) {
    const auto& list = groups();
    const auto it =
        std::find_if(list.begin(), list.end(), [id](const SRegisteredGroup& g) { return g.id == id; });
    return it == list.end() ? nullptr : &*it;
}

} // namespace

QString LookupMessage(const QString& key, const QString& defaultText) {
    const QString path = activePath();
    if (path.isEmpty())
        return defaultText;
    // Only a missing key gives the default; a key stored with an empty value gives an empty
    // message.
    return CIniDocument::load(path).value(QStringLiteral("Messages"), key).value_or(defaultText);
}

QString ActiveLanguagePath() {
    return activePath();
}

QString LanguageFileName(int langId) {
    return langId == 1 ? QStringLiteral("rus.lng") : QStringLiteral("eng.lng");
}

int RegisterLanguageGroup(int order, LanguageGroup group) {
    static int lastId = 0;
    // Ids start at 1 and are not reused, which leaves 0 free to mean "no registration".
    const int id = ++lastId;
    auto& list = groups();
    // Kept sorted by order; a new group goes after those of the same order.
    const auto at = std::upper_bound(list.begin(), list.end(), order,
                                     [](int o, const SRegisteredGroup& g) { return o < g.order; });
    // With orders 10, 20, 20 in the list, a new 10 goes in at index 1 and a new 20 at index 3.
    list.insert(at, SRegisteredGroup{id, order, std::move(group)});
    return id;
}

void UnregisterLanguageGroup(int id) {
    auto& list = groups();
    std::erase_if(list, [id](const SRegisteredGroup& g) { return g.id == id; });
}

CLanguageGroupRegistration::CLanguageGroupRegistration(int order, LanguageGroup group)
    : m_id(RegisterLanguageGroup(order, std::move(group))) {}

CLanguageGroupRegistration::~CLanguageGroupRegistration() {
    if (m_id != 0)
        UnregisterLanguageGroup(m_id);
}

CLanguageGroupRegistration::CLanguageGroupRegistration(CLanguageGroupRegistration&& other) noexcept
    : m_id(std::exchange(other.m_id, 0)) {}

CLanguageGroupRegistration&
CLanguageGroupRegistration::operator=(CLanguageGroupRegistration&& other) noexcept {
    // Without this test a self-move would unregister the object's own group.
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
    const CIniDocument document = CIniDocument::load(activePath());
    CLanguageReader reader(document);
    group(reader);
}

void ApplyLanguage(int langId) {
    // The path and the interface words are set before any group runs, so a group that calls
    // LookupMessage already gets the new language.
    activePath() = ProgramDataFile(LanguageFileName(langId));
    const CIniDocument document = CIniDocument::load(activePath());
    CLanguageReader reader(document);
    SetInterfaceWords(&document);

    // A group may register or unregister groups while it runs (a window created or destroyed by a
    // text change); run what was registered at the start and is still registered when its turn comes.
    std::vector<int> ids;
    for (const SRegisteredGroup& g : groups())
        ids.push_back(g.id);
    for (int id : ids) {
        const SRegisteredGroup* g = findGroup(id);
        if (!g)
            continue;
        // The copy also keeps the callable alive if the group unregisters itself while running.
        const LanguageGroup group = g->group; // the list may change under the call
        group(reader);
    }
}

void ResetActiveLanguage() {
    activePath().clear();
    SetInterfaceWords(nullptr);
}
