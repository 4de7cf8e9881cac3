#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// The three user roles. The role in force is one byte for the whole process and is never stored:
// every run starts as Operator.
enum UserRole : std::uint8_t {
    Developer = 0,
    Administrator = 1,
    Operator = 2,
};

std::uint8_t CurrentUserRole();
// Only the login check (and its silent application at start) changes the role.
void SetCurrentUserRole(std::uint8_t role);

// The role the command line names. Only the first argument after the program name counts, compared
// exactly: "-root" Developer, "-admin" Administrator, "-user" Operator; anything else is Operator.
// A named role with a password is not entered here: the login dialog asks for it.
std::uint8_t CommandLineRole(const QStringList& arguments);
std::uint8_t RoleFromSwitch(const QString& argument);

// The built-in display names: "Разработчик", "Администратор", "Оператор".
QString RoleDefaultName(std::uint8_t role);

// True when the role can only be entered through the login check.
bool RoleNeedsPassword(std::uint8_t role);
