#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

// The login check of the login dialog, without the dialog. Names are compared exactly (byte for
// byte, case-sensitive, no trimming); each protected role whose name matches has its stored hash
// checked against the password; the Operator's name alone is enough. Roles are tried Developer,
// Administrator, Operator, and a later match wins, so a language file that gives two roles the
// same name lets the later one in.
struct SLoginOutcome {
    std::optional<std::uint8_t> role; // the role entered, none when refused
    // A protected role whose name matched but which has no usable password in the settings: it
    // cannot be entered until one is set.
    std::optional<std::uint8_t> notProvisioned;
};

// names: the display names indexed by role.
SLoginOutcome CheckLogin(const QString& name, const std::array<QString, 3>& names,
                         std::span<const char> password);
