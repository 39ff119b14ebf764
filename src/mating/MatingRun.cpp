#include "MatingRun.h"

#include <QTimer>

MatingRun::MatingRun(ServerQuery::AsyncChannel channel, QObject* parent)
    : QObject(parent), m_channel(std::move(channel))
{
}

MatingRun::~MatingRun()
{
    // The request on its way goes unanswered, before the outcomes it would
    // write to.
    delete m_requests;
}

VirtualMating::MatingAnimal MatingRun::AnimalFromAnswer(const SubjectQuery::SubjectId& asked,
                                                        SubjectAnswer&& answer)
{
    return {asked.country, asked.number, std::move(answer.entries)};
}

MatingRun::Reason MatingRun::ReasonOf(const SubjectQuery::Reply& reply)
{
    using Outcome = PostReply::Outcome;
    switch (reply.outcome) {
    case Outcome::Answered:
        break;
    case Outcome::InvalidUrl:
        return Reason::InvalidUrl;
    case Outcome::Unreachable:
        return Reason::Unreachable;
    case Outcome::TimedOut:
        return Reason::TimedOut;
    case Outcome::NetworkError:
        return Reason::NetworkError;
    case Outcome::UnreadableAnswer:
        return Reason::UnreadableAnswer;
    }
    // A rejected login wins over whatever else the answer holds.
    if (reply.answer.rejectedLogins > 0)
        return Reason::RejectedLogin;
    if (!reply.answer.hasPedigree())
        return Reason::NoPedigree;
    return Reason::None;
}

QString MatingRun::cowName() const
{
    // The last entry of her own position, as the pedigree grid shows it.
    QString name;
    for (const PedigreeEntry& entry : m_cowAnimal.pedigree) {
        if (entry.position == 1)
            name = entry.name;
    }
    return name;
}

bool MatingRun::start(const SubjectQuery::SubjectId& cow,
                      const std::vector<SubjectQuery::SubjectId>& bulls,
                      const ServerQuery::Credentials& credentials)
{
    if (m_running || bulls.empty())
        return false;
    const auto trimmed = [](const SubjectQuery::SubjectId& id) {
        return SubjectQuery::SubjectId{id.country.trimmed(), id.number.trimmed()};
    };
    m_credentials = credentials;
    m_cow = Outcome{trimmed(cow), Reason::NotReached, std::nullopt};
    m_cowAnimal = {};
    m_bulls.clear();
    m_bulls.reserve(bulls.size());
    for (const SubjectQuery::SubjectId& bull : bulls)
        m_bulls.push_back({trimmed(bull), Reason::NotReached, std::nullopt});
    m_step = 0;
    m_cancelled = false;
    m_running = true;
    m_requests = new QObject(this);
    ask();
    return true;
}

void MatingRun::cancel()
{
    if (m_running)
        m_cancelled = true;
}

void MatingRun::ask()
{
    const int step = m_step;
    const SubjectQuery::SubjectId& asked =
        step == 0 ? m_cow.asked : m_bulls[std::size_t(step - 1)].asked;
    emit requestStarted(step, int(m_bulls.size()));
    SubjectQuery::FetchAsync(asked, m_credentials, m_channel, m_requests,
                             [this, step](const PostReply& post) {
                                 if (step == 0)
                                     cowAnswered(post);
                                 else
                                     bullAnswered(step, post);
                             });
}

void MatingRun::cowAnswered(const PostReply& post)
{
    SubjectQuery::Reply reply = SubjectQuery::ReplyOf(post);
    const Reason reason = ReasonOf(reply);
    m_cow.reason = reason;
    if (reason == Reason::None)
        m_cowAnimal = AnimalFromAnswer(m_cow.asked, std::move(reply.answer));
    emit cowRead();
    if (reason == Reason::RejectedLogin)
        return finish(Ending::RejectedLogin);
    if (reason != Reason::None)
        return finish(Ending::CowFailed);
    if (m_cancelled)
        return finish(Ending::Cancelled);
    m_step = 1;
    ask();
}

void MatingRun::bullAnswered(int step, const PostReply& post)
{
    // The answer before this one has been read already, unless its turn
    // has not come yet: it is read now, so bulls are always read in order.
    readPending();
    const bool last = step == int(m_bulls.size());
    // Only a record that starts with "ERRUTE" rejects the login; a text
    // without those letters anywhere cannot hold one.
    const bool mayStop = post.text.contains(QLatin1String("ERRUTE"));
    if (!mayStop && !last && !m_cancelled) {
        m_step = step + 1;
        ask();
        m_pending = PendingRead{step, post};
        QTimer::singleShot(0, m_requests, [this] { readPending(); });
        return;
    }
    if (!readBull(step, post))
        return finish(Ending::RejectedLogin);
    // "Annulla" during the last request has nothing left to stop.
    if (last)
        return finish(Ending::Completed);
    if (m_cancelled)
        return finish(Ending::Cancelled);
    m_step = step + 1;
    ask();
}

void MatingRun::readPending()
{
    if (!m_pending)
        return;
    const PendingRead pending = std::move(*m_pending);
    m_pending.reset();
    // It could not have rejected the login: its text has no "ERRUTE".
    readBull(pending.step, pending.post);
}

bool MatingRun::readBull(int step, const PostReply& post)
{
    SubjectQuery::Reply reply = SubjectQuery::ReplyOf(post);
    Outcome& bull = m_bulls[std::size_t(step - 1)];
    bull.reason = ReasonOf(reply);
    if (bull.reason == Reason::None) {
        bull.result = VirtualMating::Evaluate(
            m_cowAnimal, AnimalFromAnswer(bull.asked, std::move(reply.answer)));
    }
    emit bullRead(step - 1);
    return bull.reason != Reason::RejectedLogin;
}

void MatingRun::finish(Ending ending)
{
    m_pending.reset();
    m_running = false;
    m_cancelled = false;
    // Called from the last request's own reply: its objects go afterwards.
    m_requests->deleteLater();
    m_requests = nullptr;
    emit finished(ending);
}
