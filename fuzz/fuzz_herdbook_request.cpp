// The herd-book server's handling of one request, without a socket: method,
// path, query string and body, as HTTP delivers them.
//
// Input: the method, the path and the raw query string on the first three
// lines, the body after them. Missing lines are empty. The body's lines are
// also read as header lines ("Name: value") and put to the checks a request
// head must pass before its body is read.
//
// The server runs on a small generated herd book in a temporary folder. Its
// members' password hashes are rewritten at the minimal cost, and unknown
// user codes are checked at that cost too, so a made-up login costs
// microseconds instead of the tens of milliseconds a real check takes.

#include "CredentialChecker.h"
#include "FuzzCheck.h"
#include "HerdBookGenerator.h"
#include "QueryService.h"
#include "QueryString.h"
#include "RequestHandler.h"
#include "RequestHead.h"
#include "SqliteDatabase.h"
#include "StorePool.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>

using namespace herdbook;

namespace {

struct Server
{
    explicit Server(const std::string& path)
        : pool(path), checker(std::chrono::minutes(5), 1, CredentialChecker::Cost::Minimal),
          service(pool, checker), handler(service)
    {
    }
    StorePool pool;
    CredentialChecker checker;
    QueryService service;
    RequestHandler handler;
};

std::string g_folder;
std::unique_ptr<Server> g_server;

void RemoveFolder()
{
    g_server.reset();
    std::error_code ignored;
    std::filesystem::remove_all(g_folder, ignored);
}

std::string_view NextLine(std::string_view& input)
{
    const std::size_t end = input.find('\n');
    const std::string_view line = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    return line;
}

// The text of the result element: between the first "Result>" and the
// first "</", as the client cuts it.
std::string_view ResultOf(std::string_view body)
{
    const std::size_t open = body.find("Result>");
    const std::size_t close = body.find("</");
    FUZZ_CHECK(open != std::string_view::npos && close != std::string_view::npos);
    FUZZ_CHECK(close >= open + 7);
    return body.substr(open + 7, close - open - 7);
}

void CheckRecords(std::string_view result)
{
    // Records end with "<br>", the last one is "EOF", and nothing in a
    // field can end a record or the result element early.
    FUZZ_CHECK(result.size() >= 7 && result.substr(result.size() - 7) == "EOF<br>");
    std::size_t start = 0;
    while (start < result.size()) {
        const std::size_t end = result.find("<br>", start);
        FUZZ_CHECK(end != std::string_view::npos);
        const std::string_view record = result.substr(start, end - start);
        FUZZ_CHECK(record.find_first_of("<>&") == std::string_view::npos);
        const std::string_view tag = record.substr(0, record.find(';'));
        FUZZ_CHECK(tag == "PAR" || tag == "LG10" || tag == "IGLO" || tag == "LNPU" ||
                   tag == "UTE" || tag == "DTX" || tag == "SOG" || tag == "ERRUTE" || tag == "EOF");
        FUZZ_CHECK((tag == "EOF") == (end + 4 == result.size()));
        start = end + 4;
    }
}

std::string Lower(std::string_view text)
{
    std::string out(text);
    for (char& ch : out)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    return out;
}

void CheckHead(std::string_view method, std::string_view target, std::string_view lines)
{
    RequestHead head(method, "HTTP/1.1", target.size());
    std::size_t lengths = 0;
    bool host = false;
    while (!lines.empty()) {
        const std::string_view line = NextLine(lines);
        const std::size_t colon = line.find(':');
        const std::string_view name = line.substr(0, colon);
        const std::string_view value =
            colon == std::string_view::npos ? std::string_view() : line.substr(colon + 1);
        head.addField(name, value);
        lengths += Lower(name) == "content-length";
        host = host || Lower(name) == "host";
    }
    RequestHead::Limits limits;
    const RequestHead::Verdict verdict = head.verdict(limits);
    const int s = verdict.status;
    FUZZ_CHECK(s == 0 || s == 400 || s == 411 || s == 413 || s == 414 || s == 431);
    // Nothing passes that leaves the body's length or the host in doubt.
    FUZZ_CHECK(s != 0 || host);
    FUZZ_CHECK(s != 0 || method != "POST" || lengths >= 1);
    FUZZ_CHECK(s != 0 || target.size() <= limits.maxTargetBytes);
}

void CheckDecoding(std::string_view query)
{
    // Decoding never lengthens a text, and a "%" that does not start two
    // hexadecimal digits stays as sent.
    const std::string decoded = QueryString::decode(query, true);
    FUZZ_CHECK(decoded.size() <= query.size());
    FUZZ_CHECK(QueryString::decode("%u" + std::string(query), false).rfind("%u", 0) == 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char pattern[] = "/tmp/fuzz_herdbook_XXXXXX";
    FUZZ_CHECK(::mkdtemp(pattern) != nullptr);
    g_folder = pattern;
    std::atexit(RemoveFolder);
    const std::string path = g_folder + "/herdbook.sqlite";

    GeneratorOptions options;
    options.databasePath = path;
    options.animals = HerdBookGenerator::kMinAnimals;
    options.seed = 1;
    const GenerationSummary summary = HerdBookGenerator(options).generate();
    {
        SqliteDatabase db(path, SqliteDatabase::Mode::ReadWrite);
        auto update = db.prepare("UPDATE members SET password_hash = ?1 WHERE user_code = ?2");
        for (const MemberCredentials& member : summary.members) {
            update.bind(1, CredentialChecker::hashPassword(member.password,
                                                           CredentialChecker::Cost::Minimal));
            update.bind(2, member.userCode);
            update.run();
            update.reset();
        }
    }
    g_server = std::make_unique<Server>(path);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string_view method = NextLine(input);
    const std::string_view path = NextLine(input);
    const std::string_view query = NextLine(input);
    const std::string_view body = input;

    CheckHead(method, std::string(path) + "?" + std::string(query), body);
    CheckDecoding(query);

    const HandlerReply reply = g_server->handler.handle(method, path, query, body);
    switch (reply.status) {
    case 200:
        FUZZ_CHECK(method == "POST");
        FUZZ_CHECK(reply.contentType == "text/xml; charset=utf-8");
        CheckRecords(ResultOf(reply.body));
        break;
    case 403:
    case 404:
    case 405:
        FUZZ_CHECK(reply.body.find("<br>") == std::string::npos);
        FUZZ_CHECK(reply.status != 405 || reply.allow == "POST");
        break;
    default:
        FUZZ_CHECK(!"an unexpected status");
    }
    return 0;
}
