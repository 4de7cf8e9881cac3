// Section [Network]: the broker address, the bench name and the password file.
#include "core/lab/labconnection.h"
#include "core/lab/labsettings.h"
#include "support/temphome.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

struct UrlCase {
    const char* url;
    bool valid;
    const char* host;
    int port;
    bool tls;
};

class BrokerUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(BrokerUrl, GivesHostPortAndTls) {
    const UrlCase& c = GetParam();
    const auto address = ParseBrokerUrl(QString::fromUtf8(c.url));
    ASSERT_EQ(address.has_value(), c.valid) << c.url;
    if (!c.valid)
        return;
    EXPECT_EQ(address->host, QString::fromUtf8(c.host));
    EXPECT_EQ(address->port, c.port);
    EXPECT_EQ(address->tls, c.tls);
}

INSTANTIATE_TEST_SUITE_P(Urls, BrokerUrl,
                         ::testing::Values(UrlCase{"mqtt://127.0.0.1:1884", true, "127.0.0.1", 1884, false},
                                           UrlCase{"mqtt://broker.lab", true, "broker.lab", 1883, false},
                                           UrlCase{"mqtts://broker.lab", true, "broker.lab", 8883, true},
                                           UrlCase{"MQTTS://[::1]:9000", true, "::1", 9000, true},
                                           UrlCase{"http://broker.lab", false, "", 0, false},
                                           UrlCase{"mqtt://", false, "", 0, false},
                                           UrlCase{"mqtt://user:secret@broker.lab", false, "", 0, false},
                                           UrlCase{"mqtt://broker.lab/topic", false, "", 0, false},
                                           UrlCase{"mqtt://broker.lab:70000", false, "", 0, false},
                                           UrlCase{"", false, "", 0, false}));

TEST(BenchName, CannotSteerTopicsOrFileNames) {
    for (const char* good : {"b1", "bench-2", "Lab_3.east", "a"})
        EXPECT_TRUE(IsBenchName(QString::fromUtf8(good))) << good;
    for (const char* bad :
         {"", "+", "#", "a/b", "a+b", "a#", ".", "..", ".hidden", "a b", "a\nb", "стенд", "a\x01"})
        EXPECT_FALSE(IsBenchName(QString::fromUtf8(bad))) << bad;
    EXPECT_FALSE(IsBenchName(QString(65, u'a')));
    EXPECT_TRUE(IsBenchName(DefaultBenchName()));
}

class NetworkSettings : public CTempHomeTest {};

TEST_F(NetworkSettings, NoSectionMeansOff) {
    const SLabSettings s = ReadLabSettings();
    EXPECT_TRUE(s.url.isEmpty());
    EXPECT_TRUE(s.bench.isEmpty());
}

TEST_F(NetworkSettings, WrittenKeysReadBackAndLeaveOtherSectionsAlone) {
    home.write(QStringLiteral("Settings.INI"), "[Options]\nTYPE_FILTER=2\n");
    WriteLabSettings({QStringLiteral("mqtt://127.0.0.1:1883"), QStringLiteral("b1"), QStringLiteral("bench"),
                      QStringLiteral("/etc/momentrix/mqtt.secret"), QString()});
    const SLabSettings s = ReadLabSettings();
    EXPECT_EQ(s.url, QStringLiteral("mqtt://127.0.0.1:1883"));
    EXPECT_EQ(s.bench, QStringLiteral("b1"));
    EXPECT_EQ(s.user, QStringLiteral("bench"));
    EXPECT_EQ(s.passwordFile, QStringLiteral("/etc/momentrix/mqtt.secret"));
    EXPECT_TRUE(home.read(QStringLiteral("Settings.INI")).contains("TYPE_FILTER=2"));
}

TEST_F(NetworkSettings, AnInvalidBenchIsRefusedWithAClearError) {
    SLabSettings s;
    s.url = QStringLiteral("mqtt://127.0.0.1");
    s.bench = QStringLiteral("lab/#");
    const auto connection = LabConnectionOf(s, QStringLiteral("momentrix"));
    ASSERT_FALSE(connection);
    EXPECT_TRUE(connection.error().contains(QStringLiteral("bench name")));
}

struct ModeCase {
    const char* name;
    mode_t mode;
    bool readable;
};

void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.name;
}

class PasswordFile : public CTempHomeTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(PasswordFile, IsReadOnlyWhenNobodyElseMayReadOrWriteIt) {
    const QString path = home.file(QStringLiteral("secret"));
    home.write(QStringLiteral("secret"), "s3cret pass\n");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), GetParam().mode), 0);
    const auto password = ReadPasswordFile(path);
    ASSERT_EQ(password.has_value(), GetParam().readable);
    if (password)
        EXPECT_EQ(*password, QByteArray("s3cret pass"));
    else
        EXPECT_FALSE(password.error().contains(QStringLiteral("s3cret")))
            << "the error never shows the password";
}

INSTANTIATE_TEST_SUITE_P(Modes, PasswordFile,
                         ::testing::Values(ModeCase{"Owner0600", 0600, true},
                                           ModeCase{"Owner0400", 0400, true},
                                           ModeCase{"GroupReads0640", 0640, false},
                                           ModeCase{"OthersRead0604", 0604, false},
                                           ModeCase{"GroupWrites0620", 0620, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetworkSettings, APasswordFileThatIsNoRegularFileOrMissingIsAnError) {
    EXPECT_FALSE(ReadPasswordFile(home.file(QStringLiteral("missing"))));
    EXPECT_FALSE(ReadPasswordFile(home.dir()));
}

} // namespace
