#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>
#include <span>

#include "core/result.h"

// Role passwords are kept only as Argon2id hashes in libsodium's text form
// ("$argon2id$v=19$m=...,t=...,p=1$<salt>$<hash>", a random 16-byte salt in each). The password
// itself is never stored; a check hashes the offered bytes with the stored salt and limits and
// compares the result.

// How much work one hash costs: the operations and the memory in bytes of libsodium's
// crypto_pwhash. Each guess at a stored hash costs the guesser the same.
struct SPasswordHashLimits {
    unsigned long long opsLimit = 0;
    std::size_t memLimit = 0;
};

// crypto_pwhash_OPSLIMIT_MODERATE / MEMLIMIT_MODERATE (3 passes over 256 MiB): what provisioning
// uses. InteractiveHashLimits (2 passes over 64 MiB) is for tests, which hash many times; a check
// takes the limits from the stored text, so it costs what the hash was made with.
SPasswordHashLimits ModerateHashLimits();
SPasswordHashLimits InteractiveHashLimits();

// The hash text of a password with a fresh random salt. Fails only when libsodium cannot start or
// the memory for the hash cannot be had.
CExpected<QByteArray> HashPassword(std::span<const char> password, SPasswordHashLimits limits);

// Whether a stored text is a hash this program can check: Argon2id, version 19, one lane, a salt
// and a hash of sane lengths, and no more work than kMaxCheckMemKiB / kMaxCheckPasses, so a hostile
// settings file cannot stall the login or exhaust the memory. Looks at the text only. The limits
// are twice what provisioning (ModerateHashLimits) writes: room for a stronger hash set by hand,
// none for one that takes a bench PC's memory or a minute per attempt.
inline constexpr unsigned long kMaxCheckMemKiB = 2UL * 256UL * 1024UL; // 512 MiB
inline constexpr unsigned long kMaxCheckPasses = 2UL * 3UL;
bool IsUsableHash(QByteArrayView stored);

// True when the password matches a usable stored hash; false for a wrong password and for a text
// that is no usable hash.
bool VerifyPassword(QByteArrayView stored, std::span<const char> password);

// Overwrites the bytes (sodium_memzero), so a password does not linger in freed memory.
void WipeBytes(QByteArray& bytes);
void WipeBytes(std::span<char> bytes);
