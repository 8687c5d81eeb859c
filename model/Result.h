#pragma once

#include <QString>

#include <optional>
#include <utility>

// How a parser or a writer ended: its value (a writer has none) or the reason it failed, in words fit for the user
// (a device's own complaint, such as "No space left on device", where it gave one). This is the program's one way
// for a function to report a failure to its caller:
//
//     Result<int> ParseDpi(const QString &text);          // a parser: the value read, or why not
//     Result<> WritePng(TRgbaRowSource &rows, ...);       // a writer: success, or why not
//
// The caller decides what a failure means: a window turns it into the message box that names it, the batch tool
// into its exit message. ECorvantaError is thrown only where a command is abandoned and the user is told in a message
// box (the window's commands, the application's error report); code below them returns a Result. doc/conventions.md
// says more.
template <typename T = void> class [[nodiscard]] Result
{
public:
    static Result success(T value) { return Result(std::move(value), QString()); }
    // A failure without words reads as "The value could not be read."
    static Result failure(QString message)
    {
        return Result(
            std::nullopt, message.isEmpty() ? QStringLiteral("The value could not be read.") : std::move(message));
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    // The value; on failure a default one.
    const T &value() const
    {
        static const T none {};
        return m_value ? *m_value : none;
    }
    // Moves the value out, for a value that is only moved (a std::unique_ptr); on failure a default one.
    T take() { return m_value ? std::move(*m_value) : T {}; }
    // Empty on success.
    const QString &message() const { return m_message; }

private:
    Result(std::optional<T> value, QString message)
        : m_value(std::move(value))
        , m_message(std::move(message))
    {
    }

    std::optional<T> m_value;
    QString m_message;
};

// A writer's result: nothing on success.
template <> class [[nodiscard]] Result<void>
{
public:
    static Result success() { return Result(); }
    // A failure without words reads as "The picture could not be written."
    static Result failure(QString message)
    {
        Result result;
        result.m_message = message.isEmpty() ? QStringLiteral("The picture could not be written.") : std::move(message);
        return result;
    }

    bool ok() const { return m_message.isEmpty(); }
    explicit operator bool() const { return ok(); }
    // Empty on success.
    const QString &message() const { return m_message; }

private:
    Result() = default;
    QString m_message;
};
