#pragma once

#include <string>
#include <string_view>

namespace herdbook {

// The SOAP side of the two queries: the access code the request envelope
// must carry, and the response that wraps an answer's record text.
class SoapEnvelope final
{
public:
    static constexpr std::string_view kAccessCode = "QMxvRt$72";

    // True when the first AccessID element of the body holds exactly the
    // access code. Only that element is looked at; the body is not otherwise
    // parsed.
    static bool carriesAccessCode(std::string_view body);

    // A SOAP 1.1 response whose result element is the first element closed,
    // which is where the client cuts the records out. The records must
    // already be safe (RecordBuilder).
    static std::string response(std::string_view records);
};

} // namespace herdbook
