// Stand-ins for the settings and language library until it joins the build: defaults only, nothing
// is read or written.
#include "gui/main/settingsapi.h"

#include <map>

namespace {
// Maps a group's id to its order and callback. Being a function-local static, the map is built on
// first use, so even a registration made during static initialisation finds it ready.
std::map<int, std::pair<int, LanguageGroup>>& groups() {
    static std::map<int, std::pair<int, LanguageGroup>> g;
    return g;
}
} // namespace

SProgramOptions& ProgramOptions() {
    static SProgramOptions options;
    return options;
}
void LoadProgramOptions(const std::function<void(bool)>& enableSound) {
    // Calling an empty std::function would throw, and the default argument is empty.
    if (enableSound)
        enableSound(true);
}
void LoadSlotSetup() {}
void SaveSlotSetup() {}
int GetSlotPort(int slot) {
    return slot + 1;
}
QString GetSlotTitle(int slot) {
    return QStringLiteral("Sensor %1").arg(slot + 1);
}
int ReadLangId() {
    return 1;
}
int PeriodToIndex(float period) {
    // The match is exact: 0.5f gives index 1, while 3 is not in the list and falls through to
    // index 2, the entry for 1.
    const float periods[] = {0.2f, 0.5f, 1, 2, 4, 8, 10};
    for (int i = 0; i < 7; ++i)
        if (periods[i] == period)
            return i;
    return 2;
}
int FilterCodeToIndex(int code) {
    // Code 2 gives 0, code 1 gives 1, and any other code gives 2.
    return code == 2 ? 0 : code == 1 ? 1 : 2;
}
QString LookupMessage(const QString&, const QString& defaultText) {
    return defaultText;
}
void LanguageReader::setSection(const QString& section) {
    m_section = section;
}
QString LanguageReader::byDefault(const QString&, const QString&, const QString& def, const QString& suffix) {
    return def + suffix;
}
std::optional<QString> LanguageReader::keep(const QString&, const QString&) {
    return std::nullopt;
}
std::optional<QString> LanguageReader::keepIn(const QString&, const QString&, const QString&) {
    return std::nullopt;
}
QString LanguageReader::hint(const QString&, const QString& currentHint) {
    return currentHint;
}
QString LanguageReader::read(const QString&, const QString&, const QString& def) {
    return def;
}
int RegisterLanguageGroup(int order, LanguageGroup group) {
    static int next = 0;
    // Ids start at 1 and are not reused, so an outdated id can't remove a newer group.
    groups()[++next] = {order, std::move(group)};
    return next;
}
void UnregisterLanguageGroup(int id) {
    groups().erase(id);
}
void ApplyLanguage(int) {
    LanguageReader reader;
    // Sorts by order; equal orders keep the sequence of their ids. Orders 5, 0, 5 under ids 1, 2,
    // 3 run as 2, 1, 3. The pointers lead into the map of groups, so a callback must not
    // unregister a group that is still to run.
    std::multimap<int, LanguageGroup*> ordered;
    for (auto& [id, entry] : groups())
        ordered.emplace(entry.first, &entry.second);
    for (auto& [order, group] : ordered)
        (*group)(reader);
}
