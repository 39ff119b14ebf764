#include "MatingRun.h"

MatingRun::MatingRun(ServerQuery::AsyncChannel channel, QObject* parent)
    : QObject(parent), m_channel(std::move(channel))
{
}

// The request on its way is the run's child: it goes with it, unanswered.
MatingRun::~MatingRun() = default;

VirtualMating::MatingAnimal MatingRun::AnimalFromAnswer(const SubjectQuery::SubjectId& asked,
                                                        const SubjectAnswer& answer)
{
    return {asked.country, asked.number, answer.entries};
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
    const SubjectQuery::SubjectId& asked =
        m_step == 0 ? m_cow.asked : m_bulls[std::size_t(m_step - 1)].asked;
    emit requestStarted(m_step, int(m_bulls.size()));
    SubjectQuery::FetchAsync(asked, m_credentials, m_channel, this,
                             [this](const SubjectQuery::Reply& reply) { answered(reply); });
}

void MatingRun::answered(const SubjectQuery::Reply& reply)
{
    const Reason reason = ReasonOf(reply);
    if (m_step == 0) {
        m_cow.reason = reason;
        if (reason == Reason::None)
            m_cowAnimal = AnimalFromAnswer(m_cow.asked, reply.answer);
        emit cowRead();
        if (reason == Reason::RejectedLogin)
            return finish(Ending::RejectedLogin);
        if (reason != Reason::None)
            return finish(Ending::CowFailed);
    } else {
        Outcome& bull = m_bulls[std::size_t(m_step - 1)];
        bull.reason = reason;
        if (reason == Reason::None) {
            bull.result =
                VirtualMating::Evaluate(m_cowAnimal, AnimalFromAnswer(bull.asked, reply.answer));
        }
        emit bullRead(m_step - 1);
        if (reason == Reason::RejectedLogin)
            return finish(Ending::RejectedLogin);
    }
    // "Annulla" during the last request has nothing left to stop.
    if (m_step == int(m_bulls.size()))
        return finish(Ending::Completed);
    if (m_cancelled)
        return finish(Ending::Cancelled);
    ++m_step;
    ask();
}

void MatingRun::finish(Ending ending)
{
    m_running = false;
    m_cancelled = false;
    emit finished(ending);
}
