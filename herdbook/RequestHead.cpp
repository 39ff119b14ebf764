#include "RequestHead.h"

#include <cstdlib>

namespace herdbook {

namespace {

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// A header name is a token: no blanks (in particular none before the
// colon), no separators, no control characters.
bool isToken(std::string_view name)
{
    if (name.empty())
        return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') ||
                        std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
        if (!ok)
            return false;
    }
    return true;
}

bool isDecimal(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A decimal number's digits without leading zeros, so that equal numbers
// compare equal however long they are.
std::string_view significant(std::string_view digits)
{
    const auto first = digits.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view("0") : digits.substr(first);
}

bool exceeds(std::string_view digits, std::size_t bound)
{
    const std::string_view number = significant(digits);
    if (number.size() > 19)
        return true;
    return std::strtoull(std::string(number).c_str(), nullptr, 10) > bound;
}

} // namespace

RequestHead::RequestHead(std::string_view method, std::string_view version, std::size_t targetBytes)
    : m_method(method), m_version(version), m_targetBytes(targetBytes)
{
}

void RequestHead::addField(std::string_view name, std::string_view value)
{
    ++m_fields;
    if (!isToken(name))
        m_badName = true;
    if (sameName(name, "Host"))
        m_hosts.emplace_back(value);
    else if (sameName(name, "Content-Length"))
        m_contentLengths.emplace_back(value);
    else if (sameName(name, "Transfer-Encoding"))
        m_transferEncoding = true;
}

RequestHead::Verdict RequestHead::verdict(const Limits& limits) const
{
    constexpr const char* kMalformed = "Richiesta non valida\n";
    constexpr const char* kTooLong = "Richiesta troppo lunga\n";
    constexpr const char* kLengthRequired = "Lunghezza richiesta\n";

    // First what decides where this request ends and the next one begins.
    if (m_badName)
        return {400, kMalformed};
    // HTTP/1.1 names the host it asks, once; HTTP/1.0 may leave it out.
    if (m_hosts.size() > 1 || (m_hosts.empty() && m_version != "HTTP/1.0"))
        return {400, kMalformed};
    for (const std::string& length : m_contentLengths) {
        if (!isDecimal(length))
            return {400, kMalformed};
        // Two lengths that disagree leave the body's end to whoever reads
        // it: the ground of request smuggling.
        if (significant(length) != significant(m_contentLengths.front()))
            return {400, kMalformed};
    }
    // A body is read only when its length is declared and within the bound.
    if (m_transferEncoding)
        return {411, kLengthRequired};
    if (m_contentLengths.empty()) {
        const bool readsBody =
            m_method == "POST" || m_method == "PUT" || m_method == "PATCH" || m_method == "DELETE";
        if (readsBody)
            return {411, kLengthRequired};
    } else if (exceeds(m_contentLengths.front(), limits.maxBodyBytes)) {
        return {413, kTooLong};
    }

    // Then the limits of a head whose body can be read safely.
    if (m_targetBytes > limits.maxTargetBytes)
        return {414, kTooLong, true};
    if (m_fields > limits.maxFields)
        return {431, "Intestazioni troppo lunghe\n", true};
    return {};
}

} // namespace herdbook
