// A FIFO, a device or an oversized file planted under the name of a file the program reads gives
// an error or the documented default at once: no reader waits in open() or reads without end.
#include "core/datafile/datafile.h"
#include "core/language/language.h"
#include "core/platform/readfile.h"
#include "core/platform/registry.h"
#include "core/sensors/sensorparams.h"
#include "core/settings/inidocument.h"
#include "core/settings/inifile.h"
#include "core/settings/settings.h"
#include "core/settings/settingswriteerror.h"
#include "support/temphome.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Plants special files in the fixture's home folder under the names the program reads there, so
// that the ordinary loading calls run into them.
class SpecialFilesTest : public CTempHomeTest {
protected:
    // A FIFO nobody writes to: an open() without O_NONBLOCK would wait forever.
    void plantFifo(const QString& name) const {
        // Mode 0644 lets the owner read it, so a refusal cannot be put down to permissions.
        ASSERT_EQ(::mkfifo(QFile::encodeName(home.file(name)).constData(), 0644), 0);
    }
    // A link to a device does the job of a device node, which would take root to create. Links are
    // followed, so the reader has to judge the file at the far end.
    void plantLink(const QString& name, const char* target) const {
        ASSERT_TRUE(QFile::link(QString::fromLatin1(target), home.file(name)));
    }
};

} // namespace

TEST_F(SpecialFilesTest, HelperRefusesFifoDeviceAndOversizedFile) {
    plantFifo(QStringLiteral("fifo"));
    plantLink(QStringLiteral("zero"), "/dev/zero");
    // One byte over the limit of 100 used below, next to a file of exactly 100: the limit itself
    // is still allowed.
    home.write(QStringLiteral("big"), QByteArray(101, 'x'));
    home.write(QStringLiteral("fits"), QByteArray(100, 'x'));

    const auto fifo = ReadRegularFile(home.file(QStringLiteral("fifo")), 100);
    ASSERT_FALSE(fifo);
    EXPECT_EQ(fifo.error(), QStringLiteral("not a regular file"));
    // /dev/zero reports a size of 0 yet reads without end, so a size check alone would let it
    // pass; its type has to be refused.
    EXPECT_FALSE(OpenRegularFile(home.file(QStringLiteral("zero"))));
    const auto big = ReadRegularFile(home.file(QStringLiteral("big")), 100);
    ASSERT_FALSE(big);
    EXPECT_TRUE(big.error().contains(QStringLiteral("larger than 100 bytes"))) << big.error().toStdString();
    const auto fits = ReadRegularFile(home.file(QStringLiteral("fits")), 100);
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->size(), 100);
    const auto missing = ReadRegularFile(home.file(QStringLiteral("missing")), 100);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), QStringLiteral("No such file or directory"));
}

TEST_F(SpecialFilesTest, SettingsFileThatIsAFifoGivesTheDefaultsAndRefusesWrites) {
    plantFifo(QStringLiteral("Settings.INI"));
    const CIniFile ini(home.file(QStringLiteral("Settings.INI")));
    EXPECT_EQ(ini.readInt(QStringLiteral("Options"), QStringLiteral("Averaging"), 7), 7);
    LoadProgramOptions(); // returns with the defaults
    // A read can fall back to the caller's default, here 7, but a write that cannot be stored must
    // not pass in silence, so it throws.
    EXPECT_THROW(ini.writeInt(QStringLiteral("Options"), QStringLiteral("Averaging"), 1),
                 CSettingsWriteError);
}

TEST_F(SpecialFilesTest, SettingsFileThatIsTheZeroDeviceOrHugeGivesTheDefaults) {
    plantLink(QStringLiteral("Settings.INI"), "/dev/zero");
    // load() turns an unreadable file into an empty document, while read(), used below, reports
    // the failure.
    EXPECT_TRUE(CIniDocument::load(home.file(QStringLiteral("Settings.INI"))).bytes().isEmpty());
    // This removes the link and not the device. Without it the next write would go through the
    // name into /dev/zero.
    QFile::remove(home.file(QStringLiteral("Settings.INI")));
    // X=5 is valid and stands at the very start; the semicolons push the file 14 bytes over the
    // limit. Getting the default 1 shows that an oversized file is refused whole and not read up
    // to the limit.
    home.write(QStringLiteral("Settings.INI"), "[Options]\nX=5\n" + QByteArray(FileLimit::kTextFile, ';'));
    EXPECT_FALSE(CIniDocument::read(home.file(QStringLiteral("Settings.INI"))));
    EXPECT_EQ(CIniFile(home.file(QStringLiteral("Settings.INI")))
                  .readInt(QStringLiteral("Options"), QStringLiteral("X"), 1),
              1);
}

TEST_F(SpecialFilesTest, LanguageFileThatIsAFifoGivesTheBuiltInTexts) {
    plantFifo(QStringLiteral("eng.lng"));
    plantFifo(QStringLiteral("rus.lng"));
    for (int language : {0, 1}) {
        ApplyLanguage(language);
        EXPECT_EQ(LookupMessage(QStringLiteral("SomeKey"), QStringLiteral("built in")),
                  QStringLiteral("built in"));
    }
    // The language applied above outlives this test, so it is reset for those that follow.
    ResetActiveLanguage();
}

TEST_F(SpecialFilesTest, SensorFileSearchSkipsFifosAndDevices) {
    plantFifo(QStringLiteral("a.p"));
    plantLink(QStringLiteral("b.p"), "/dev/zero");
    plantFifo(QStringLiteral("sensors.dat"));
    CSensorParams params;
    // The search runs into two FIFOs and an endless device and has to come back with no sensors.
    EXPECT_EQ(params.count(), 0);
    SSensorInfo record;
    LookupStore store{};
    EXPECT_TRUE(params.Lookup(2412, record, &store)); // the ID's digits still describe it
    // Decoded tells the caller that the record was worked out from the number and not found in a
    // file.
    EXPECT_EQ(store, LookupStore::Decoded);
    SSensorInfo untouched;
    // Naming the FIFO directly bypasses the search, so this reader needs its own refusal.
    EXPECT_FALSE(params.ReadSensorFile(QStringLiteral("a.p"), untouched));
}

TEST_F(SpecialFilesTest, DataFileThatIsAFifoOrDeviceIsAnError) {
    plantFifo(QStringLiteral("fifo.tzu"));
    plantLink(QStringLiteral("zero.tzu"), "/dev/zero");
    for (const char* name : {"fifo.tzu", "zero.tzu"}) {
        const auto loaded = LoadDataFile(home.file(QString::fromLatin1(name)));
        ASSERT_FALSE(loaded) << name;
        // The second name is a link, so the same message for both shows that the type is taken
        // from its target.
        EXPECT_EQ(loaded.error(), QStringLiteral("not a regular file"));
    }
}

TEST_F(SpecialFilesTest, RegistryStoreThatIsAFifoCannotBeOpened) {
    plantFifo(QStringLiteral("registry.ini"));
    // The result is CannotOpen and not Missing, because something does exist under that name.
    // openOrCreate gives the same answer and does not report a freshly made store.
    EXPECT_EQ(CRegistryKey::openReadOnly().result(), CRegistryKey::OpenResult::CannotOpen);
    EXPECT_EQ(CRegistryKey::openOrCreate().result(), CRegistryKey::OpenResult::CannotOpen);
}
