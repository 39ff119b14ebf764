#include "QueryUrl.h"

#include "ServerEndpoint.h"

#include <QUrl>

namespace QueryUrl {

QString TrimBlanks(const QString& text)
{
    // Only the blank goes: a tab or other character typed into a credential
    // box is part of what the member typed.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

namespace {

QString Encoded(const QString& value)
{
    // Everything but RFC 3986's unreserved characters is escaped, so "&",
    // "=", "+", "#", "%" and blanks reach the server as the member typed them.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

QString Build(const ServerEndpoint& endpoint, const QString& script, const QString& p,
              const QString& u, const QString& s)
{
    return endpoint.baseUrl() + script + QStringLiteral("?p=") + Encoded(p) +
           QStringLiteral("&u=") + Encoded(u) + QStringLiteral("&s=") + Encoded(s);
}

} // namespace QueryUrl
