// The herd-book server over real HTTP on loopback, against a small generated
// herd book and against one filled with hostile text.

#include "HerdBookTestSupport.h"

#include "BookError.h"
#include "CredentialChecker.h"
#include "HerdBookGenerator.h"
#include "HerdBookStore.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <set>

using namespace herdbook;
using namespace herdbook::testing;

namespace {

// Starts the herd-book server once on a generated book of 3,000 animals and drives it over
// loopback HTTP through the support helpers. Each answer's records are compared with what direct
// SQL on the same file returns. m_db reads the very file the server serves, so members a slot
// writes through HerdBookStore are seen by the running server at once and stay there for later
// slots. Other slots build their own books or servers in temporary folders: hostile text, unfit
// files, a read-only folder and short deadlines. kSubject is the pedigree script, kOwned the login
// script, and kErrute the whole answer to refused credentials.
const std::string kSubject = "/_lg1024.php";
const std::string kOwned = "/_lg1024p.php";
const std::string kErrute = "ERRUTE<br>EOF<br>";

// One animal's columns, in the order of the select list in animal(): 0 country, 1 number, 2 name,
// 3 sex, 4 birth date, 5 breed, 6 herd-book entry, then the indices and scores up to 23. columns
// stays empty when no row has the id.
struct AnimalRow
{
    std::int64_t id = 0;
    std::vector<std::string> columns; // as the test's own query lists them
};

// The answer's record text as the result element holds it.
std::string resultElementText(const std::string& answer)
{
    // Independent of cutResult: it takes the text between the first start tag and the first end
    // tag, so the client-style cut can be checked against it. When a tag is missing, it returns a
    // marker that no record text equals.
    const std::string open = "<getcustomersv2Result>";
    const auto start = answer.find(open);
    const auto end = answer.find("</getcustomersv2Result>");
    if (start == std::string::npos || end == std::string::npos)
        return "<no result element>";
    return answer.substr(start + open.size(), end - start - open.size());
}

// Removes every '-', so YYYY-MM-DD becomes YYYYMMDD, the form PAR records give birth dates in.
std::string compactDate(std::string date)
{
    date.erase(std::remove(date.begin(), date.end(), '-'), date.end());
    return date;
}

} // namespace

class HerdBookServerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void loginListsTheOwnedAnimals();
    void rejectsCredentials_data();
    void rejectsCredentials();
    void decodesReservedCharactersInCredentials();
    void unknownAnimalGivesEndOnly_data();
    void unknownAnimalGivesEndOnly();
    void fullPedigreeMatchesTheDatabase();
    void anyMemberMayConsultAnyAnimal();
    void refusesRequestsWithoutAccessCode_data();
    void refusesRequestsWithoutAccessCode();
    void refusesOversizedRequests_data();
    void refusesOversizedRequests();
    void survivesMalformedRequests_data();
    void survivesMalformedRequests();
    void closesIdleAndStalledConnections_data();
    void closesIdleAndStalledConnections();
    void rememberedLoginStaysSound();
    void sanitisesHostileDatabaseText();
    void refusesUnfitBooks_data();
    void refusesUnfitBooks();
    void servesABookItMayOnlyRead();
    void servesFiftyClientsAtOnce();

private:
    AnimalRow animal(std::int64_t id);
    std::vector<std::vector<std::string>> recordsOf(const HttpReply& reply);

    QTemporaryDir m_dir;
    std::string m_path;
    // members[0] must be the member that logs in with the code demo; loginListsTheOwnedAnimals
    // compares its member text.
    GenerationSummary m_summary;
    std::unique_ptr<SqliteDatabase> m_db;
    std::unique_ptr<RunningServer> m_server;
};

// The book must exist before m_db and the server open it. A fixed seed rebuilds the same book on
// every run.
void HerdBookServerTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath("herd.sqlite").toStdString();
    GeneratorOptions options;
    options.databasePath = m_path;
    options.animals = 3000;
    options.seed = 7;
    m_summary = HerdBookGenerator(options).generate();
    m_db = std::make_unique<SqliteDatabase>(m_path, SqliteDatabase::Mode::ReadWrite);
    m_server = std::make_unique<RunningServer>(m_path);
}

// Reads all 24 columns as text by position. Every column index used in these tests refers to this
// select list, so reordering it breaks each expected record.
AnimalRow HerdBookServerTest::animal(std::int64_t id)
{
    auto s = m_db->prepare(
        "SELECT country, number, name, sex, birth_date, breed, herdbook_entry, ircm, irc,"
        " muscle_index, udder_index, cheese_yield, milk_kg, fat_kg, fat_percent, protein_kg,"
        " protein_percent, accuracy, judgement, judgement_expert, score_size, score_muscle,"
        " score_form, score_udder FROM animals WHERE id = ?1");
    s.bind(1, id);
    AnimalRow row;
    row.id = id;
    if (s.step())
        for (int c = 0; c < 24; ++c)
            row.columns.push_back(s.text(c));
    return row;
}

