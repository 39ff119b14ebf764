#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace herdbook {

// Writes the record text of an answer: records ended by "<br>", fields
// separated by ";". The client takes fields as they stand and the text sits
// inside an XML element that the client does not decode, so every field is
// made safe here, whatever the database holds.
class RecordBuilder final
{
public:
    // The tag is one of the answer's fixed record tags and goes out as is.
    void add(std::string_view tag, std::initializer_list<std::string_view> fields);
    void addEnd();

    const std::string& text() const { return m_text; }

    // ";" becomes ",", "<" and ">" become "(" and ")", "&" becomes "e",
    // control characters become blanks and bytes that are not UTF-8 become
    // "?". What is left can neither split a record or field nor end the
    // result element nor break the XML around it.
    static void appendField(std::string& out, std::string_view field);
    static std::string field(std::string_view value);

private:
    std::string m_text;
};

} // namespace herdbook
