#pragma once

#include <QString>

#include <cstddef>

// A text field of the client state with a fixed capacity that counts the
// terminator of the stored 8-bit text: it never holds more than Capacity - 1
// characters. A longer value is truncated, everywhere the same way.
template <std::size_t Capacity> class FixedText {
    static_assert(Capacity > 1);

public:
    static constexpr qsizetype max_length = static_cast<qsizetype>(Capacity - 1);

    FixedText() = default;
    FixedText(const QString &value) { assign(value); }
    FixedText &operator=(const QString &value) {
        assign(value);
        return *this;
    }

    const QString &str() const { return value_; }
    operator const QString &() const { return value_; }
    bool isEmpty() const { return value_.isEmpty(); }
    bool operator==(const QString &other) const { return value_ == other; }

private:
    void assign(const QString &value) { value_ = value.left(max_length); }
    QString value_;
};