std::vector<std::vector<std::string>> HerdBookServerTest::recordsOf(const HttpReply& reply)
{
    // Cuts the result element out as the client would, then splits it into records and their
    // fields.
    return splitRecords(cutResult(reply.body));
}

void HerdBookServerTest::loginListsTheOwnedAnimals()
{
    const auto reply = m_server->post(queryTarget(kOwned, "97047201", "demo", "brenvale1"));
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.contentType, std::string("text/xml; charset=utf-8"));
    const std::string result = cutResult(reply.body);
    // The client's cut must give the whole of the result element.
    QCOMPARE(result, resultElementText(reply.body));

    const auto records = splitRecords(result);
    // A login answer is UTE with the member text, DTX with the data date, one SOG per owned
    // animal, then EOF. That is why the count of owned animals is the record count minus three.
    QVERIFY(records.size() >= 4);
    QCOMPARE(records[0], (std::vector<std::string>{"UTE", m_summary.members[0].memberText}));
    QCOMPARE(records[1], (std::vector<std::string>{"DTX", "2024-03-31"}));
    QCOMPARE(records.back(), std::vector<std::string>{"EOF"});

    std::map<std::string, std::int64_t> owned;
    auto s = m_db->prepare("SELECT a.country || a.number, a.id FROM ownership o"
                           " JOIN animals a ON a.id = o.animal WHERE o.member = 'demo'");
    while (s.step())
        owned[s.text(0)] = s.integer(1);
    QCOMPARE(records.size() - 3, owned.size());

    // Maps the stored breed codes to the letters a SOG record carries; at() throws on any other
    // code, which fails the slot.
    const std::map<std::string, std::string> letters = {{"03", "PR"}, {"18", "PN"}, {"61", "CA"}};
    for (std::size_t i = 2; i + 1 < records.size(); ++i) {
        const auto& r = records[i];
        QCOMPARE(r.size(), std::size_t(15));
        QCOMPARE(r[0], std::string("SOG"));
        const auto it = owned.find(r[1]);
        QVERIFY2(it != owned.end(), r[1].c_str());
        const auto row = animal(it->second);
        const auto& c = row.columns;
        // SOG field order: identifier as country plus number, sex, breed letters, birth date,
        // columns 7 to 10, then scores 18 to 23.
        const std::vector<std::string> expected = {"SOG", c[0] + c[1], c[3],  letters.at(c[5]),
                                                   c[4],  c[7],        c[8],  c[9],
                                                   c[10], c[18],       c[19], c[20],
                                                   c[21], c[22],       c[23]};
        QCOMPARE(r, expected);
        // Erasing the match makes a second SOG for the same animal fail the find above.
        owned.erase(it); // each animal once
    }
}

void HerdBookServerTest::rejectsCredentials_data()
{
    QTest::addColumn<std::string>("script");
    QTest::addColumn<std::string>("user");
    QTest::addColumn<std::string>("password");
    // Full password checks the refusal costs. A known and an unknown user
    // code cost the same one, so the time of the answer cannot tell which
    // user codes exist; only texts no member could have are refused unhashed.
    QTest::addColumn<int>("fullChecks");

    // Both scripts check credentials, so each refusal row runs against each of them.
    for (const auto& script : {kOwned, kSubject}) {
        const std::string tag = script == kOwned ? "login: " : "subject: ";
        const auto row = [&](const char* name, const std::string& u, const std::string& s,
                             int checks) {
            QTest::newRow((tag + name).c_str()) << script << u << s << checks;
        };
        row("wrong password", "demo", "brenvale2", 1);
        row("unknown user", "nessuno", "brenvale1", 1);
        row("empty user", "", "brenvale1", 0);
        // An empty password still costs one check; among these rows only the empty user code and
        // the 1,000-character texts are refused with none.
        row("empty password", "demo", "", 1);
        row("user in capitals", "DEMO", "brenvale1", 1);
        row("password with a trailing blank", "demo", "brenvale1 ", 1);
        row("SQL in the user code", "demo' OR '1'='1", "brenvale1", 1);
        row("SQL in the password", "demo", "' OR ''='", 1);
        row("huge password", "demo", std::string(1000, 'x'), 0);
        row("huge user code", std::string(1000, 'd'), "brenvale1", 0);
    }
}

