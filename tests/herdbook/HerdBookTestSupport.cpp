/*
 * Test helpers for an HTTP server that answers SOAP posts and query-string requests, plus a SQLite
 * pedigree lookup. Request text comes from requestEnvelope, queryTarget and rawPost, and answers
 * come back as HttpReply, either through cpp-httplib in send or through RawConnection, which
 * writes bytes by hand over one socket. cutResult and splitRecords then turn a result string into
 * records and fields. RunningServer owns a HerdBookServer on a free port and runs it on its own
 * thread, and postAllAtOnce fires many posts against it together. residentBytes and walkPedigree
 * read process memory and ancestry for checks.
 */
#include "HerdBookTestSupport.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fstream>
#include <limits>
#include <mutex>

namespace herdbook::testing {

namespace {

// A server that refuses a request may close before the client has sent all
// of it; the client then gets an error on the socket, as every HTTP client
// (Qt's too) arranges, not a SIGPIPE that ends the test.
const bool g_sigpipeIgnored = [] {
    // Runs during static initialisation of this translation unit, so the setting covers the whole
    // process before any test body starts.
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}();

} // namespace

// Builds a getcustomersv2 request with empty name and place filters, FilterDateOfBirth 0001-01-01
// and MaxRows 10.
std::string requestEnvelope()
{
    const char* pieces[] = {
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>",
        "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">",
        "<soap:Body>",
        "<getcustomersv2 xmlns=\"urn:wsquorlin:wsquorlin\">",
        "<AccessID xmlns=\"\">QMxvRt$72</AccessID>",
        "<FilterCustomerCode xmlns=\"\"></FilterCustomerCode>",
        "<FilterGroupCode xmlns=\"\" />",
        "<FilterCustCodeExt xmlns=\"\" />",
        "<FilterCustCodeExtType xmlns=\"\" />",
        "<FilterFirstName xmlns=\"\" />",
        "<FilterLastName xmlns=\"\" />",
        "<FilterZipCode xmlns=\"\" />",
        "<FilterCity xmlns=\"\" />",
        "<FilterDateOfBirth xmlns=\"\">0001-01-01</FilterDateOfBirth>",
        "<MaxRows xmlns=\"\">10</MaxRows>",
        "</getcustomersv2>",
        "</soap:Body>",
        "</soap:Envelope>",
    };
    std::string envelope;
    for (const char* piece : pieces) {
        // CRLF goes only between pieces, so the envelope has no leading or trailing line break.
        if (!envelope.empty())
            envelope += "\r\n";
        envelope += piece;
    }
    return envelope;
}

// Takes the text between the first "Result>" and the first "</" anywhere in the answer. For
// "<xResult>abc</xResult>", open is 2, start is 9 and close is 12, giving "abc". If either marker
// is missing the whole answer comes back unchanged.
std::string cutResult(const std::string& answer)
{
    const auto open = answer.find("Result>");
    const auto close = answer.find("</");
    if (open == std::string::npos || close == std::string::npos)
        return answer;
    const auto start = open + 7;
    // A "</" that appears before the end of the first "Result>" gives a marker string instead of a
    // negative-length substring.
    if (close < start)
        return "<cut fails>";
    return answer.substr(start, close - start);
}

// Each record ends with "<br>", and text after the last "<br>" is dropped. Fields split on ';', so
// "a;b<br>c<br>" gives [[a,b],[c]], and "<br><br>" gives two records, each holding one empty
// field.
std::vector<std::vector<std::string>> splitRecords(const std::string& result)
{
    std::vector<std::vector<std::string>> records;
    std::size_t from = 0;
    for (;;) {
        const auto end = result.find("<br>", from);
        if (end == std::string::npos)
            break;
        const std::string record = result.substr(from, end - from);
        from = end + 4;
        std::vector<std::string> fields;
        std::size_t f = 0;
        for (;;) {
            const auto semicolon = record.find(';', f);
            // When no ';' is left, semicolon - f is huge, so substr takes the rest of the record
            // as the last field.
            fields.push_back(record.substr(f, semicolon - f));
            if (semicolon == std::string::npos)
                break;
            f = semicolon + 1;
        }
        records.push_back(std::move(fields));
    }
    return records;
}

// Keeps only the unreserved characters letters, digits, '-', '.', '_' and '~'. Every other byte,
// including each byte of a multi-byte UTF-8 character, becomes %XX in upper-case hex. A space
// (0x20) becomes "%20": 0x20 >> 4 is 2 and 0x20 & 15 is 0.
std::string percentEncode(std::string_view value)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : value) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Each value is percent-encoded, so '&' or '=' inside a value cannot create extra query keys.
std::string queryTarget(std::string_view script, std::string_view p, std::string_view u,
                        std::string_view s)
{
    return std::string(script) + "?p=" + percentEncode(p) + "&u=" + percentEncode(u) +
           "&s=" + percentEncode(s);
}

