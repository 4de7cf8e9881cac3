/*
 * Declares the program options, the slot setup and the interface texts. Code that shows texts
 * registers a callback as a language group, and ApplyLanguage runs these callbacks with a
 * LanguageReader from which they take their texts.
 */
#pragma once

// The settings and language functions the main window uses. Until the settings library joins the
// build, this header declares the same interface with minimal stand-ins (settingsapi_pending.cpp).

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include <QString>

struct SProgramOptions {
    float PeriodMomentSec = 1;
    float PeriodTemp = 1;
    // A filter code, not a list position: FilterCodeToIndex turns the default 2 into index 0.
    std::int32_t TypeFilter = 2;
    bool AddTochnost = false;
    double MomentDiapazon = 0, FreqDiapazon = 0, PowerDiapazon = 0, TimeDiapazon = 0;
    bool NegativePower = false;
};
SProgramOptions& ProgramOptions();
void LoadProgramOptions(const std::function<void(bool)>& enableSound = {});
void LoadSlotSetup();
void SaveSlotSetup();
int GetSlotPort(int slot);
QString GetSlotTitle(int slot);
int ReadLangId();
int PeriodToIndex(float period);
int FilterCodeToIndex(int code);

QString LookupMessage(const QString& key, const QString& defaultText);

class LanguageReader {
public:
    void setSection(const QString& section);
    QString byDefault(const QString& section, const QString& key, const QString& def,
                      const QString& suffix = {});
    // An empty optional means there is no text to set, so the caller has to test it; read and
    // byDefault always give a string.
    std::optional<QString> keep(const QString& key, const QString& suffix = {});
    std::optional<QString> keepIn(const QString& section, const QString& key, const QString& suffix = {});
    QString hint(const QString& key, const QString& currentHint);
    QString read(const QString& section, const QString& key, const QString& def);

private:
    QString m_section;
};
using LanguageGroup = std::function<void(LanguageReader&)>;
// The returned id is what UnregisterLanguageGroup expects. Groups with a lower order run first.
int RegisterLanguageGroup(int order, LanguageGroup group);
void UnregisterLanguageGroup(int id);
void ApplyLanguage(int langId);