void HerdBookServerTest::rejectsCredentials()
{
    QFETCH(std::string, script);
    QFETCH(std::string, user);
    QFETCH(std::string, password);
    QFETCH(int, fullChecks);
    // For the pedigree script an identifier no animal has is sent. With good credentials that
    // gives EOF alone, so ERRUTE can only come from the credential check.
    const std::string p = script == kOwned ? "97047201" : "IT999999999999";
    // The count is read before and after, so only this request's checks are measured; no other
    // request runs in between.
    const std::size_t before = m_server->server().fullPasswordChecks();
    const auto reply = m_server->post(queryTarget(script, p, user, password));
    QCOMPARE(reply.status, 200);
    QCOMPARE(cutResult(reply.body), kErrute);
    QCOMPARE(m_server->server().fullPasswordChecks() - before, std::size_t(fullChecks));
}

void HerdBookServerTest::decodesReservedCharactersInCredentials()
{
    // The client percent-encodes; the member's own characters must arrive.
    const std::string password = "a&b+c %d=";
    {
        // The store is closed at the end of the block, before the server is asked.
        HerdBookStore store(m_path, HerdBookStore::Access::ReadWrite);
        store.putMember("amp&co", CredentialChecker::hashPassword(password), "Socio e C.");
    }
    auto reply = m_server->post(queryTarget(kOwned, "97047201", "amp&co", password));
    QCOMPARE(recordsOf(reply).front(), (std::vector<std::string>{"UTE", "Socio e C."}));

    // A raw "+" is a blank by the rules of query strings.
    reply = m_server->post(kOwned + "?p=97047201&u=amp%26co&s=a%26b+c%20%25d%3D");
    QCOMPARE(cutResult(reply.body), kErrute);
}

void HerdBookServerTest::unknownAnimalGivesEndOnly_data()
{
    QTest::addColumn<std::string>("p");
    QTest::newRow("well formed, unknown") << std::string("IT999999999999");
    QTest::newRow("empty") << std::string();
    QTest::newRow("country only") << std::string("IT");
    QTest::newRow("one character") << std::string("I");
    QTest::newRow("SQL") << std::string("IT' OR 1=1 --");
    QTest::newRow("wildcard") << std::string("IT%");
    QTest::newRow("very long") << std::string(500, '9');
    // The explicit length of 14 keeps the NUL and the eleven digits after it; without it the
    // string would end after the country letters.
    QTest::newRow("NUL inside") << std::string("IT\0"
                                               "01234567890",
                                               14);
}

void HerdBookServerTest::unknownAnimalGivesEndOnly()
{
    QFETCH(std::string, p);
    // The credentials are right, so an identifier matching no animal must give the end record
    // alone, never ERRUTE.
    const auto reply = m_server->post(queryTarget(kSubject, p, "demo", "brenvale1"));
    QCOMPARE(reply.status, 200);
    QCOMPARE(cutResult(reply.body), std::string("EOF<br>"));
}

void HerdBookServerTest::fullPedigreeMatchesTheDatabase()
{
    // The first of the demo's animals whose nine generations are all known.
    std::int64_t subjectId = 0;
    std::map<int, std::int64_t> expected;
    auto owned = m_db->prepare("SELECT animal FROM ownership WHERE member = 'demo' ORDER BY 1");
    // 1,023 positions are the subject plus nine ancestor generations (1 + 2 + ... + 512). The loop
    // tries the demo's animals in id order until one has them all; if none does, the compare below
    // fails.
    while (expected.size() != 1023 && owned.step()) {
        subjectId = owned.integer(0);
        expected = walkPedigree(*m_db, subjectId);
    }
    QCOMPARE(expected.size(), std::size_t(1023));

    const auto subject = animal(subjectId);
    const auto reply = m_server->post(
        queryTarget(kSubject, subject.columns[0] + subject.columns[1], "demo", "brenvale1"));
    QCOMPARE(reply.status, 200);
    const std::string result = cutResult(reply.body);
    QCOMPARE(result, resultElementText(reply.body));
    const auto records = splitRecords(result);

    std::map<int, std::vector<std::string>> byPosition;
    std::map<std::string, std::string> indices;
    std::size_t index = 0;
    // PAR records come first, each with 10 fields and a position that is not repeated; index
    // records named LG10, IGLO or LNPU follow, then EOF.
    for (; index < records.size() && records[index][0] == "PAR"; ++index) {
        const auto& r = records[index];
        QCOMPARE(r.size(), std::size_t(10));
        QVERIFY2(byPosition.emplace(std::stoi(r[1]), r).second, "position sent twice");
    }
    for (; index < records.size() && records[index][0] != "EOF"; ++index) {
        const auto& r = records[index];
        QCOMPARE(r.size(), std::size_t(3));
        QVERIFY(r[0] == "LG10" || r[0] == "IGLO" || r[0] == "LNPU");
        indices[r[1]] = r[2];
    }
    // EOF must be the last record, with nothing after it.
    QCOMPARE(index, records.size() - 1);
    QCOMPARE(records.back(), std::vector<std::string>{"EOF"});

    QCOMPARE(byPosition.size(), expected.size());
    for (const auto& [position, id] : expected) {
        const auto& c = animal(id).columns;
        // PAR fields: position, country, number, name, birth date without dashes, breed, herd-book
        // entry, column 7, then sex as 2 for F and 1 otherwise.
        const std::vector<std::string> want = {"PAR", std::to_string(position), c[0], c[1],
                                               c[2],  compactDate(c[4]),        c[5], c[6],
                                               c[7],  c[3] == "F" ? "2" : "1"};
        QCOMPARE(byPosition.at(position), want);
    }

    const auto& c = subject.columns;
    // The index records carry only the subject's own values, keyed by name.
    const std::map<std::string, std::string> want = {
        {"LINDFONT", c[11]},  {"LINDINDSOG", c[12]}, {"LINDKGGR", c[13]},   {"LINDINDMAD", c[14]},
        {"LINDKGPR", c[15]},  {"LINDINDPAD", c[16]}, {"LINDACCURA", c[17]}, {"IGLOIRCM", c[7]},
        {"IGLOMUSCOL", c[9]}, {"IGLOMAMMEL", c[10]}, {"LNPUGIUCOM", c[18]}, {"LNPUGIUCOE", c[19]},
        {"LNPUMOLE", c[20]},  {"LNPUMUSCOL", c[21]}, {"LNPUFORMA", c[22]},  {"LNPUMAMMEL", c[23]}};
    QCOMPARE(indices, want);
}

