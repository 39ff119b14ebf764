#pragma once

#include "SubjectAnswer.h"
#include "SubjectQuery.h"
#include "VirtualMating.h"
#include "server/ServerQuery.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

// One ranking of candidate bulls for a cow, as the mating tab runs it: the
// cow's pedigree, then each bull's, one subject request after another
// through an asynchronous channel, so the window repaints and takes input
// (the "Annulla" key above all) while the answers come. Never two requests
// at once; but once a bull's answer is in, the next request goes out before
// that answer is read and his calf evaluated, so the client's work overlaps
// the server's (unless the answer may be a rejected login, which stops the
// run). Nothing here touches a grid, and nothing is kept once the run
// object goes.
//
// (A request leaves only once the event loop has run again; so the answer
// just in is read on the loop's next turn, after the next request is on its
// way.)
class MatingRun final : public QObject
{
    Q_OBJECT
public:
    // Why an animal has no result.
    enum class Reason
    {
        None,             // computed
        NoPedigree,       // the server answered without any pedigree entry
        RejectedLogin,    // the answer said "ERRUTE": the run stopped there
        Unreachable,      // connection refused, host or network not found
        TimedOut,         // the server went silent for longer than the idle limit
        InvalidUrl,       // the request could not be sent at all
        NetworkError,     // any other failure on the way
        UnreadableAnswer, // an answer came, but its result could not be cut out
        NotReached,       // the run had stopped before asking for it
    };

    enum class Ending
    {
        Completed,     // every bull asked for (each computed or with his reason)
        Cancelled,     // "Annulla": stopped after the request on its way
        RejectedLogin, // stopped at the first "ERRUTE"
        CowFailed,     // the cow's pedigree did not come: no bull was asked for
    };

    // One animal of the run: what was asked for (trimmed) and how it ended.
    struct Outcome
    {
        SubjectQuery::SubjectId asked;
        Reason reason = Reason::NotReached;
        std::optional<VirtualMating::MatingResult> result; // bulls only, when computed
    };

    explicit MatingRun(ServerQuery::AsyncChannel channel, QObject* parent = nullptr);
    ~MatingRun() override;

    // Starts the run: the cow's request goes out now; each answer sends the
    // next. The identifiers are trimmed; credentials are read now, once for
    // the whole run. False, and nothing sent, while a run is going or without
    // bulls.
    bool start(const SubjectQuery::SubjectId& cow,
               const std::vector<SubjectQuery::SubjectId>& bulls,
               const ServerQuery::Credentials& credentials);
    // No further request goes out: the one on its way is still read and
    // counted, then the run ends as Cancelled. Nothing computed is dropped.
    void cancel();

    bool isRunning() const { return m_running; }
    bool isCancelling() const { return m_running && m_cancelled; }
    // The request on its way: 0 the cow, k the k-th bull (from 1).
    int step() const { return m_step; }

    const Outcome& cow() const { return m_cow; }
    // The cow's entries as the ranking read them (empty until her answer).
    const VirtualMating::MatingAnimal& cowAnimal() const { return m_cowAnimal; }
    // Her own entry's name, when her answer had one.
    QString cowName() const;
    const std::vector<Outcome>& bulls() const { return m_bulls; }

    // The entries of one answer as the mating core reads them (taken over,
    // not copied: a full pedigree has a thousand of them).
    static VirtualMating::MatingAnimal AnimalFromAnswer(const SubjectQuery::SubjectId& asked,
                                                        SubjectAnswer&& answer);
    // Why a reply gives no pedigree, or Reason::None when it gives one.
    static Reason ReasonOf(const SubjectQuery::Reply& reply);

signals:
    // A request goes out: step 0 is the cow, k the k-th of bullCount bulls.
    void requestStarted(int step, int bullCount);
    // The cow's answer has been read (cow().reason tells how it went).
    void cowRead();
    // The bull at index (in the order given) has his outcome.
    void bullRead(int index);
    // The run is over; every bull has his outcome. A rejected login has been
    // reported once, with this ending, however many answers carried it.
    void finished(MatingRun::Ending ending);

private:
    void ask();
    void cowAnswered(const PostReply& post);
    void bullAnswered(int step, const PostReply& post);
    // Reads a bull's answer and evaluates his calf; false when the answer
    // rejected the login.
    bool readBull(int step, const PostReply& post);
    void readPending();
    void finish(Ending ending);

    ServerQuery::AsyncChannel m_channel;
    ServerQuery::Credentials m_credentials;
    Outcome m_cow;
    VirtualMating::MatingAnimal m_cowAnimal;
    std::vector<Outcome> m_bulls;
    int m_step = 0;
    bool m_running = false;
    bool m_cancelled = false;
    // The context of this run's requests: they share one connection, and
    // go with it when the run ends or the run object goes.
    QObject* m_requests = nullptr;
    // A bull's answer waiting to be read while the next request goes out.
    struct PendingRead
    {
        int step = 0;
        PostReply post;
    };
    std::optional<PendingRead> m_pending;
};