// Only POST, GET and PUT are sent. Any other method leaves result in its error state, so the reply
// comes back with answered unset.
HttpReply send(int port, const std::string& method, const std::string& target,
               const std::string& body, const std::string& contentType)
{
    httplib::Client client("127.0.0.1", port);
    // The target is already percent-encoded by queryTarget, so encoding it again here would turn
    // "%20" into "%2520".
    client.set_url_encode(false);
    client.set_tcp_nodelay(true);
    client.set_connection_timeout(10, 0);
    client.set_read_timeout(60, 0);
    httplib::Result result(nullptr, httplib::Error::Unknown);
    if (method == "POST")
        result = client.Post(target.c_str(), body, contentType.c_str());
    else if (method == "GET")
        result = client.Get(target.c_str());
    else if (method == "PUT")
        result = client.Put(target.c_str(), body, contentType.c_str());
    HttpReply reply;
    if (result) {
        reply.answered = true;
        reply.status = result->status;
        reply.body = result->body;
        reply.contentType = result->get_header_value("Content-Type");
        // Header names are stored in lower case so that header() can look them up without regard
        // to case.
        for (const auto& [name, value] : result->headers) {
            std::string lower = name;
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            reply.headers.emplace(lower, value);
        }
    }
    return reply;
}

// Takes the name by value so it can be lower-cased in place. A missing header yields an empty
// string.
std::string HttpReply::header(std::string name) const
{
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

// Binds the socket to the given local IPv4 address with port 0 before connecting to loopback, so
// the server sees that address as the client. m_connected is set only when connect succeeds, and
// on any earlier failure the descriptor is still closed by the destructor.
RawConnection::RawConnection(int port, const std::string& from)
    : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    if (m_fd < 0)
        return;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    if (::inet_pton(AF_INET, from.c_str(), &local.sin_addr) != 1 ||
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

RawConnection::~RawConnection()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool RawConnection::send(const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // Loops because send may write only part of the buffer. MSG_NOSIGNAL keeps a closed peer
        // from raising SIGPIPE on this call.
        const ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Does one poll and at most one recv of up to 16384 bytes, appended to m_pending. A timeout
// returns false but leaves the connection usable. End of stream or a recv error sets m_ended, so
// every later call fails at once.
bool RawConnection::fill(int timeoutMs)
{
    if (m_ended)
        return false;
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0)
        return false;
    char buffer[16384];
    const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
        m_ended = true;
        return false;
    }
    m_pending.append(buffer, static_cast<std::size_t>(n));
    return true;
}

std::string RawConnection::readHeaders(int timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Keeps reading until a blank line ends the head or the deadline passes.
    while (m_pending.find("\r\n\r\n") == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !fill(static_cast<int>(left.count())))
            break;
    }
    const auto end = m_pending.find("\r\n\r\n");
    // Without a terminator the whole pending buffer is returned. readAnswer detects that by the
    // missing CRLFCRLF.
    std::string head = m_pending.substr(0, end == std::string::npos ? m_pending.size() : end + 4);
    m_pending.erase(0, head.size());
    return head;
}

HttpReply RawConnection::readAnswer(int timeoutMs)
{
    const auto start = std::chrono::steady_clock::now();
    HttpReply reply;
    const std::string head = readHeaders(timeoutMs);
    // Twelve bytes is the length of "HTTP/1.1 200", the shortest status line worth parsing.
    if (head.size() < 12 || head.compare(head.size() - 4, 4, "\r\n\r\n") != 0 ||
        head.rfind("HTTP/1.", 0) != 0)
        return reply;
    // Offset 9 skips "HTTP/1.x ", so "HTTP/1.1 404 Not Found" yields 404.
    reply.status = std::atoi(head.c_str() + 9);
    std::size_t line = head.find("\r\n") + 2;
    // Stops at the final empty line: size - 2 is where its CRLF begins.
    while (line < head.size() - 2) {
        const std::size_t end = head.find("\r\n", line);
        const std::string field = head.substr(line, end - line);
        const std::size_t colon = field.find(':');
        if (colon != std::string::npos) {
            std::string name = field.substr(0, colon);
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            std::size_t from = colon + 1;
            while (from < field.size() && field[from] == ' ')
                ++from;
            reply.headers.emplace(name, field.substr(from));
        }
        line = end + 2;
    }
    reply.contentType = reply.header("Content-Type");
    // A missing Content-Length parses as 0, so the reply counts as answered with an empty body.
    const std::size_t length = std::strtoull(reply.header("Content-Length").c_str(), nullptr, 10);
    while (m_pending.size() < length) {
        // The body shares one budget with the headers, measured from the call's start.
        const auto left = std::chrono::milliseconds(timeoutMs) -
                          std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - start);
        if (left.count() <= 0 || !fill(static_cast<int>(left.count())))
            return reply;
    }
    reply.body = m_pending.substr(0, length);
    // Bytes after this body stay in m_pending for the next readAnswer, so pipelined answers can be
    // read in turn.
    m_pending.erase(0, length);
    reply.answered = true;
    return reply;
}

