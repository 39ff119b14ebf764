/*
 * Checks a request body for the access code by scanning only one element, and builds the fixed
 * SOAP response around record text. carriesAccessCode finds the first start tag named exactly
 * AccessID and skips to its '>' past quoted attribute values. It then requires plain text up to a
 * closing AccessID tag and compares that text byte for byte. response only joins head, records and
 * tail, so it escapes nothing.
 */
#include "SoapEnvelope.h"

namespace herdbook {

namespace {

bool isXmlBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

bool SoapEnvelope::carriesAccessCode(std::string_view body)
{
    constexpr std::string_view open = "<AccessID";
    constexpr std::string_view close = "</AccessID";

    // The element's name must end right after "AccessID": "<AccessIDX>" is
    // another element.
    std::size_t start = 0;
    for (;;) {
        start = body.find(open, start);
        if (start == std::string_view::npos)
            return false;
        const std::size_t after = start + open.size();
        // A name such as "<AccessIDX" is skipped, and the search goes on after it, so a later
        // "<AccessID>" can still match.
        if (after < body.size() &&
            (body[after] == '>' || body[after] == '/' || isXmlBlank(body[after])))
            break;
        start = after;
    }

    // End of the start tag, stepping over quoted attribute values.
    std::size_t i = start + open.size();
    char quote = 0;
    // A '>' inside a quoted attribute value does not end the tag.
    for (; i < body.size(); ++i) {
        const char c = body[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            break;
        }
    }
    // i is past the tag name here, so body[i - 1] lies within the body; "<AccessID/>" ends in '/'
    // and is refused.
    if (i >= body.size() || body[i - 1] == '/')
        return false; // unterminated, or an empty element
    const std::size_t textStart = i + 1;
    // The first '<' after the start tag must open the closing tag, so any child element, comment
    // or CDATA section fails. Entities are not decoded.
    const std::size_t textEnd = body.find('<', textStart);
    if (textEnd == std::string_view::npos || body.compare(textEnd, close.size(), close) != 0)
        return false;
    std::size_t j = textEnd + close.size();
    // Blanks may stand between the closing tag's name and its '>'.
    while (j < body.size() && isXmlBlank(body[j]))
        ++j;
    if (j >= body.size() || body[j] != '>')
        return false;
    // Leading or trailing blanks in the element's text make the comparison fail.
    return body.substr(textStart, textEnd - textStart) == kAccessCode;
}

std::string SoapEnvelope::response(std::string_view records)
{
    constexpr std::string_view head =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""
        " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
        " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
        "<soap:Body>"
        "<getcustomersv2Response xmlns=\"urn:wsquorlin:wsquorlin\">"
        "<getcustomersv2Result>";
    constexpr std::string_view tail = "</getcustomersv2Result>"
                                      "</getcustomersv2Response>"
                                      "</soap:Body>"
                                      "</soap:Envelope>";
    std::string out;
    // One allocation for the whole response.
    out.reserve(head.size() + records.size() + tail.size());
    out.append(head).append(records).append(tail);
    return out;
}

} // namespace herdbook
