/*
 * Turns field values into record text that cannot break the record format or the XML around it.
 * add writes the tag, then each field after a ';' through appendField, then "<br>", and addEnd
 * ends the text with an EOF record. appendField copies ASCII with separators and markup characters
 * replaced and control characters blanked. It copies a non-ASCII sequence only when
 * utf8SequenceLength accepts it; otherwise it writes one '?' for that byte and tries again at the
 * next byte.
 */
#include "RecordBuilder.h"

namespace herdbook {

namespace {

// Length of the well-formed UTF-8 sequence at the start of text, or 0.
std::size_t utf8SequenceLength(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // Reads text[0] unchecked, so the view must not be empty; appendField only calls this at a
    // byte of 0x80 or more, inside the field.
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned min = 0;
    unsigned codePoint = 0;
    // 0xC0 and 0xC1 are left out because every two-byte sequence they lead is overlong, and leads
    // of 0xF5 and above would always decode beyond U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (byte(i) & 0x3F);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    // U+FFFE and U+FFFF are not characters XML allows.
    const bool nonCharacter = codePoint == 0xFFFE || codePoint == 0xFFFF;
    // min catches overlong forms: E0 80 80 decodes to 0, below 0x800, and is refused.
    if (codePoint < min || codePoint > 0x10FFFF || surrogate || nonCharacter)
        return 0;
    return length;
}

} // namespace

void RecordBuilder::appendField(std::string& out, std::string_view field)
{
    std::size_t i = 0;
    while (i < field.size()) {
        const auto c = static_cast<unsigned char>(field[i]);
        if (c < 0x80) {
            switch (c) {
            case ';':
                out += ',';
                break;
            case '<':
                out += '(';
                break;
            case '>':
                out += ')';
                break;
            case '&':
                out += 'e';
                break;
            default:
                out += (c < 0x20 || c == 0x7F) ? ' ' : static_cast<char>(c);
            }
            ++i;
            continue;
        }
        const std::size_t length = utf8SequenceLength(field.substr(i));
        if (length == 0) {
            out += '?';
            ++i;
        } else {
            out.append(field.substr(i, length));
            i += length;
        }
    }
}

std::string RecordBuilder::field(std::string_view value)
{
    std::string out;
    appendField(out, value);
    return out;
}

void RecordBuilder::add(std::string_view tag, std::initializer_list<std::string_view> fields)
{
    // The tag is not filtered; only fields pass through appendField.
    m_text.append(tag);
    for (const auto& f : fields) {
        m_text += ';';
        appendField(m_text, f);
    }
    // "<br>" is written raw here, while in a field '<' becomes '(', so no field value can end a
    // record early.
    m_text += "<br>";
}

void RecordBuilder::addEnd()
{
    m_text += "EOF<br>";
}

} // namespace herdbook
