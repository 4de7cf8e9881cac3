/*
 * Holds the interface's words for the whole program and translates stored sensor and series texts
 * for display. Stored texts are compared with the built-in Russian words, and a match is answered
 * with the word in the same place of the current table. SetInterfaceWords replaces that table, so
 * texts are translated at each call and the stored ones stay as they are. A text that matches
 * nothing is shown unchanged.
 */
#include "core/language/interfacewords.h"

#include <optional>
#include <utility>

#include "core/settings/inidocument.h"

namespace {

// These words are also the keys by which stored texts are recognised: after a change here, texts
// stored with the old word would no longer be translated.
SInterfaceWords builtIn() {
    SInterfaceWords w;
    w.powerUnits = {QStringLiteral("мкВт"), QStringLiteral("мВт"), QStringLiteral("Вт"),
                    QStringLiteral("кВт"), QStringLiteral("МВт")};
    w.kilo = QStringLiteral("к");
    w.milli = QStringLiteral("м");
    w.torqueUnit = QStringLiteral("Нм");
    w.forceUnit = QStringLiteral("Н");
    w.torqueTitle = QStringLiteral("Датчик крутящего момента");
    w.forceTitle = QStringLiteral("Датчик силы");
    w.torqueQuantity = QStringLiteral("Крутящий момент");
    w.forceQuantity = QStringLiteral("Сила");
    w.powerQuantity = QStringLiteral("Мощность");
    w.speedTitle = QStringLiteral("Частота вращения, об/мин");
    w.slotLetter = QStringLiteral("Д");
    w.torqueSeries = QStringLiteral("Крутящий момент");
    w.powerSeries = QStringLiteral("Мощность");
    w.speedSeries = QStringLiteral("Частота");
    return w;
}

// The one changeable table, built at first use. References to it stay valid after
// SetInterfaceWords and then show the new words.
SInterfaceWords& current() {
    static SInterfaceWords words = builtIn();
    return words;
}

// A unit built from a prefix of `prefixes` and `base`: the same prefix position in `to`.
std::optional<QString> shownUnit(const QString& stored, const QString& base, const QString& shownBase,
                                 const SInterfaceWords& from, const SInterfaceWords& to) {
    if (stored == base)
        return shownBase;
    // With "k" and "Nm" as the current words, "кНм" is "к" + "Нм" and comes back as "kNm".
    if (stored == from.kilo + base)
        return to.kilo + shownBase;
    if (stored == from.milli + base)
        return to.milli + shownBase;
    return std::nullopt;
}

} // namespace

const SInterfaceWords& CurrentInterfaceWords() {
    return current();
}

// A separate copy, so the comparison words survive every change of language.
const SInterfaceWords& BuiltInInterfaceWords() {
    static const SInterfaceWords words = builtIn();
    return words;
}

QString ShownSensorText(const QString& stored) {
    const SInterfaceWords& factory = BuiltInInterfaceWords();
    const SInterfaceWords& now = current();
    const std::pair<const QString*, const QString*> texts[] = {
        {&factory.torqueTitle, &now.torqueTitle},
        {&factory.forceTitle, &now.forceTitle},
        {&factory.torqueQuantity, &now.torqueQuantity},
        {&factory.forceQuantity, &now.forceQuantity},
    };
    // Whole texts are compared, never parts. "Крутящий момент" is also a series name; here it
    // takes the quantity's word, in ShownSeriesTitle the series' word.
    for (const auto& [from, to] : texts)
        if (stored == *from)
            return *to;
    // A record built from an ID under another language carries that language's prefix before the
    // factory unit ("kНм"): both the built-in and the current prefixes are recognised.
    for (const SInterfaceWords* prefixes : {&factory, &now}) {
        // The base is the factory unit in both rounds; only the prefix set changes. Equality is
        // exact, so "кНм" cannot be taken for a force in "Н".
        if (auto unit = shownUnit(stored, factory.torqueUnit, now.torqueUnit, *prefixes, now))
            return *unit;
        if (auto unit = shownUnit(stored, factory.forceUnit, now.forceUnit, *prefixes, now))
            return *unit;
    }
    return stored;
}

QString ShownSeriesTitle(const QString& stored) {
    const SInterfaceWords& factory = BuiltInInterfaceWords();
    const SInterfaceWords& now = current();
    const std::pair<const QString*, const QString*> names[] = {
        {&factory.torqueSeries, &now.torqueSeries},
        {&factory.powerSeries, &now.powerSeries},
        {&factory.speedSeries, &now.speedSeries},
    };
    // "Мощность 2" has 8 + 2 characters and becomes the current word plus " 2"; "Мощность 12" is
    // too long and stays. The length test comes first, which keeps the index of the blank within
    // the text.
    for (const auto& [from, to] : names) {
        // The name, one blank and a slot number 1 to 4, as the program names its series.
        if (stored.size() == from->size() + 2 && stored.startsWith(*from) &&
            stored[from->size()] == QLatin1Char(' ') && stored.back() >= QLatin1Char('1') &&
            stored.back() <= QLatin1Char('4'))
            return *to + QLatin1Char(' ') + stored.back();
    }
    return stored;
}

void SetInterfaceWords(const CIniDocument* document) {
    // Starts from the built-in words, not the current ones: a null document restores them, and no
    // word of the previous language remains where the new one lacks a key.
    SInterfaceWords words = builtIn();
    if (document) {
        const QString section = QStringLiteral("Messages");
        const auto take = [&](QString& target, const char* key) {
            target = document->value(section, QString::fromLatin1(key)).value_or(target);
        };
        // Same order as powerUnits, micro to mega, and one key for each entry, since the loop
        // below pairs them by index.
        const char* powerKeys[] = {"msg_MicroWatt", "msg_MilliWatt", "msg_Watt", "msg_KiloWatt",
                                   "msg_MegaWatt"};
        for (std::size_t i = 0; i < words.powerUnits.size(); ++i)
            take(words.powerUnits[i], powerKeys[i]);
        take(words.kilo, "msg_Kilo");
        take(words.milli, "msg_Mili");
        take(words.torqueUnit, "msg_TorqueUnit");
        take(words.forceUnit, "msg_Newton");
        take(words.torqueTitle, "msg_TorqueSensorTitle");
        take(words.forceTitle, "msg_ForceSensorTitle");
        take(words.torqueQuantity, "msg_TorqueQuantity");
        take(words.forceQuantity, "msg_ForceQuantity");
        take(words.powerQuantity, "msg_PowerQuantity");
        take(words.speedTitle, "msg_SpeedTitle");
        take(words.slotLetter, "msg_SlotLetter");
        take(words.torqueSeries, "msg_TorqueSeries");
        take(words.powerSeries, "msg_PowerSeries");
        take(words.speedSeries, "msg_SpeedSeries");
    }
    // Replaced only once the new table is complete.
    current() = std::move(words);
}
