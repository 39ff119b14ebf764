#pragma once

#include "HerdBookServer.h"
#include "SqliteDatabase.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace herdbook::testing {

// The request envelope exactly as the client builds it.
std::string requestEnvelope();

// What the client makes of an answer: the text between the first "Result>"
// and the first "</", or the whole answer when either is missing.
std::string cutResult(const std::string& answer);

// Records split at "<br>" and their fields at ";"; text after the last
// separator is not a record. An empty record is kept (as one empty field),
// so an answer with a stray "<br><br>" does not pass for a sound one.
std::vector<std::vector<std::string>> splitRecords(const std::string& result);

// Percent-encodes everything but RFC 3986's unreserved characters, as the
// client does.
std::string percentEncode(std::string_view value);

// A query target as the client builds it, values encoded.
std::string queryTarget(std::string_view script, std::string_view p, std::string_view u,
                        std::string_view s);

struct HttpReply
{
    bool answered = false; // false: no HTTP answer at all
    int status = 0;
    std::string body;
    std::string contentType;
    std::multimap<std::string, std::string> headers; // names in lower case

    // The first value of a header (name in any case); empty when missing.
    std::string header(std::string name) const;
};

// One POST (or another method) over a fresh connection; the target is sent
// exactly as given.
HttpReply send(int port, const std::string& method, const std::string& target,
               const std::string& body, const std::string& contentType = "text/xml; charset=utf-8");

// A plain TCP connection to a loopback port, for requests no HTTP client
// sends and for many clients at once: it may leave from any address of the
// loopback network (127.x.y.z), so that a test can be many addresses.
class RawConnection final
{
public:
    explicit RawConnection(int port, const std::string& from = "127.0.0.1");
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return m_connected; }
    int fd() const { return m_fd; }
    bool send(const std::string& bytes);
    // One HTTP answer (status line, headers, a body of Content-Length
    // bytes), waiting at most the given time; answered is false when the
    // connection ended or the time ran out first.
    HttpReply readAnswer(int timeoutMs = 60000);
    // Everything up to the blank line that ends an answer's headers.
    std::string readHeaders(int timeoutMs = 60000);
    // True once the server has closed the connection (or reset it), within
    // the time given; bytes that arrive meanwhile are dropped.
    bool waitClosed(int timeoutMs);

private:
    bool fill(int timeoutMs);

    int m_fd = -1;
    bool m_connected = false;
    std::string m_pending;
    bool m_ended = false;
};

// A full request as the client sends it, for raw connections.
std::string rawPost(const std::string& target, const std::string& body = requestEnvelope(),
                    const std::string& extraHeaders = "");

// The process's resident memory, in bytes.
std::size_t residentBytes();

// The herd-book server on a free loopback port, serving from its own thread.
class RunningServer final
{
public:
    explicit RunningServer(const std::string& databasePath);
    // Any port given in the options is replaced by a free one.
    explicit RunningServer(ServerOptions options);
    ~RunningServer();
    RunningServer(const RunningServer&) = delete;
    RunningServer& operator=(const RunningServer&) = delete;

    int port() const { return m_port; }
    HerdBookServer& server() { return *m_server; }

    HttpReply post(const std::string& target, const std::string& body = requestEnvelope()) const;

    // Options for a server that every test of a suite shares: neither the
    // slowing of failed logins nor the cap per address gets in the way of
    // tests that are not about them.
    static ServerOptions lenientOptions(const std::string& databasePath);

private:
    std::unique_ptr<HerdBookServer> m_server;
    std::thread m_thread;
    int m_port = 0;
};

// Posts every target from its own client thread, the threads held at a gate
// and released together so the requests are in flight at once; the replies
// in the order of the targets.
std::vector<HttpReply> postAllAtOnce(const RunningServer& server,
                                     const std::vector<std::string>& targets);

// The pedigree found the slow way, one parent at a time: position to animal
// id, positions 1 to 1023, known animals only.
std::map<int, std::int64_t> walkPedigree(SqliteDatabase& db, std::int64_t subjectId);

} // namespace herdbook::testing
