/*
 * Result<T> holds either a value or the message of a failure, and Status (Result<void>) holds
 * success or a message. Callers test ok() or the bool conversion before they read value() or
 * error().
 */
#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace velmora {

// A value or the message that says why there is none (g++ 12 has no std::expected at C++20).
template <class T> class [[nodiscard]] Result
{
public:
    // Not explicit, so `return value;` in a function returning Result<T> builds a success.
    Result(T value)
        : m_value(std::move(value))
    {}
    static Result failure(QString message)
    {
        Result r;
        r.m_error = std::move(message);
        return r;
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    // value() and operator* dereference the optional without a check, so call them only after ok()
    // is true.
    const T &value() const & { return *m_value; }
    T &value() & { return *m_value; }
    T &&value() && { return std::move(*m_value); }
    const T &operator*() const & { return *m_value; }
    const T *operator->() const { return &*m_value; }
    T valueOr(T fallback) const { return m_value ? *m_value : std::move(fallback); }
    const QString &error() const { return m_error; }

private:
    Result() = default;
    std::optional<T> m_value;
    QString m_error;
};

template <> class [[nodiscard]] Result<void>
{
public:
    // A default-constructed Status is success, so `return {};` reports it.
    Result() = default;
    static Result failure(QString message)
    {
        Result r;
        r.m_failed = true;
        r.m_error = std::move(message);
        return r;
    }

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const QString &error() const { return m_error; }

private:
    bool m_failed = false;
    QString m_error;
};

using Status = Result<void>;

} // namespace velmora