void HerdBookServerTest::anyMemberMayConsultAnyAnimal()
{
    auto s = m_db->prepare("SELECT min(animal) FROM ownership WHERE member = 'demo'");
    QVERIFY(s.step());
    const auto c = animal(s.integer(0)).columns;
    const auto& other = m_summary.members.at(1);
    const auto reply =
        m_server->post(queryTarget(kSubject, c[0] + c[1], other.userCode, other.password));
    const auto records = recordsOf(reply);
    QVERIFY(!records.empty());
    QCOMPARE(records.front().at(1), std::string("1"));
    QCOMPARE(records.front().at(3), c[1]);
}

void HerdBookServerTest::refusesRequestsWithoutAccessCode_data()
{
    QTest::addColumn<std::string>("body");
    const std::string envelope = requestEnvelope();
    // Returns the envelope with the first occurrence of from replaced by to.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string e = envelope;
        e.replace(e.find(from), from.size(), to);
        return e;
    };
    QTest::newRow("empty body") << std::string();
    QTest::newRow("garbage") << std::string("\x01\x02garbage<<>>&&;;");
    QTest::newRow("wrong code") << replaced("QMxvRt$72", "QMxvRt$73");
    QTest::newRow("code in lower case") << replaced("QMxvRt$72", "qmxvrt$72");
    // Blanks around the code are not trimmed, so the code no longer matches.
    QTest::newRow("code with blanks") << replaced("QMxvRt$72", " QMxvRt$72 ");
    QTest::newRow("no AccessID element")
        << replaced("<AccessID xmlns=\"\">QMxvRt$72</AccessID>", "");
    QTest::newRow("empty AccessID element")
        << replaced("<AccessID xmlns=\"\">QMxvRt$72</AccessID>", "<AccessID xmlns=\"\" />");
    QTest::newRow("code in another element") << replaced(
        "<AccessID xmlns=\"\">QMxvRt$72</AccessID>", "<AccessIDs>QMxvRt$72</AccessIDs>");
    QTest::newRow("unclosed element") << std::string("<AccessID>QMxvRt$72");
}

void HerdBookServerTest::refusesRequestsWithoutAccessCode()
{
    QFETCH(std::string, body);
    auto s = m_db->prepare("SELECT country || number FROM animals WHERE id = 1");
    QVERIFY(s.step());
    // Each body goes to both scripts with valid credentials and an existing animal (id 1). A 403
    // without any "<br>" shows that no records escaped.
    for (const auto& target : {queryTarget(kSubject, s.text(0), "demo", "brenvale1"),
                               queryTarget(kOwned, "97047201", "demo", "brenvale1")}) {
        const auto reply = m_server->post(target, body);
        QCOMPARE(reply.status, 403);
        QVERIFY(reply.body.find("<br>") == std::string::npos);
    }
}

