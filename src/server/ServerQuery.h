#pragma once

#include "PostReply.h"
#include "ServerEndpoint.h"

#include <QString>

#include <functional>

class QObject;

// What the two queries share on their way to the server: the action name,
// the script paths, the member's credentials, and the one way a query is
// sent. The subject query (SubjectQuery) and the login query (OwnedQuery)
// each run their whole sequence through Send.
namespace ServerQuery {

inline constexpr char Action[] = "getcustomersv2";
inline constexpr char SubjectScript[] = "/_lg1024.php";
inline constexpr char OwnedScript[] = "/_lg1024p.php";
// The fixed p of the login query, the same for every member.
inline constexpr char OwnedQueryCode[] = "97047201";

// The user code and password as they stand in their boxes; Send trims them
// of blanks. They are read anew for every query.
struct Credentials
{
    QString user;
    QString password;
};

// A way to post one query: the complete URL, the action name and the request
// envelope in, the reply out. The window posts through its PostSoapRequest;
// tests, benchmarks and fuzz targets hand over answers of their own.
using Post =
    std::function<PostReply(const QString& url, const QString& action, const QString& envelope)>;

// Where queries go and how they are posted there.
struct Channel
{
    ServerEndpoint endpoint;
    Post post;
};

// A post through a SoapTransport of its own for each query.
Post SoapPost(int idleTimeoutMs);

// Builds the URL of the script on the channel's endpoint with p and the
// trimmed credentials, and posts the fixed envelope with the action name.
PostReply Send(const Channel& channel, const char* script, const QString& p,
               const Credentials& credentials);

// The same without waiting, for a caller that keeps the window usable
// meanwhile (a ranking of bulls, one request after another). An AsyncPost
// returns at once and hands the reply to done later, from the event loop;
// when context is destroyed first, done is never called.
using Done = std::function<void(const PostReply&)>;
using AsyncPost = std::function<void(const QString& url, const QString& action,
                                     const QString& envelope, QObject* context, Done done)>;

struct AsyncChannel
{
    ServerEndpoint endpoint;
    AsyncPost post;
};

// SoapTransport::postAsync with a transport of its own for each query.
AsyncPost SoapAsyncPost(int idleTimeoutMs);

// Send's request, posted through the channel's AsyncPost.
void SendAsync(const AsyncChannel& channel, const char* script, const QString& p,
               const Credentials& credentials, QObject* context, Done done);

} // namespace ServerQuery
