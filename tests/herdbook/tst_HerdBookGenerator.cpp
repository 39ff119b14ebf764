// The demo herd book: the same seed gives the same book, and the book is
// plausible where the client and the demo depend on it.

#include "HerdBookTestSupport.h"

#include "BookFile.h"
#include "CredentialChecker.h"
#include "HerdBookGenerator.h"
#include "HerdBookStore.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <set>

using namespace herdbook;
using namespace herdbook::testing;

namespace {

// Everything but the password hashes, whose salts are random by design.
std::string dump(SqliteDatabase& db)
{
    // Writes every row of four tables as text, 30 columns a row, each followed by "|", and a line
    // end per row. Member rows take only the user code and text, so two books of one seed dump
    // alike though their hashes differ.
    std::string out;
    for (const char* sql :
         {"SELECT * FROM animals ORDER BY id", "SELECT * FROM ownership ORDER BY 1, 2",
          "SELECT user_code, member_text FROM members ORDER BY 1",
          "SELECT * FROM meta ORDER BY 1"}) {
        auto s = db.prepare(sql);
        while (s.step()) {
            for (int c = 0; c < 30; ++c)
                out += s.text(c) + "|";
            out += "\n";
        }
    }
    return out;
}

// The first column of the first row, or -1 when the query yields no row; the count(*) and max
// queries used here always yield one.
std::int64_t scalar(SqliteDatabase& db, const char* sql)
{
    auto s = db.prepare(sql);
    return s.step() ? s.integer(0) : -1;
}

} // namespace

// initTestCase generates a.sqlite with seed 11 and 3000 animals and keeps it open in m_db; the
// other tests read that book or generate more files in m_dir.
class HerdBookGeneratorTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameSeedSameHerdBook();
    void recordsArePlausible_data();
    void recordsArePlausible();
    void spansTwelveGenerationsWithRepeatedAncestors();
    void membersOwnWhatTheSummarySays();
    void replacesAnOldFileWhole();
    void passwordsAreNotGuessable();

private:
    GenerationSummary generate(const std::string& name, std::uint64_t seed);

    QTemporaryDir m_dir;
    GenerationSummary m_summary;
    std::unique_ptr<SqliteDatabase> m_db;
};

// A 3000-animal book with the given seed, written to name in m_dir; the summary returned carries
// each member's password in clear.
GenerationSummary HerdBookGeneratorTest::generate(const std::string& name, std::uint64_t seed)
{
    GeneratorOptions options;
    options.databasePath = m_dir.filePath(QString::fromStdString(name)).toStdString();
    options.animals = 3000;
    options.seed = seed;
    return HerdBookGenerator(options).generate();
}

void HerdBookGeneratorTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_summary = generate("a.sqlite", 11);
    m_db = std::make_unique<SqliteDatabase>(m_dir.filePath("a.sqlite").toStdString(),
                                            SqliteDatabase::Mode::ReadWrite);
}

// b shares a's seed and c does not. The size check keeps two nearly empty dumps from passing as
// equal.
void HerdBookGeneratorTest::sameSeedSameHerdBook()
{
    generate("b.sqlite", 11);
    generate("c.sqlite", 12);
    SqliteDatabase b(m_dir.filePath("b.sqlite").toStdString(), SqliteDatabase::Mode::ReadWrite);
    SqliteDatabase c(m_dir.filePath("c.sqlite").toStdString(), SqliteDatabase::Mode::ReadWrite);
    const std::string a = dump(*m_db);
    QVERIFY(a.size() > 100000);
    QVERIFY(a == dump(b));
    QVERIFY(a != dump(c));
}