// Reads and discards data until the peer closes. A fill timeout simply loops until the deadline,
// and the result is true only once end of stream was seen.
bool RawConnection::waitClosed(int timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!m_ended) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        fill(static_cast<int>(left.count()));
        m_pending.clear();
    }
    return true;
}

// extraHeaders is inserted verbatim before Content-Length, so each header in it must end with
// CRLF. Content-Length counts body bytes.
std::string rawPost(const std::string& target, const std::string& body,
                    const std::string& extraHeaders)
{
    return "POST " + target +
           " HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nContent-Type: text/xml; charset=utf-8\r\n"
           "SOAPAction: getcustomersv2\r\n" +
           extraHeaders + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// VmRSS is reported in kB, so "VmRSS:   1234 kB" gives 1263616 bytes. The result is 0 if the file
// or the line is absent.
std::size_t residentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtoull(line.c_str() + 6, nullptr, 10) * 1024;
    }
    return 0;
}

// Sets the per-address connection limit to 0 and the login throttle's free failures to infinity.
// Tests that need other limits pass their own ServerOptions to the other constructor.
ServerOptions RunningServer::lenientOptions(const std::string& databasePath)
{
    ServerOptions options;
    options.databasePath = databasePath;
    options.maxConnectionsPerAddress = 0;
    options.loginThrottle.freeFailures = std::numeric_limits<double>::infinity();
    return options;
}

RunningServer::RunningServer(const std::string& databasePath)
    : RunningServer(lenientOptions(databasePath))
{
}

RunningServer::RunningServer(ServerOptions options)
{
    // Port 0 lets the system choose a free port. bind returns it before the thread starts, so
    // m_port is known when the constructor returns.
    options.port = 0;
    m_server = std::make_unique<HerdBookServer>(options);
    m_port = m_server->bind();
    m_thread = std::thread([this] { m_server->run(); });
}

RunningServer::~RunningServer()
{
    // stop comes before join, since the thread only finishes once run returns.
    m_server->stop();
    m_thread.join();
}

HttpReply RunningServer::post(const std::string& target, const std::string& body) const
{
    return send(m_port, "POST", target, body);
}

// Every client thread waits on the condition variable until all threads exist, so the posts are
// released together rather than one by one as threads start. Each thread writes only its own
// element of replies. Joining before return keeps the captured locals alive.
std::vector<HttpReply> postAllAtOnce(const RunningServer& server,
                                     const std::vector<std::string>& targets)
{
    std::mutex mutex;
    std::condition_variable go;
    bool started = false;
    std::vector<HttpReply> replies(targets.size());
    std::vector<std::thread> clients;
    clients.reserve(targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i) {
        clients.emplace_back([&, i] {
            {
                std::unique_lock<std::mutex> lock(mutex);
                go.wait(lock, [&] { return started; });
            }
            replies[i] = server.post(targets[i]);
        });
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        started = true;
    }
    go.notify_all();
    for (std::thread& client : clients)
        client.join();
    return replies;
}

// Numbers ancestors heap-style: the subject is 1, and the parents of position n are 2n (mother)
// and 2n+1 (father). Only positions below 512 are expanded, so the map reaches at most 1023, nine
// generations above the subject. Positions with an unknown parent are absent. An id missing from
// animals leaves just {1: subjectId}.
std::map<int, std::int64_t> walkPedigree(SqliteDatabase& db, std::int64_t subjectId)
{
    auto parents = db.prepare("SELECT mother_id, father_id FROM animals WHERE id = ?1");
    std::map<int, std::int64_t> positions{{1, subjectId}};
    for (int position = 1; position < 512; ++position) {
        const auto it = positions.find(position);
        if (it == positions.end())
            continue;
        parents.bind(1, it->second);
        if (parents.step()) {
            if (!parents.isNull(0))
                positions[2 * position] = parents.integer(0);
            if (!parents.isNull(1))
                positions[2 * position + 1] = parents.integer(1);
        }
        // Reset lets the same prepared statement be bound and stepped again for the next position.
        parents.reset();
    }
    return positions;
}

} // namespace herdbook::testing
