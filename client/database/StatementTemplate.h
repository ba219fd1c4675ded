#pragma once

#include <QString>

#include <cstddef>
#include <type_traits>

namespace statement_template {

enum class Kind { number, text, character };

template <typename T> consteval Kind kind_of() {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, char>)
        return Kind::character;
    else if constexpr (std::is_integral_v<U> || std::is_enum_v<U>)
        return Kind::number;
    else {
        static_assert(std::is_constructible_v<QString, const U &>,
                      "a statement argument is a number or a text");
        return Kind::text;
    }
}

// Reached only when a template does not fit its arguments: being no constant
// expression, it stops the compilation at the call that is wrong.
void template_does_not_match_its_arguments();

// Checks each directive of text (%d, %u, %lu, %s, %c with optional width, and
// %%) against the kinds of the arguments, in order, and their number.
template <std::size_t N> consteval void check(const char *text, const Kind (&kinds)[N], std::size_t count) {
    std::size_t next = 0;
    for (const char *p = text; *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        while (*p >= '0' && *p <= '9')
            ++p;
        while (*p == 'l')
            ++p;
        Kind wanted{};
        if (*p == 'd' || *p == 'u')
            wanted = Kind::number;
        else if (*p == 's')
            wanted = Kind::text;
        else if (*p == 'c')
            wanted = Kind::character;
        else
            template_does_not_match_its_arguments();
        if (next >= count || kinds[next] != wanted)
            template_does_not_match_its_arguments();
        ++next;
    }
    if (next != count)
        template_does_not_match_its_arguments();
}

} // namespace statement_template

// A statement's printf-style text, checked at compile time against the types
// of the arguments it will be formatted with (as std::format_string is).
template <typename... A> class StatementTemplate {
public:
    consteval StatementTemplate(const char *text) : text_(text) {
        constexpr statement_template::Kind kinds[sizeof...(A) + 1] = {statement_template::kind_of<A>()...,
                                                                      statement_template::Kind::number};
        statement_template::check(text, kinds, sizeof...(A));
    }
    const char *text() const { return text_; }

private:
    const char *text_;
};