void HerdBookGeneratorTest::recordsArePlausible_data()
{
    // Each query counts the animals that break one rule; it must find none.
    QTest::addColumn<QString>("sql");
    QTest::newRow("identifier: known country, twelve digits")
        << "SELECT count(*) FROM animals WHERE country NOT IN ('IT', 'FR', 'AT', 'CH')"
           " OR length(number) != 12 OR number GLOB '*[^0-9]*'";
    QTest::newRow("breed, sex, herd-book entry")
        << "SELECT count(*) FROM animals WHERE breed NOT IN ('03', '18', '61')"
           " OR sex NOT IN ('M', 'F') OR herdbook_entry NOT IN ('LG', 'RA')";
    // date() gives back the same string only for a canonical YYYY-MM-DD value; IS NOT, unlike !=,
    // also counts a non-null value that date() turns into NULL.
    QTest::newRow("birth date is a real date")
        << "SELECT count(*) FROM animals WHERE date(birth_date) IS NOT birth_date";
    // The inner joins leave out animals whose parents are unknown, so only known pairs are judged.
    QTest::newRow("dam is a cow of the same breed, sire a bull")
        << "SELECT count(*) FROM animals a JOIN animals m ON m.id = a.mother_id"
           " JOIN animals f ON f.id = a.father_id"
           " WHERE m.sex != 'F' OR f.sex != 'M' OR m.breed != a.breed";
    // 730 days is two years of 365 days; the sire's 600 days stands for twenty months.
    QTest::newRow("dam at least two years old at the birth")
        << "SELECT count(*) FROM animals a JOIN animals m ON m.id = a.mother_id"
           " WHERE julianday(a.birth_date) - julianday(m.birth_date) < 730";
    QTest::newRow("sire at least twenty months old at the birth")
        << "SELECT count(*) FROM animals a JOIN animals f ON f.id = a.father_id"
           " WHERE julianday(a.birth_date) - julianday(f.birth_date) < 600";
    QTest::newRow("nobody born after the data date")
        << "SELECT count(*) FROM animals"
           " WHERE birth_date > (SELECT value FROM meta WHERE key = 'data_date')";
    QTest::newRow("indices around 100")
        << "SELECT count(*) FROM animals WHERE ircm NOT BETWEEN 40 AND 160"
           " OR milk_kg NOT BETWEEN 40 AND 160 OR accuracy NOT BETWEEN 1 AND 99";
    QTest::newRow("scores from 1 to 5")
        << "SELECT count(*) FROM animals WHERE judgement NOT BETWEEN 1 AND 5"
           " OR score_udder NOT BETWEEN 1 AND 5";
    // Compares two truth values, so exactly one known parent is counted.
    QTest::newRow("a parent is either both known or both unknown")
        << "SELECT count(*) FROM animals WHERE (mother_id IS NULL) != (father_id IS NULL)";
}

// Every rule's query must count no animal that breaks it.
void HerdBookGeneratorTest::recordsArePlausible()
{
    QFETCH(QString, sql);
    QCOMPARE(scalar(*m_db, sql.toUtf8().constData()), std::int64_t(0));
}

void HerdBookGeneratorTest::spansTwelveGenerationsWithRepeatedAncestors()
{
    QCOMPARE(scalar(*m_db, "SELECT count(*) FROM animals"), std::int64_t(3000));
    QCOMPARE(scalar(*m_db, "SELECT count(DISTINCT breed) FROM animals"), std::int64_t(3));

    // The maternal line of the youngest animal reaches back twelve
    // generations or more.
    std::int64_t id = scalar(*m_db, "SELECT id FROM animals ORDER BY birth_date DESC LIMIT 1");
    int generations = 0;
    auto mother = m_db->prepare("SELECT mother_id FROM animals WHERE id = ?1");
    for (;;) {
        mother.bind(1, id);
        const bool known = mother.step() && !mother.isNull(0);
        const std::int64_t next = known ? mother.integer(0) : 0;
        // The statement is reset before it is bound again with the next id.
        mother.reset();
        if (!known)
            break;
        id = next;
        ++generations;
    }
    QVERIFY2(generations >= 12, qPrintable(QString::number(generations)));

    // Bulls are used many times, so a full pedigree holds the same animals
    // at several positions.
    QVERIFY(scalar(*m_db, "SELECT max(c) FROM (SELECT count(*) c FROM animals"
                          " WHERE father_id IS NOT NULL GROUP BY father_id)") > 20);
    auto owned = m_db->prepare("SELECT animal FROM ownership WHERE member = 'demo' ORDER BY 1");
    std::map<int, std::int64_t> pedigree;
    // Walks demo's animals in id order until one has all 1023 pedigree positions known; the check
    // after it fails when none has.
    while (pedigree.size() != 1023 && owned.step())
        pedigree = walkPedigree(*m_db, owned.integer(0));
    QCOMPARE(pedigree.size(), std::size_t(1023));
    std::set<std::int64_t> distinct;
    for (const auto& entry : pedigree)
        distinct.insert(entry.second);
    // Fewer distinct animals than positions means some ancestor fills more than one position.
    QVERIFY(distinct.size() < 1023);
}

