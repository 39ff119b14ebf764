/*
 * Answers one request without a socket. It checks the path, then the method, then the access code,
 * and each failure gets its own plain-text status. It then reads p, u and s from the raw query
 * string, asks the QueryService for one of the two answers, and wraps the records in a SOAP
 * response.
 */
#include "RequestHandler.h"

#include "QueryService.h"
#include "QueryString.h"
#include "SoapEnvelope.h"

namespace herdbook {

RequestHandler::RequestHandler(QueryService& service) : m_service(service) {}

HandlerReply RequestHandler::plain(int status, std::string text)
{
    HandlerReply reply;
    reply.status = status;
    reply.contentType = "text/plain; charset=utf-8";
    reply.body = std::move(text);
    return reply;
}

HandlerReply RequestHandler::handle(std::string_view method, std::string_view path,
                                    std::string_view rawQuery, std::string_view body) const
{
    const bool owned = path == kOwnedPath;
    // Because the path is checked first, an unknown path gets 404 whatever its method.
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
    const QueryString query(rawQuery);
    const std::string p = query.firstValue("p");
    const std::string u = query.firstValue("u");
    const std::string s = query.firstValue("s");
    // p is read for both paths, but only the subject query is given it.
    QueryAnswer answer = owned ? m_service.ownedSubjects(u, s) : m_service.subject(p, u, s);

    HandlerReply reply;
    reply.status = 200;
    reply.contentType = "text/xml; charset=utf-8";
    reply.body = SoapEnvelope::response(answer.records);
    reply.loginRejected = answer.rejected;
    // The user code is filled in only when the credentials were refused.
    if (answer.rejected)
        reply.userCode = u;
    return reply;
}

} // namespace herdbook
