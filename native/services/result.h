#pragma once

// Values that may instead hold an expected failure's text.

#include <string>
#include <utility>
#include <variant>

namespace qm {

// The text of an expected failure, as the user or the page will see it.
struct Error {
    std::string text;
};

// Either a value or an error text; expected failures travel as values, never as exceptions.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : m_state(std::in_place_index<1>, std::move(error)) {}

    // Whether the result holds a value.
    bool ok() const { return m_state.index() == 0; }

    // The value; only valid when ok().
    const T& value() const& { return std::get<0>(m_state); }
    T& value() & { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }

    // The error text; only valid when !ok().
    const std::string& error() const { return std::get<1>(m_state).text; }

private:
    std::variant<T, Error> m_state;
};

}  // namespace qm
