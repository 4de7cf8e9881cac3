/*
 * Makes and checks Argon2id password hashes with libsodium, and wipes password buffers. A stored
 * hash carries its own memory and pass counts, so IsUsableHash parses the text and bounds them
 * before VerifyPassword lets the library spend that memory and time. The take helpers each cut
 * what they matched off the front of the text, which makes the parser a chain of calls in the
 * order of the format.
 */
#include "core/access/passwordhash.h"

#include <sodium.h>

#include <algorithm>
#include <charconv>
#include <string>

namespace {

// The library is initialised on the first call and the result is kept, a failure included.
bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Reads "<name>=<decimal>" at the front of text; the number must fit and have no leading zero.
bool takeNumber(std::string_view& text, std::string_view name, unsigned long& value) {
    // For the name "m=", the text "m=65536,t=3" gives 65536 and leaves ",t=3". The leading zero
    // test refuses 0 itself too, and a number too large for the type is an error, not a wrapped
    // value.
    if (!text.starts_with(name))
        return false;
    text.remove_prefix(name.size());
    if (text.empty() || text.front() == '0')
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc())
        return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

bool takeLiteral(std::string_view& text, std::string_view literal) {
    if (!text.starts_with(literal))
        return false;
    text.remove_prefix(literal.size());
    return true;
}

bool isBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Unpadded base64 of min to max bytes.
bool isBase64Field(std::string_view field, std::size_t minBytes, std::size_t maxBytes) {
    for (char c : field)
        if (!isBase64Char(c))
            return false;
    // Four characters carry three bytes; a single one left over holds 6 bits, too few for a byte.
    if (field.size() % 4 == 1)
        return false;
    // Rounds down: 22 characters give 16 bytes and 43 give 32.
    const std::size_t bytes = field.size() * 3 / 4;
    return bytes >= minBytes && bytes <= maxBytes;
}

// Ties the header's limits to the library's: the build stops if they cease to be twice the
// moderate cost.
static_assert(kMaxCheckMemKiB == 2 * crypto_pwhash_MEMLIMIT_MODERATE / 1024);
static_assert(kMaxCheckPasses == 2 * crypto_pwhash_OPSLIMIT_MODERATE);

} // namespace

SPasswordHashLimits ModerateHashLimits() {
    return {crypto_pwhash_OPSLIMIT_MODERATE, crypto_pwhash_MEMLIMIT_MODERATE};
}

SPasswordHashLimits InteractiveHashLimits() {
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

CExpected<QByteArray> HashPassword(std::span<const char> password, SPasswordHashLimits limits) {
    if (!sodiumReady())
        return SError{QStringLiteral("libsodium could not be initialised")};
    char out[crypto_pwhash_STRBYTES] = {};
    // The algorithm is named so that the text begins as IsUsableHash expects. Limits above the two
    // maxima would make a hash that it refuses.
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), limits.opsLimit, limits.memLimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        return SError{QStringLiteral("not enough memory to hash the password")};
    return QByteArray(out);
}

bool IsUsableHash(QByteArrayView stored) {
    // Leaves room for the terminating NUL that VerifyPassword needs when it copies the text into a
    // buffer of this size.
    if (stored.size() >= qsizetype(crypto_pwhash_STRBYTES))
        return false;
    std::string_view text(stored.data(), static_cast<std::size_t>(stored.size()));
    unsigned long version = 0;
    unsigned long memKiB = 0;
    unsigned long passes = 0;
    unsigned long lanes = 0;
    if (!takeLiteral(text, "$argon2id$") || !takeNumber(text, "v=", version) || version != 19 ||
        !takeLiteral(text, "$") || !takeNumber(text, "m=", memKiB) || !takeLiteral(text, ",") ||
        !takeNumber(text, "t=", passes) || !takeLiteral(text, ",") || !takeNumber(text, "p=", lanes) ||
        lanes != 1 || !takeLiteral(text, "$"))
        return false;
    if (memKiB < crypto_pwhash_MEMLIMIT_MIN / 1024 || memKiB > kMaxCheckMemKiB || passes < 1 ||
        passes > kMaxCheckPasses)
        return false;
    // The salt stands before this sign and the digest after it; a further '$' fails the base64
    // test.
    const std::size_t split = text.find('$');
    if (split == std::string_view::npos)
        return false;
    return isBase64Field(text.substr(0, split), 8, 64) && isBase64Field(text.substr(split + 1), 16, 64);
}

bool VerifyPassword(QByteArrayView stored, std::span<const char> password) {
    if (!IsUsableHash(stored) || !sodiumReady())
        return false;
    // crypto_pwhash_str_verify wants the text NUL-terminated.
    char text[crypto_pwhash_STRBYTES] = {};
    std::copy(stored.begin(), stored.end(), text);
    return crypto_pwhash_str_verify(text, password.data(), password.size()) == 0;
}

void WipeBytes(QByteArray& bytes) {
    // A buffer still shared is left to its other owner: detaching here would only add a copy.
    if (!bytes.isEmpty() && bytes.isDetached())
        sodium_memzero(bytes.data(), static_cast<std::size_t>(bytes.size()));
    // Emptied in place: the zeroed buffer stays with the array until it goes, so what was freed
    // never held the password.
    bytes.resize(0);
}

// The span keeps its length, unlike the array above, which ends up empty.
void WipeBytes(std::span<char> bytes) {
    if (!bytes.empty())
        sodium_memzero(bytes.data(), bytes.size());
}
