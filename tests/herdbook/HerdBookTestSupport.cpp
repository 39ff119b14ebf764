#include "HerdBookTestSupport.h"

#include <httplib.h>

#include <condition_variable>
#include <mutex>

namespace herdbook::testing {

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
        if (!envelope.empty())
            envelope += "\r\n";
        envelope += piece;
    }
    return envelope;
}

std::string cutResult(const std::string& answer)
{
    const auto open = answer.find("Result>");
    const auto close = answer.find("</");
    if (open == std::string::npos || close == std::string::npos)
        return answer;
    const auto start = open + 7;
    if (close < start)
        return "<cut fails>";
    return answer.substr(start, close - start);
}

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
        if (record.empty())
            continue;
        std::vector<std::string> fields;
        std::size_t f = 0;
        for (;;) {
            const auto semicolon = record.find(';', f);
            fields.push_back(record.substr(f, semicolon - f));
            if (semicolon == std::string::npos)
                break;
            f = semicolon + 1;
        }
        records.push_back(std::move(fields));
    }
    return records;
}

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

std::string queryTarget(std::string_view script, std::string_view p, std::string_view u,
                        std::string_view s)
{
    return std::string(script) + "?p=" + percentEncode(p) + "&u=" + percentEncode(u) +
           "&s=" + percentEncode(s);
}

HttpReply send(int port, const std::string& method, const std::string& target,
               const std::string& body, const std::string& contentType)
{
    httplib::Client client("127.0.0.1", port);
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
    }
    return reply;
}

RunningServer::RunningServer(const std::string& databasePath)
    : RunningServer([&] {
          ServerOptions options;
          options.databasePath = databasePath;
          return options;
      }())
{
}

RunningServer::RunningServer(ServerOptions options)
{
    options.port = 0;
    m_server = std::make_unique<HerdBookServer>(options);
    m_port = m_server->bind();
    m_thread = std::thread([this] { m_server->run(); });
}

RunningServer::~RunningServer()
{
    m_server->stop();
    m_thread.join();
}

HttpReply RunningServer::post(const std::string& target, const std::string& body) const
{
    return send(m_port, "POST", target, body);
}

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
        parents.reset();
    }
    return positions;
}

} // namespace herdbook::testing
