#pragma once

#include "server/PostReply.h"
#include "server/ServerQuery.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrlQuery>

#include <functional>
#include <memory>

// An asynchronous channel to no server at all: each post is answered from
// the event loop (never before the post has returned) with what reply makes
// of the query's p. It records every p and how many posts were waiting for
// their reply when each one went out.
struct CannedAsyncChannel
{
    using Reply = std::function<PostReply(const QString& p)>;

    struct Log
    {
        QStringList asked;   // p of every post, in order
        int mostWaiting = 0; // the most posts that were waiting at once
        int waiting = 0;
        int answered = 0;
    };

    explicit CannedAsyncChannel(Reply reply) : m_reply(std::move(reply)) {}

    ServerQuery::AsyncChannel channel() const
    {
        ServerQuery::AsyncChannel channel;
        channel.endpoint.host = QStringLiteral("127.0.0.1");
        channel.post = [reply = m_reply, log = m_log](const QString& url, const QString&,
                                                      const QString&, QObject* context,
                                                      ServerQuery::Done done) {
            const QString p =
                QUrlQuery(QUrl(url)).queryItemValue(QStringLiteral("p"), QUrl::FullyDecoded);
            log->asked << p;
            log->mostWaiting = std::max(log->mostWaiting, ++log->waiting);
            QTimer::singleShot(0, context, [reply, log, p, done] {
                --log->waiting;
                ++log->answered;
                done(reply(p));
            });
        };
        return channel;
    }

    const Log& log() const { return *m_log; }

private:
    Reply m_reply;
    std::shared_ptr<Log> m_log = std::make_shared<Log>();
};
