/*
 * Checks the file name built from a sensor's type, range and ID, and that a type text of any shape
 * still yields a plain file directly in the program directory. named() makes a record in which
 * those three inputs vary and the rest are defaults. CTempHome comes first in each test, since it
 * provides the decimal mark and the directory the files go to.
 */
#include "core/sensors/sensorfilename.h"

#include "core/platform/programdir.h"
#include "core/sensors/sensorparams.h"
#include "support/temphome.h"

#include <QDir>
#include <QFileInfo>

namespace {

SSensorInfo named(const QString& type, float rated, std::int32_t id) {
    SSensorInfo r;
    CSensorParams::SetDefaults(r);
    r.setTypeName(type);
    r.RatedValue = rated;
    r.SensorID = id;
    return r;
}

} // namespace

TEST(SensorFileName, OrdinaryNamesFollowTypeRangeAndId) {
    CTempHome home; // Russian: decimal comma
    EXPECT_EQ(SensorFileName(named(QStringLiteral("РВ31"), 2500, 2412)), QStringLiteral("РВ31-2500 2412"));
    EXPECT_EQ(SensorFileName(named(QStringLiteral("Q63"), 0.5f, 19950)), QStringLiteral("Q63-0,5 19950"));
    // A range below 1 keeps one decimal, while 1.5 is rounded to a whole 2. The name does not use
    // the K form of the model text: 2500 stays 2500.
    EXPECT_EQ(SensorFileName(named(QStringLiteral("Q63"), 1.5f, 19290)), QStringLiteral("Q63-2 19290"));
    EXPECT_EQ(SensorFileName(named(QStringLiteral("R58X"), 60000, 27801)),
              QStringLiteral("R58X-60000 27801"));
    EXPECT_EQ(SensorFileName(named(QStringLiteral("Unknown"), 1000, 0)), QStringLiteral("Unknown-1000 0"));
    // 0.15 becomes 0,2. A single dot inside the type name is kept; just a run of two is ruled out.
    EXPECT_EQ(SensorFileName(named(QStringLiteral("A.B"), 0.15f, 28290)), QStringLiteral("A.B-0,2 28290"));
}

TEST(SensorFileName, PointLocaleWritesAPoint) {
    CTempHome home(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(SensorFileName(named(QStringLiteral("Q63"), 0.5f, 19950)), QStringLiteral("Q63-0.5 19950"));
}

TEST(SensorFileName, HostileTypeNamesStayInTheProgramDirectory) {
    CTempHome home;
    // Path separators, parent directories, a drive prefix, control characters, wildcards, a home
    // shortcut and a reserved Windows device name.
    const QStringList hostile = {
        QStringLiteral("../../etc"), QStringLiteral(".."),     QStringLiteral("/etc/passwd"),
        QStringLiteral("a\\..\\b"),  QStringLiteral("C:evil"), QStringLiteral("x\ny\tz"),
        QStringLiteral("a*?<>|\"b"), QStringLiteral("...."),   QString(QChar(0x7F)),
        QStringLiteral("~/x"),       QStringLiteral("con"),    QStringLiteral(". ."),
    };
    CSensorParams params;
    for (const QString& type : hostile) {
        // All types share this loop body, so a failure needs the type text to be traced.
        SCOPED_TRACE(type.toStdString());
        const SSensorInfo r = named(type, 2500, 2412);
        const QString name = SensorFileName(r);
        EXPECT_FALSE(name.contains(QLatin1Char('/')));
        EXPECT_FALSE(name.contains(QLatin1Char('\\')));
        EXPECT_FALSE(name.contains(QStringLiteral("..")));
        for (QChar c : name) {
            // Code units below 0x20 and 0x7F are control characters, which the newline and tab
            // cases would otherwise bring into the name.
            EXPECT_GE(c.unicode(), 0x20);
            EXPECT_NE(c.unicode(), 0x7F);
            EXPECT_FALSE(QStringLiteral("<>:\"|?*").contains(c));
        }
        // The record is really written, because a name that looks harmless could still end up
        // elsewhere once it is joined to a path.
        ASSERT_TRUE(params.WriteSensorFile(r));
        const QString path = ProgramFile(name + QStringLiteral(".p"));
        EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(home.dir()).absolutePath());
        EXPECT_TRUE(QFileInfo::exists(path));
        SSensorInfo back;
        // The search goes by the ID inside the file, so replacing characters in the name does not
        // lose the sensor.
        ASSERT_EQ(params.FindSensorFile(2412, back), 2412);
    }
    // Nothing was created anywhere but directly in the program directory.
    EXPECT_TRUE(QDir(home.dir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}
