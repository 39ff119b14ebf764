#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace herdbook {

// The checks a request's head must pass before anything of its body is
// read: the HTTP library has parsed it, these are the rules of this server.
class RequestHead final
{
public:
    struct Limits
    {
        std::size_t maxTargetBytes = 2048; // path and query string
        std::size_t maxFields = 64;        // header lines
        std::size_t maxBodyBytes = 64 * 1024;
    };

    // 0 when the request may go on; otherwise the status of its refusal,
    // after which the connection is closed. Where the body's length is
    // certain and within the bound (a target or head that is merely too
    // long), the body is read first and then refused, so that the client,
    // still sending it, is not cut off before it can read the answer.
    // Otherwise the refusal comes at once and the body is never read:
    // nothing that follows on the connection can be trusted to start a
    // request.
    struct Verdict
    {
        int status = 0;
        const char* text = "";
        bool readBodyFirst = false;
    };

    RequestHead(std::string_view method, std::string_view version, std::size_t targetBytes);

    void addField(std::string_view name, std::string_view value);

    Verdict verdict(const Limits& limits) const;

private:
    std::string m_method;
    std::string m_version;
    std::size_t m_targetBytes;
    std::size_t m_fields = 0;
    bool m_badName = false;
    std::vector<std::string> m_hosts;
    std::vector<std::string> m_contentLengths;
    bool m_transferEncoding = false;
};

} // namespace herdbook
