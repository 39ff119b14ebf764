#pragma once

#include "server/PostReply.h"
#include "server/ServerQuery.h"

#include <QString>
#include <QStringList>

#include <memory>

// A channel to no server at all: every post hands back the given text with
// the given outcome, as a transport would. *urls, when given, collects the
// URL of every post.
inline ServerQuery::Channel CannedChannel(const QString& text,
                                          PostReply::Outcome outcome = PostReply::Outcome::Answered,
                                          QStringList* urls = nullptr)
{
    ServerQuery::Channel channel;
    channel.endpoint.host = QStringLiteral("127.0.0.1");
    channel.post = [text, outcome, urls](const QString& url, const QString&, const QString&) {
        if (urls)
            urls->append(url);
        return PostReply{outcome, text};
    };
    return channel;
}