void HerdBookServerTest::refusesOversizedRequests_data()
{
    QTest::addColumn<std::string>("target");
    QTest::addColumn<std::string>("body");
    QTest::addColumn<int>("status");

    const std::string login = queryTarget(kOwned, "97047201", "demo", "brenvale1");
    std::string bigBody = requestEnvelope();
    // The comment goes in before soap:Body, so the envelope stays well-formed and only its size of
    // over 100 KiB causes the refusal.
    bigBody.insert(bigBody.find("<soap:Body>"), "<!--" + std::string(100 * 1024, 'x') + "-->");
    QTest::newRow("body of 100 KiB") << login << bigBody << 413;
    // The target (path and query string) may take 2,048 bytes.
    const auto targetOf = [&](std::size_t length) {
        std::string target = queryTarget(kOwned, "97047201", "demo", "");
        target += std::string(length - target.size(), 'x');
        return target;
    };
    QTest::newRow("target of exactly 2,048 bytes") << targetOf(2048) << requestEnvelope() << 200;
    QTest::newRow("target of 2,049 bytes") << targetOf(2049) << requestEnvelope() << 414;
    QTest::newRow("query string of 3,000 characters")
        << queryTarget(kOwned, "97047201", "demo", std::string(3000, 'x')) << requestEnvelope()
        << 414;
    QTest::newRow("query string of 20,000 characters")
        << queryTarget(kOwned, "97047201", "demo", std::string(20000, 'x')) << requestEnvelope()
        << 414;
}

void HerdBookServerTest::refusesOversizedRequests()
{
    QFETCH(std::string, target);
    QFETCH(std::string, body);
    QFETCH(int, status);
    const auto reply = m_server->post(target, body);
    QVERIFY(reply.answered);
    QCOMPARE(reply.status, status);
    if (status == 200)
        QCOMPARE(cutResult(reply.body), kErrute); // read whole: the password is wrong
    else
        QVERIFY(reply.body.find("<br>") == std::string::npos);
    // And it goes on serving.
    const auto next = m_server->post(queryTarget(kOwned, "97047201", "demo", "brenvale1"));
    QCOMPARE(recordsOf(next).front().front(), std::string("UTE"));
}

void HerdBookServerTest::survivesMalformedRequests_data()
{
    QTest::addColumn<std::string>("method");
    QTest::addColumn<std::string>("target");
    QTest::addColumn<int>("status");
    QTest::addColumn<std::string>("result"); // empty: records not looked at

    QTest::newRow("GET") << std::string("GET")
                         << queryTarget(kOwned, "97047201", "demo", "brenvale1") << 405
                         << std::string();
    QTest::newRow("PUT") << std::string("PUT") << queryTarget(kSubject, "IT1", "demo", "brenvale1")
                         << 405 << std::string();
    // The path differs from the login script by a single character and must not match it.
    QTest::newRow("other script") << std::string("POST") << std::string("/_lg1024Xphp?p=1") << 404
                                  << std::string();
    // A broken escape does not fail the request; it decodes to a credential no member has, so
    // ERRUTE follows.
    QTest::newRow("bad percent-encoding in the password")
        << std::string("POST") << kOwned + "?p=97047201&u=demo&s=%zz%4" << 200 << kErrute;
    QTest::newRow("lone percent sign")
        << std::string("POST") << kOwned + "?p=97047201&u=%&s=%" << 200 << kErrute;
    QTest::newRow("broken UTF-8 in the user code")
        << std::string("POST") << kOwned + "?p=97047201&u=%C3%28&s=brenvale1" << 200 << kErrute;
    QTest::newRow("no parameters") << std::string("POST") << kSubject << 200 << kErrute;
    QTest::newRow("parameters without values")
        << std::string("POST") << kSubject + "?p&u&s&&&=" << 200 << kErrute;
    // A broken escape in the identifier gives an unknown animal, so EOF alone, while the
    // credentials still pass.
    QTest::newRow("bad percent-encoding in the identifier")
        << std::string("POST") << kSubject + "?p=IT%G0%&u=demo&s=brenvale1" << 200
        << std::string("EOF<br>");
}

void HerdBookServerTest::survivesMalformedRequests()
{
    QFETCH(std::string, method);
    QFETCH(std::string, target);
    QFETCH(int, status);
    QFETCH(std::string, result);
    // send is called directly so the method can be chosen; post would always use POST.
    const auto reply = send(m_server->port(), method, target, requestEnvelope());
    QCOMPARE(reply.status, status);
    // A method that is not allowed is answered with the one that is.
    QCOMPARE(reply.header("Allow"), std::string(status == 405 ? "POST" : ""));
    if (!result.empty())
        QCOMPARE(cutResult(reply.body), result);
    else
        QVERIFY(reply.body.find("<br>") == std::string::npos);
}

void HerdBookServerTest::closesIdleAndStalledConnections_data()
{
    QTest::addColumn<std::string>("sent");
    QTest::newRow("nothing sent") << std::string();
    QTest::newRow("request line only") << std::string("POST /_lg1024.php HTTP/1.1\r\n");
    QTest::newRow("half a body") << std::string(
        "POST /_lg1024.php HTTP/1.1\r\nHost: x\r\nContent-Length: 500\r\n\r\n<soap");
}

