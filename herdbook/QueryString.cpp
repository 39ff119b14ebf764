/*
 * Percent-decodes query-string text and finds a named parameter by scanning the raw text again on
 * each call. The object only views that text, so the text must outlive it.
 */
#include "QueryString.h"

namespace herdbook {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string QueryString::decode(std::string_view text, bool plusIsBlank)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A "%" with fewer than two characters after it, or followed by a non-hex character, is
        // copied as it stands; "%4" at the end stays "%4".
        if (c == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                // The decoded byte skips the plus rule, so "a+b%2Bc" decodes to "a b+c".
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += plusIsBlank && c == '+' ? ' ' : c;
    }
    return out;
}

std::string QueryString::firstValue(std::string_view name) const
{
    std::size_t start = 0;
    // Using <= lets a trailing "&" yield a final empty pair; start then passes the size and the
    // loop ends.
    while (start <= m_raw.size()) {
        std::size_t end = m_raw.find('&', start);
        if (end == std::string_view::npos)
            end = m_raw.size();
        const std::string_view pair = m_raw.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        const std::string_view key = pair.substr(0, equals);
        // Empty keys, as in "a=1&&b=2", are skipped. Names are compared after decoding, so
        // "user%43ode" matches "userCode".
        if (!key.empty() && decode(key, true) == name)
            return equals == std::string_view::npos ? std::string()
                                                    : decode(pair.substr(equals + 1), true);
        start = end + 1;
    }
    return {};
}

} // namespace herdbook