// Each member in the summary must be in the book with the same text and a hash that accepts the
// listed password, and must own as many animals, with as many full pedigrees, as the summary says.
void HerdBookGeneratorTest::membersOwnWhatTheSummarySays()
{
    QVERIFY(m_summary.members.size() >= 2);
    const auto& demo = m_summary.members.front();
    QCOMPARE(demo.userCode, std::string("demo"));
    QCOMPARE(demo.password, std::string("brenvale1"));

    HerdBookStore store(m_dir.filePath("a.sqlite").toStdString(), HerdBookStore::Access::ReadOnly);
    CredentialChecker checker;
    for (const auto& m : m_summary.members) {
        QVERIFY(m.userCode.size() <= 10 && m.password.size() <= 10);
        const auto member = store.findMember(m.userCode);
        QVERIFY(member);
        QCOMPARE(member->memberText, m.memberText);
        QVERIFY(checker.verify(m.userCode, member->passwordHash, m.password));

        int full = 0;
        int owned = 0;
        auto s = m_db->prepare("SELECT animal FROM ownership WHERE member = ?1");
        s.bind(1, m.userCode);
        while (s.step()) {
            ++owned;
            // The comparison adds 1 for each owned animal whose pedigree is full.
            full += walkPedigree(*m_db, s.integer(0)).size() == 1023;
        }
        QCOMPARE(owned, m.ownedAnimals);
        QCOMPARE(full, m.fullPedigrees);
    }
    QVERIFY(demo.ownedAnimals >= 100);
    QVERIFY(demo.fullPedigrees >= 100);
    QCOMPARE(m_summary.dataDate, store.dataDate());
}

void HerdBookGeneratorTest::replacesAnOldFileWhole()
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("old.sqlite").toStdString();
    {
        HerdBookStore store(path, HerdBookStore::Access::Create);
        store.putMember("old", "hash", "Vecchio socio");
    }
    // The identity before generation; a different one afterwards shows that another file now has
    // the name.
    const BookFile::Identity before = BookFile::identity(path);
    GeneratorOptions options;
    options.databasePath = path;
    options.passwordsPath = path + ".passwords";
    // The smallest animal count the generator accepts keeps this test quick.
    options.animals = HerdBookGenerator::kMinAnimals;
    const GenerationSummary summary = HerdBookGenerator(options).generate();

    // Another file took the name in one step: a reader of the old one kept
    // reading it whole.
    QVERIFY(BookFile::identity(path) != before);
    HerdBookStore store(path, HerdBookStore::Access::ReadOnly);
    QVERIFY(!store.findMember("old"));
    QVERIFY(store.findMember("demo"));
    // Nothing left beside it but the two files, both private.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"old.sqlite", "old.sqlite.passwords"}));
    for (const char* name : {"old.sqlite", "old.sqlite.passwords"})
        QCOMPARE(QFile::permissions(dir.filePath(name)),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                     QFileDevice::WriteUser);

    // The passwords file lists every member, each password working.
    QFile list(dir.filePath("old.sqlite.passwords"));
    QVERIFY(list.open(QIODevice::ReadOnly));
    CredentialChecker checker;
    std::size_t listed = 0;
    for (const QByteArray& line : list.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> fields = line.split('\t');
        // Each member line has five tab-separated fields, the user code first and the password
        // second.
        QCOMPARE(fields.size(), 5);
        const auto member = store.findMember(fields[0].toStdString());
        QVERIFY(member);
        QVERIFY(
            checker.verify(fields[0].toStdString(), member->passwordHash, fields[1].toStdString()));
        ++listed;
    }
    // The file lists as many members as the summary, each with a working password.
    QCOMPARE(listed, summary.members.size());
}

void HerdBookGeneratorTest::passwordsAreNotGuessable()
{
    // Beyond the demo member, whose password is published, each member's
    // password is new at every run and takes the ten characters the client
    // allows, so that it cannot be derived from the seed or guessed from a
    // short pattern.
    const GenerationSummary again = generate("again.sqlite", 11);
    QCOMPARE(again.members.size(), m_summary.members.size());
    // Index 0 is the demo member, whose password is fixed, so it is skipped; the same seed gives
    // the same user codes in the same order.
    for (std::size_t i = 1; i < again.members.size(); ++i) {
        QCOMPARE(again.members[i].userCode, m_summary.members[i].userCode);
        QCOMPARE(again.members[i].password.size(), std::size_t(10));
        QVERIFY(again.members[i].password != m_summary.members[i].password);
    }
}

QTEST_GUILESS_MAIN(HerdBookGeneratorTest)
#include "tst_HerdBookGenerator.moc"
