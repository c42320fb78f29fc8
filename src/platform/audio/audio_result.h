#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

// What an audio call that may fail gives back: its value, or the reason it failed. Audio
// failures are expected (no device, a file the decoder refuses) and are handled where they
// happen, so they travel as values rather than exceptions.
template <typename T = std::monostate> class [[nodiscard]] AudioResult {
public:
    static AudioResult success(T value = T{}) { return AudioResult(std::move(value), std::nullopt); }
    // An empty reason still counts as a failure; it reads "unknown error".
    static AudioResult failure(const QString& reason)
    {
        return AudioResult(T{}, reason.isEmpty() ? QStringLiteral("unknown error") : reason);
    }

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const { return m_value; }
    // Empty when the call worked.
    QString error() const { return m_error.value_or(QString()); }

private:
    AudioResult(T value, std::optional<QString> error) : m_value(std::move(value)), m_error(std::move(error))
    {
    }

    T m_value;
    std::optional<QString> m_error;
};

using AudioStatus = AudioResult<>;
