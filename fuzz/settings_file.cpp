// Any bytes as Settings.INI: the program's options and the slots' set-up load without failing, and
// writing the slots' set-up back gives a file that loads as exactly what was written.
#include "core/settings/settings.h"
#include "core/settings/settingswriteerror.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

QTemporaryDir& home() {
    static QTemporaryDir dir;
    static const bool pointed = [] {
        qputenv("MOMENTRIX_HOME", QFile::encodeName(dir.path()));
        return true;
    }();
    (void)pointed;
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QTemporaryDir& dir = home();
    {
        QFile file(dir.filePath(QStringLiteral("Settings.INI")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    bool sound = false;
    LoadProgramOptions([&sound](bool on) { sound = on; });
    const SProgramOptions options = ProgramOptions();
    for (double value : {double(options.PeriodMomentSec), double(options.PeriodTemp), options.MomentDiapazon,
                         options.FreqDiapazon, options.PowerDiapazon, options.TimeDiapazon})
        if (!std::isfinite(value))
            std::abort();
    LoadSlotSetup();
    const std::array<int, 4> ports = SlotPorts();
    const std::array<QString, 4> titles = SlotTitles();

    try {
        SaveSlotSetup();
    } catch (const CSettingsWriteError&) {
        std::abort(); // the file is ours and writable
    }
    SlotPorts() = {};
    SlotTitles() = {};
    LoadSlotSetup();
    // The save writes only the keys that changed and those the file lacks (a missing title is
    // written as its default, which reads back as it is); a title that was read is left as it
    // stands, so every title reads back exactly as it was first read, whatever its quotes, NULs or
    // carriage returns.
    if (SlotPorts() != ports)
        std::abort();
    for (std::size_t i = 0; i < titles.size(); ++i)
        if (SlotTitles()[i] != titles[i])
            std::abort();
    // The write-back left the other options as they were.
    LoadProgramOptions();
    const SProgramOptions again = ProgramOptions();
    if (again.TypeFilter != options.TypeFilter || again.AddTochnost != options.AddTochnost ||
        again.NegativePower != options.NegativePower ||
        std::memcmp(&again.PeriodMomentSec, &options.PeriodMomentSec, sizeof(float)) != 0)
        std::abort();
    const QStringList left =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (left != QStringList{QStringLiteral("Settings.INI")})
        std::abort();
    return 0;
}
