#pragma once

#include <string>
#include <string_view>

namespace herdbook {

class QueryService;

struct HandlerReply
{
    int status = 200;
    std::string contentType;
    std::string body;
    std::string allow; // the Allow header of a 405, empty otherwise
    // A query whose credentials were refused, and the user code it gave:
    // what the server logs and slows down.
    bool loginRejected = false;
    std::string userCode;
};

// What the server answers to one request once HTTP has delivered it: the
// method, the decoded path, the query string exactly as sent (still
// percent-encoded) and the body. It needs no socket, so every request the
// server can meet can also be put to it directly.
class RequestHandler final
{
public:
    static constexpr std::string_view kSubjectPath = "/_lg1024.php";
    static constexpr std::string_view kOwnedPath = "/_lg1024p.php";

    explicit RequestHandler(QueryService& service);

    HandlerReply handle(std::string_view method, std::string_view path, std::string_view rawQuery,
                        std::string_view body) const;

    // A plain-text answer without records (refusals, errors).
    static HandlerReply plain(int status, std::string text);

private:
    QueryService& m_service;
};

} // namespace herdbook
