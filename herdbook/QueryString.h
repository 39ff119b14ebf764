#pragma once

#include <string>
#include <string_view>

namespace herdbook {

// A request's query string as web servers read it: "name=value" pairs joined
// by "&", each part percent-decoded with "+" as a blank. Only "%" followed by
// two hexadecimal digits is an escape; anything else ("%u0064", a lone "%")
// stays as it was sent, so no second spelling of a user code gets in.
class QueryString final
{
public:
    explicit QueryString(std::string_view raw) : m_raw(raw) {}

    // The decoded value of the first parameter of that name; empty when the
    // parameter is missing or has no value.
    std::string firstValue(std::string_view name) const;

    // "%XX" to its byte; with plusIsBlank, "+" to a blank as well.
    static std::string decode(std::string_view text, bool plusIsBlank);

private:
    std::string_view m_raw;
};

} // namespace herdbook
