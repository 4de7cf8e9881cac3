#pragma once

#include <QString>

#include <utility>
#include <variant>

// A value or the reason there is none. Stands in for std::expected until the toolchain has it.
struct SError {
    QString message;
};

template <class T>
class CExpected {
public:
    CExpected(T value) : m_state(std::move(value)) {}
    CExpected(SError error) : m_state(std::move(error)) {}

    bool has_value() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return has_value(); }
    T& value() { return std::get<T>(m_state); }
    const T& value() const { return std::get<T>(m_state); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const QString& error() const { return std::get<SError>(m_state).message; }

private:
    std::variant<T, SError> m_state;
};

// Success, or the reason for a failure.
class CStatus {
public:
    CStatus() = default;
    CStatus(SError error) : m_failed(true), m_error(std::move(error.message)) {}
    static CStatus ok() { return {}; }

    bool has_value() const { return !m_failed; }
    explicit operator bool() const { return !m_failed; }
    const QString& error() const { return m_error; }

private:
    bool m_failed = false;
    QString m_error;
};
