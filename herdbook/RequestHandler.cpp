#include "RequestHandler.h"

#include "QueryService.h"
#include "SoapEnvelope.h"

#include <httplib.h>

namespace herdbook {

namespace {

constexpr const char* kTextPlain = "text/plain; charset=utf-8";

HandlerReply plain(int status, std::string text)
{
    HandlerReply reply;
    reply.status = status;
    reply.contentType = kTextPlain;
    reply.body = std::move(text);
    return reply;
}

// The first value of a parameter, decoded as the HTTP library decodes it
// ("+" and "%20" are blanks); empty when the parameter is missing.
std::string firstValue(const httplib::Params& params, const std::string& key)
{
    const auto range = params.equal_range(key);
    return range.first == range.second ? std::string() : range.first->second;
}

} // namespace

RequestHandler::RequestHandler(QueryService& service) : m_service(service) {}

HandlerReply RequestHandler::handle(std::string_view method, std::string_view path,
                                    std::string_view rawQuery, std::string_view body) const
{
    const bool owned = path == kOwnedPath;
    if (!owned && path != kSubjectPath)
        return plain(404, "Errore 404\n");
    if (method != "POST") {
        HandlerReply reply = plain(405, "Metodo non ammesso\n");
        reply.allow = "POST";
        return reply;
    }
    if (!SoapEnvelope::carriesAccessCode(body))
        return plain(403, "Accesso negato\n");

    // The query travels in the URL only; a body is never read for parameters.
    httplib::Params params;
    httplib::detail::parse_query_text(std::string(rawQuery), params);
    const std::string p = firstValue(params, "p");
    const std::string u = firstValue(params, "u");
    const std::string s = firstValue(params, "s");
    const std::string records = owned ? m_service.ownedSubjects(u, s) : m_service.subject(p, u, s);

    HandlerReply reply;
    reply.status = 200;
    reply.contentType = "text/xml; charset=utf-8";
    reply.body = SoapEnvelope::response(records);
    return reply;
}

} // namespace herdbook
