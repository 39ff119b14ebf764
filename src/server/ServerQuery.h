#pragma once

#include "PostReply.h"
#include "ServerEndpoint.h"

#include <QString>

#include <functional>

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

} // namespace ServerQuery
