#include "core/access/passwordhash.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

std::span<const char> bytes(std::string_view text) {
    return {text.data(), text.size()};
}

// Hashes made here cost the interactive limits, so the suite stays quick; the limits are part of
// the hash text and the check takes them from there.
QByteArray quickHash(std::string_view password) {
    const CExpected<QByteArray> hash = HashPassword(bytes(password), InteractiveHashLimits());
    EXPECT_TRUE(hash.has_value());
    return hash ? *hash : QByteArray();
}

} // namespace

TEST(PasswordHash, AHashVerifiesItsPasswordOnlyAndNeverHoldsIt) {
    const QByteArray hash = quickHash("4711");
    EXPECT_TRUE(hash.startsWith("$argon2id$v=19$m=65536,t=2,p=1$")) << hash.toStdString();
    EXPECT_FALSE(hash.contains("4711"));
    EXPECT_TRUE(IsUsableHash(hash));
    EXPECT_TRUE(VerifyPassword(hash, bytes("4711")));
    for (std::string_view wrong : {"4712", "", "47111", "471", "4711 "})
        EXPECT_FALSE(VerifyPassword(hash, bytes(wrong))) << wrong;
}

TEST(PasswordHash, EachHashHasItsOwnSalt) {
    EXPECT_NE(quickHash("0000"), quickHash("0000"));
}

TEST(PasswordHash, AnyLengthAndAnyBytes) {
    const std::string longPassword(5000, 'x');
    const QByteArray hash = quickHash(longPassword);
    EXPECT_TRUE(VerifyPassword(hash, bytes(longPassword)));
    EXPECT_FALSE(VerifyPassword(hash, bytes(std::string_view(longPassword).substr(1))));
    static const char raw[] = "пароль\0с нулём";
    const std::string_view withNul(raw, sizeof raw - 1);
    const QByteArray hash2 = quickHash(withNul);
    EXPECT_TRUE(VerifyPassword(hash2, bytes(withNul)));
    EXPECT_FALSE(VerifyPassword(hash2, bytes("пароль"))); // the bytes after the NUL count
}

TEST(PasswordHash, ModerateLimitsCostMoreThanTheTestsOnes) {
    EXPECT_EQ(ModerateHashLimits().memLimit, 256u * 1024 * 1024);
    EXPECT_GT(ModerateHashLimits().opsLimit, InteractiveHashLimits().opsLimit);
}

TEST(PasswordHash, OnlyArgon2idTextsOfBoundedCostAreChecked) {
    const QByteArray good = quickHash("1234");
    const QByteArray tail = good.mid(good.indexOf("$", 20)); // "$<salt>$<hash>"
    const struct {
        QByteArray text;
        bool usable;
    } cases[] = {
        {good, true},
        {"$argon2id$v=19$m=262144,t=3,p=1" + tail, true},
        // Up to twice what provisioning writes (3 passes over 256 MiB), and no more.
        {"$argon2id$v=19$m=524288,t=6,p=1" + tail, true},
        {"$argon2id$v=19$m=524289,t=3,p=1" + tail, false},
        {"$argon2id$v=19$m=262144,t=7,p=1" + tail, false},
        {"$argon2id$v=19$m=1048576,t=32,p=1" + tail, false}, // 1 GiB x 32: a minute and a gigabyte
        {"", false},
        {"1234", false},
        {good.left(good.size() - 1), true}, // base64 of 31 bytes still parses; the check refuses it below
        {good.left(good.size() - 30), false},
        {"$argon2i$v=19$m=65536,t=2,p=1" + tail, false},
        {"$argon2id$v=16$m=65536,t=2,p=1" + tail, false},
        {"$argon2id$v=19$m=65536,t=2,p=2" + tail, false},
        {"$argon2id$v=19$m=4294967295,t=2,p=1" + tail, false},     // 4 TiB of memory
        {"$argon2id$v=19$m=2097152,t=2,p=1" + tail, false},        // 2 GiB
        {"$argon2id$v=19$m=65536,t=4000000000,p=1" + tail, false}, // hours of work
        {"$argon2id$v=19$m=65536,t=0,p=1" + tail, false},
        {"$argon2id$v=19$m=065536,t=2,p=1" + tail, false},
        {"$argon2id$v=19$m=99999999999999999999,t=2,p=1" + tail, false},
        {"$argon2id$v=19$m=65536,t=2,p=1$$", false},
        {"$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$!!!!", false},
        {good + "$", false},
        {good + QByteArray(100, 'A'), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsUsableHash(c.text), c.usable) << c.text.toStdString();
}

TEST(PasswordHash, ATamperedHashRefusesEveryPassword) {
    QByteArray hash = quickHash("1234");
    // One character of the stored hash changed: the right password no longer matches.
    const qsizetype last = hash.size() - 2;
    hash[last] = hash[last] == 'A' ? 'B' : 'A';
    EXPECT_TRUE(IsUsableHash(hash));
    EXPECT_FALSE(VerifyPassword(hash, bytes("1234")));
    // A truncated hash is not even checked.
    EXPECT_FALSE(VerifyPassword(quickHash("1234").left(40), bytes("1234")));
}

TEST(PasswordHash, WipeOverwritesAndEmpties) {
    QByteArray secret("4711");
    const char* buffer4711 = secret.constData();
    WipeBytes(secret);
    EXPECT_TRUE(secret.isEmpty());
    // The array still owns its buffer, and the password's bytes in it are zero.
    ASSERT_EQ(secret.constData(), buffer4711);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(buffer4711[i], 0) << i;
    // A buffer another array shares is that array's: it keeps the text.
    QByteArray shared("1234");
    const QByteArray owner = shared;
    WipeBytes(shared);
    EXPECT_TRUE(shared.isEmpty());
    EXPECT_EQ(owner, QByteArray("1234"));
    char buffer[4] = {'1', '2', '3', '4'};
    WipeBytes(std::span<char>(buffer));
    for (char c : buffer)
        EXPECT_EQ(c, 0);
}