void HerdBookServerTest::closesIdleAndStalledConnections()
{
    QFETCH(std::string, sent);
    // A server of its own with a one-second deadline. Its two threads match the two stalled
    // sockets, so the final login shows that the server still answers after dropping them.
    ServerOptions options = RunningServer::lenientOptions(m_path);
    options.requestDeadline = std::chrono::milliseconds(1000);
    options.threads = 2;
    RunningServer server(options);

    // Silent and stalled clients are dropped once their request is late,
    // and the next client is answered.
    std::vector<int> sockets;
    for (int i = 0; i < 2; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockets.push_back(fd);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(server.port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        if (!sent.empty())
            QCOMPARE(::send(fd, sent.data(), sent.size(), 0), ssize_t(sent.size()));
        // If the server never closes, recv returns -1 after 60 seconds rather than 0, and the
        // compare below fails.
        timeval wait{60, 0}; // a guard against hanging, not a measure
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    for (const int fd : sockets) {
        char buffer[512];
        ssize_t n = 0;
        do {
            n = ::recv(fd, buffer, sizeof buffer, 0);
        } while (n > 0);         // a 4xx answer to the stalled request may come first
        QCOMPARE(n, ssize_t(0)); // closed by the server, not timed out here
        ::close(fd);
    }
    const auto reply = server.post(queryTarget(kOwned, "97047201", "demo", "brenvale1"));
    QCOMPARE(recordsOf(reply).front().front(), std::string("UTE"));
}

void HerdBookServerTest::rememberedLoginStaysSound()
{
    {
        HerdBookStore store(m_path, HerdBookStore::Access::ReadWrite);
        store.putMember("memo", CredentialChecker::hashPassword("primo"), "Socio Memo");
    }
    // Logs in as memo with the given password and returns the result text.
    const auto login = [&](const std::string& password) {
        return cutResult(m_server->post(queryTarget(kOwned, "97047201", "memo", password)).body);
    };
    // rfind with position 0 tests that the text starts with "UTE;".
    QVERIFY(login("primo").rfind("UTE;", 0) == 0);
    // A second login with the same password must cost no full check.
    const std::size_t checks = m_server->server().fullPasswordChecks();
    QVERIFY(login("primo").rfind("UTE;", 0) == 0);
    QCOMPARE(m_server->server().fullPasswordChecks(), checks); // remembered now
    // A prefix or an extension of the remembered password must still be refused.
    QCOMPARE(login("prim"), kErrute);
    QCOMPARE(login("primo2"), kErrute);
    // Another member with the same password is not let in by the memory.
    QCOMPARE(cutResult(m_server->post(queryTarget(kOwned, "97047201", "demo", "primo")).body),
             kErrute);

    {
        HerdBookStore store(m_path, HerdBookStore::Access::ReadWrite);
        // Storing a new hash must drop the remembered login: the old password is refused and the
        // new one is accepted.
        store.putMember("memo", CredentialChecker::hashPassword("secondo"), "Socio Memo");
    }
    QCOMPARE(login("primo"), kErrute);
    QVERIFY(login("secondo").rfind("UTE;", 0) == 0);
}

void HerdBookServerTest::sanitisesHostileDatabaseText()
{
    const std::string path = m_dir.filePath("hostile.sqlite").toStdString();
    // The hostile text holds every character the field rule rewrites, plus invalid bytes. safe is
    // its expected form: \x01 and \x7f give two blanks, \xff gives '?', and \xc3 before '(' gives
    // '?' because '(' cannot continue it.
    const std::string hostile = "a;b<br>c</x>d&amp;e\x01\x7f"
                                "f\xff\xc3(g]]>h";
    const std::string safe = "a,b(br)c(/x)deamp,e  f?"
                             "?(g]])h";
    {
        HerdBookStore store(path, HerdBookStore::Access::Create);
        store.putMember("demo", CredentialChecker::hashPassword("x"), hostile);
        store.setMeta("data_date", hostile);
        // Parents 2 (female) and 3 go in before animal 1, which names them. Only animal 1 has a
        // clean identifier, so it can be requested.
        for (std::int64_t id : {2, 3, 1}) {
            NewAnimal a;
            a.id = id;
            a.country = id == 1 ? "IT" : hostile;
            // The numbers of 2 and 3 end in their id, so the pedigree checks can tell the parents
            // apart.
            a.number = id == 1 ? "000000000001" : hostile + std::to_string(id);
            a.name = hostile;
            a.sex = id == 2 ? 'F' : 'M';
            a.birthDate = hostile;
            a.breed = hostile;
            a.herdbookEntry = hostile;
            if (id == 1) {
                a.motherId = 2;
                a.fatherId = 3;
            }
            store.insertAnimal(a);
        }
        // SQLite keeps text in any column; the answers must not care.
        auto update = store.database().prepare(
            "UPDATE animals SET sex = ?1, ircm = ?1, irc = ?1, muscle_index = ?1,"
            " udder_index = ?1, cheese_yield = ?1, milk_kg = ?1, fat_kg = ?1, fat_percent = ?1,"
            " protein_kg = ?1, protein_percent = ?1, accuracy = ?1, judgement = ?1,"
            " judgement_expert = ?1, score_size = ?1, score_muscle = ?1, score_form = ?1,"
            " score_udder = ?1 WHERE id = 1");
        update.bind(1, hostile);
        update.run();
        // Ownership makes the login list animal 1 as its single SOG.
        store.addOwnership("demo", 1);
    }
    RunningServer server(path);

    using Records = std::vector<std::vector<std::string>>;
    // Fills records through the out parameter. PAR and SOG records must have fieldCount fields,
    // and each field must be safe, contain safe, or hold none of "<>&;".
    const auto check = [&](const HttpReply& reply, std::size_t recordCount, std::size_t fieldCount,
                           Records& records) {
        QCOMPARE(reply.status, 200);
        const std::string result = cutResult(reply.body);
        QCOMPARE(result, resultElementText(reply.body));
        records = splitRecords(result);
        QCOMPARE(records.size(), recordCount);
        for (std::size_t i = 0; i + 1 < records.size(); ++i) {
            if (records[i][0] == "PAR" || records[i][0] == "SOG")
                QCOMPARE(records[i].size(), fieldCount);
            for (const auto& field : records[i])
                QVERIFY2(field == safe || field.find(safe) != std::string::npos ||
                             field.find_first_of("<>&;") == std::string::npos,
                         field.c_str());
        }
        QCOMPARE(records.back(), std::vector<std::string>{"EOF"});

        // Valid UTF-8, and well-formed XML once the record separators go.
        auto decoder = QStringDecoder(QStringDecoder::Utf8);
        const QString text = decoder(QByteArray::fromStdString(reply.body));
        QVERIFY(!decoder.hasError());
        QString xml = text;
        xml.remove(QStringLiteral("<br>"));
        QXmlStreamReader reader(xml);
        while (!reader.atEnd())
            reader.readNext();
        QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    };

    Records login;
    // Four records: UTE, DTX, one SOG with 15 fields, then EOF.
    check(server.post(queryTarget(kOwned, "97047201", "demo", "x")), 4, 15, login);
    // A failed QCOMPARE inside check returns only from the lambda, so the slot has to stop here
    // itself.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(login[0], (std::vector<std::string>{"UTE", safe}));
    QCOMPARE(login[1], (std::vector<std::string>{"DTX", safe}));
    QCOMPARE(login[2][1], "IT000000000001");
    QCOMPARE(login[2][2], safe);

    Records pedigree;
    // Three PAR records (animal 1 and its two parents), 16 index records and EOF.
    check(server.post(queryTarget(kSubject, "IT000000000001", "demo", "x")), 3 + 16 + 1, 10,
          pedigree);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(pedigree[0][4], safe);
    QCOMPARE(pedigree[1][2], safe);
    // The second record is animal 2, whose number ends in "2".
    QCOMPARE(pedigree[1][3], safe + "2");
    QCOMPARE(pedigree[3][2], safe);
}

void HerdBookServerTest::servesFiftyClientsAtOnce()
{
    constexpr int kClients = 50;
    std::vector<std::pair<std::int64_t, std::string>> animals;
    // The 50 highest ids. replies[i] must answer targets[i], so each answer is checked against its
    // own animal.
    auto s = m_db->prepare("SELECT id, country || number FROM animals ORDER BY id DESC LIMIT ?1");
    s.bind(1, std::int64_t(kClients));
    while (s.step())
        animals.emplace_back(s.integer(0), s.text(1));
    QCOMPARE(int(animals.size()), kClients);

    std::vector<std::string> targets;
    for (const auto& animal : animals)
        targets.push_back(queryTarget(kSubject, animal.second, "demo", "brenvale1"));
    const std::vector<HttpReply> replies = postAllAtOnce(*m_server, targets);

    for (int i = 0; i < kClients; ++i) {
        QCOMPARE(replies[i].status, 200);
        const auto records = recordsOf(replies[i]);
        QVERIFY(!records.empty());
        QCOMPARE(records.front().at(1), std::string("1"));
        QCOMPARE(records.front().at(2) + records.front().at(3), animals[i].second);
        const auto parCount = std::count_if(records.begin(), records.end(),
                                            [](const auto& r) { return r[0] == "PAR"; });
        // Each answer's PAR count must equal that animal's known pedigree, so answers to
        // concurrent requests are not mixed.
        QCOMPARE(std::size_t(parCount), walkPedigree(*m_db, animals[i].first).size());
        QCOMPARE(records.back(), std::vector<std::string>{"EOF"});
    }
}

void HerdBookServerTest::refusesUnfitBooks_data()
{
    // How each file is made, in a folder of its own; what the refusal says.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("says");
    QTest::newRow("missing") << "missing"
                             << "does not exist";
    QTest::newRow("empty") << "empty"
                           << "is empty";
    QTest::newRow("a folder") << "folder"
                              << "not a regular file";
    QTest::newRow("a text file") << "text"
                                 << "is not a readable herd book";
    QTest::newRow("another program's database") << "foreign"
                                                << "lacks the herd book's tables";
    QTest::newRow("another program's mark") << "marked"
                                            << "belongs to another program";
    QTest::newRow("a table without a column") << "column"
                                              << "is not a readable herd book";
}

void HerdBookServerTest::refusesUnfitBooks()
{
    QFETCH(QString, kind);
    QFETCH(QString, says);
    QTemporaryDir dir;
    const std::string path = dir.filePath("book.sqlite").toStdString();
    const auto sql = [&](const char* statements) {
        SqliteDatabase db(path, SqliteDatabase::Mode::ReadWriteCreate);
        db.exec(statements);
    };
    if (kind == "empty") {
        QFile file(QString::fromStdString(path));
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (kind == "folder") {
        QVERIFY(QDir().mkdir(QString::fromStdString(path)));
    } else if (kind == "text") {
        QFile file(QString::fromStdString(path));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    } else if (kind == "foreign") {
        sql("CREATE TABLE customers(id INTEGER PRIMARY KEY, name TEXT)");
    } else if (kind == "marked") {
        // The temporary store is destroyed at the end of the statement, leaving a proper book
        // before the SQL changes it.
        HerdBookStore(path, HerdBookStore::Access::Create);
        sql("PRAGMA application_id=1234");
    } else if (kind == "column") {
        HerdBookStore(path, HerdBookStore::Access::Create);
        sql("ALTER TABLE members DROP COLUMN member_text");
    }
    // A listing taken before, so any file the server creates or removes beside the book shows up
    // in the compare.
    const auto before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    // Refused before anything listens, with the file's name, and the file
    // left as it was: the server never makes or changes a book.
    try {
        // The constructor must throw BookError; reaching QFAIL means the unfit book was served.
        HerdBookServer server(RunningServer::lenientOptions(path));
        QFAIL("served");
    } catch (const BookError& e) {
        const std::string message = e.what();
        // The message must name the file's path and the reason for the row.
        QVERIFY2(message.find(path) != std::string::npos, e.what());
        QVERIFY2(message.find(says.toStdString()) != std::string::npos, e.what());
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

void HerdBookServerTest::servesABookItMayOnlyRead()
{
    // A book in a folder that neither may be written: the server reads it
    // through descriptors open for reading only and leaves nothing beside
    // it (no journal, no write-ahead log, no shared-memory file).
    QTemporaryDir dir;
    const QString folder = dir.filePath("ro");
    QVERIFY(QDir().mkdir(folder));
    const QString book = folder + "/book.sqlite";
    QVERIFY(QFile::copy(QString::fromStdString(m_path), book));
    QVERIFY(QFile::setPermissions(book, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                            QFileDevice::ReadOther));
    // No one may write the folder. Restore is declared after dir, so it gives write access back
    // before QTemporaryDir removes the folder, on every return path.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ReadOther | QFileDevice::ExeOther));
    struct Restore
    {
        QString folder;
        ~Restore()
        {
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
        }
    } restore{folder};

    {
        // The inner block stops the server before Restore runs.
        RunningServer server(book.toStdString());
        const auto reply = server.post(queryTarget(kOwned, "97047201", "demo", "brenvale1"));
        QCOMPARE(recordsOf(reply).front().front(), std::string("UTE"));

        int descriptors = 0;
        const QString target = QFileInfo(book).canonicalFilePath();
        // Checks every descriptor of this process that points at the book.
        for (const QString& fd : QDir("/proc/self/fd").entryList(QDir::Files | QDir::System)) {
            if (QFile::symLinkTarget("/proc/self/fd/" + fd) != target)
                continue;
            ++descriptors;
            QFile info("/proc/self/fdinfo/" + fd);
            QVERIFY(info.open(QIODevice::ReadOnly));
            const QByteArray text = info.readAll();
            const int at = text.indexOf("flags:");
            // fdinfo gives flags in octal; the access-mode bits must be O_RDONLY.
            const int flags =
                text.mid(at + 6, text.indexOf('\n', at) - at - 6).trimmed().toInt(nullptr, 8);
            QCOMPARE(flags & O_ACCMODE, O_RDONLY);
        }
        QVERIFY(descriptors > 0);
        // No journal, write-ahead log or shared-memory file may appear beside the book.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"book.sqlite"});
    }
}

QTEST_GUILESS_MAIN(HerdBookServerTest)
#include "tst_HerdBookServer.moc"
