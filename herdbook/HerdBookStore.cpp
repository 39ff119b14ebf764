/*
 * Reads and writes the herd book, a SQLite file. The constructor checks the file before SQLite
 * opens it, chooses the open mode from Access, and then either creates the schema or verifies an
 * existing one by compiling every query the server runs. Each statement is prepared on first use
 * and kept in Statements for reuse. Read queries reset their statement through ResetGuard, so no
 * read transaction outlives the call, and ReadTransaction puts several reads inside one BEGIN and
 * COMMIT. The pedigree query walks parent links upward and numbers each ancestor by its position
 * in the tree.
 */
#include "HerdBookStore.h"

#include "BookError.h"
#include "BookFile.h"

#include <sqlite3.h>

#include <optional>

namespace herdbook {

namespace {

// The animal columns in the order readAnimal() expects them.
constexpr const char* kAnimalColumns =
    "a.country, a.number, a.name, a.sex, a.birth_date, a.breed, a.herdbook_entry, "
    "a.ircm, a.irc, a.muscle_index, a.udder_index, "
    "a.cheese_yield, a.milk_kg, a.fat_kg, a.fat_percent, a.protein_kg, a.protein_percent, "
    "a.accuracy, a.judgement, a.judgement_expert, "
    "a.score_size, a.score_muscle, a.score_form, a.score_udder";

// An ancestor's row in the pedigree needs only the columns up to the IRCM
// index; reading no further saves converting thousands of values per query.
enum class Columns
{
    All,
    UpToIrcm,
};

// Reads consecutive columns starting at c, in kAnimalColumns order. ownedAnimals starts at 0,
// while pedigree starts at 1 because column 0 there is the position. UpToIrcm stops after eight
// columns.
AnimalRecord readAnimal(const SqliteStatement& s, int c, Columns columns = Columns::All)
{
    AnimalRecord a;
    a.country = s.text(c++);
    a.number = s.text(c++);
    a.name = s.text(c++);
    a.sex = s.text(c++);
    a.birthDate = s.text(c++);
    a.breed = s.text(c++);
    a.herdbookEntry = s.text(c++);
    a.ircm = s.text(c++);
    if (columns == Columns::UpToIrcm)
        return a;
    a.irc = s.text(c++);
    a.muscleIndex = s.text(c++);
    a.udderIndex = s.text(c++);
    a.cheeseYield = s.text(c++);
    a.milkKg = s.text(c++);
    a.fatKg = s.text(c++);
    a.fatPercent = s.text(c++);
    a.proteinKg = s.text(c++);
    a.proteinPercent = s.text(c++);
    a.accuracy = s.text(c++);
    a.judgement = s.text(c++);
    a.judgementExpert = s.text(c++);
    a.scoreSize = s.text(c++);
    a.scoreMuscle = s.text(c++);
    a.scoreForm = s.text(c++);
    a.scoreUdder = s.text(c++);
    return a;
}

// A statement must give up its read transaction when the caller is done,
// or a long-lived worker connection would pin an old WAL snapshot.
class ResetGuard final
{
public:
    // Resets the statement on every exit from the query method, the exceptional ones included.
    explicit ResetGuard(SqliteStatement& statement) : m_statement(statement) {}
    ~ResetGuard() { m_statement.reset(); }
    ResetGuard(const ResetGuard&) = delete;
    ResetGuard& operator=(const ResetGuard&) = delete;

private:
    SqliteStatement& m_statement;
};

// An empty optional binds SQL NULL, and a value is widened to 64 bits.
void bindOptional(SqliteStatement& s, int index, const std::optional<int>& value)
{
    if (value)
        s.bind(index, static_cast<std::int64_t>(*value));
    else
        s.bindNull(index);
}

void bindOptional(SqliteStatement& s, int index, const std::optional<std::int64_t>& value)
{
    if (value)
        s.bind(index, *value);
    else
        s.bindNull(index);
}

SqliteDatabase::Mode modeFor(HerdBookStore::Access access)
{
    switch (access) {
    case HerdBookStore::Access::ReadOnly:
        return SqliteDatabase::Mode::ReadOnly;
    case HerdBookStore::Access::ReadWrite:
        return SqliteDatabase::Mode::ReadWrite;
    case HerdBookStore::Access::Create:
        break;
    }
    // Create leaves the switch and lands here, so every Access value gives a mode and the function
    // never ends without a return.
    return SqliteDatabase::Mode::ReadWriteCreate;
}

// Runs before SQLite opens the file, so that a missing file is never
// created by opening it, and each refusal names the file and the cause.
const std::string& checkedPath(const std::string& path, HerdBookStore::Access access)
{
    // Create skips the check because the file need not exist yet.
    if (access != HerdBookStore::Access::Create)
        BookFile::checkReadable(path);
    return path;
}

} // namespace

// Each statement stays empty until the method that uses it prepares it, and is kept for the
// store's life.
struct HerdBookStore::Statements
{
    std::optional<SqliteStatement> begin;
    std::optional<SqliteStatement> commit;
    std::optional<SqliteStatement> findMember;
    std::optional<SqliteStatement> dataDate;
    std::optional<SqliteStatement> owned;
    std::optional<SqliteStatement> pedigree;
    std::optional<SqliteStatement> putMember;
    std::optional<SqliteStatement> insertAnimal;
    std::optional<SqliteStatement> addOwnership;
    std::optional<SqliteStatement> setMeta;
};

HerdBookStore::HerdBookStore(const std::string& path, Access access)
    : m_db(checkedPath(path, access), modeFor(access)), m_statements(std::make_unique<Statements>())
{
    if (access == Access::Create) {
        // A rollback journal, not a write-ahead log: a reader then needs
        // nothing but the file itself, so the server can read a book it may
        // not write, in a folder it may not write either.
        m_db.exec("PRAGMA journal_mode=DELETE");
        // The application id marks the file as a herd book; checkSchema rejects any other nonzero
        // id.
        m_db.exec("PRAGMA application_id=" + std::to_string(kApplicationId));
        m_db.exec("PRAGMA user_version=1");
        createSchema();
    } else {
        checkSchema(path);
    }
    if (access == Access::ReadOnly)
        m_db.exec("PRAGMA query_only=1"); // belt and braces: the file is open read-only
    // SQLite applies foreign_keys to each connection separately, so it is set on every open. The
    // ownership cascade depends on it.
    m_db.exec("PRAGMA foreign_keys=ON");
}

void HerdBookStore::checkSchema(const std::string& path)
{
    try {
        auto id = m_db.prepare("PRAGMA application_id");
        // An id of 0 is not refused here, so such a file goes on to the table check.
        const std::int64_t application = id.step() ? id.integer(0) : 0;
        if (application != 0 && application != kApplicationId)
            throw BookError(path +
                            " is not a herd book: it belongs to another program"
                            " (application id " +
                            std::to_string(application) + ")");
        auto tables = m_db.prepare("SELECT count(*) FROM sqlite_schema WHERE type = 'table'"
                                   " AND name IN ('members', 'animals', 'ownership', 'meta')");
        // All four tables must be present, so the count must be exactly 4.
        if (!tables.step() || tables.integer(0) != 4)
            throw BookError(path + " is not a herd book: it lacks the herd book's tables");
        // Every query the server runs is compiled now: a table that lacks a
        // column shows here, not at a member's first request.
        findMember("");
        dataDate();
        ownedAnimals("");
        pedigree("", "");
    } catch (const SqliteError& e) {
        std::string message = path + " is not a readable herd book: " + e.what();
        // Masking with 0xff gives the primary code, so any SQLITE_READONLY variant gets the hint.
        const int code = sqlite3_extended_errcode(m_db.handle());
        if (code == SQLITE_CANTOPEN || (code & 0xff) == SQLITE_READONLY)
            message += " (a book kept in write-ahead-log mode needs its -shm file or a folder"
                       " the server may write; 'herdbook generate' writes books that need"
                       " neither)";
        throw BookError(message);
    }
}

// Every query run while this object lives reads from the same snapshot of the book.
HerdBookStore::ReadTransaction::ReadTransaction(HerdBookStore& store) : m_store(store)
{
    auto& s = m_store.m_statements->begin;
    if (!s)
        s = m_store.m_db.prepare("BEGIN");
    s->run();
}

HerdBookStore::ReadTransaction::~ReadTransaction()
{
    auto& s = m_store.m_statements->commit;
    // Errors are swallowed because a destructor must not throw.
    try {
        if (!s)
            s = m_store.m_db.prepare("COMMIT");
        s->run();
    } catch (const SqliteError&) {
    }
    // A read transaction has nothing to keep: if it could not end cleanly,
    // it is dropped, so the connection's next request starts afresh.
    if (!sqlite3_get_autocommit(m_store.m_db.handle()))
        sqlite3_exec(m_store.m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

HerdBookStore::~HerdBookStore() = default;

// IF NOT EXISTS makes a second call harmless. The unique (country, number) index makes the
// pedigree's starting lookup match at most one animal, and ON DELETE CASCADE drops a deleted
// member's ownership rows.
void HerdBookStore::createSchema()
{
    m_db.exec(R"sql(
CREATE TABLE IF NOT EXISTS members(
    user_code TEXT PRIMARY KEY NOT NULL,
    password_hash TEXT NOT NULL,
    member_text TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS animals(
    id INTEGER PRIMARY KEY,
    country TEXT NOT NULL,
    number TEXT NOT NULL,
    name TEXT,
    sex TEXT,
    birth_date TEXT,
    breed TEXT,
    herdbook_entry TEXT,
    mother_id INTEGER REFERENCES animals(id),
    father_id INTEGER REFERENCES animals(id),
    ircm INTEGER,
    irc INTEGER,
    muscle_index INTEGER,
    udder_index INTEGER,
    cheese_yield INTEGER,
    milk_kg INTEGER,
    fat_kg INTEGER,
    fat_percent INTEGER,
    protein_kg INTEGER,
    protein_percent INTEGER,
    accuracy INTEGER,
    judgement INTEGER,
    judgement_expert INTEGER,
    score_size INTEGER,
    score_muscle INTEGER,
    score_form INTEGER,
    score_udder INTEGER
);
CREATE TABLE IF NOT EXISTS ownership(
    member TEXT NOT NULL REFERENCES members(user_code) ON DELETE CASCADE,
    animal INTEGER NOT NULL REFERENCES animals(id),
    PRIMARY KEY(member, animal)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS meta(
    key TEXT PRIMARY KEY NOT NULL,
    value TEXT NOT NULL
);
CREATE UNIQUE INDEX IF NOT EXISTS animals_identifier ON animals(country, number);
CREATE INDEX IF NOT EXISTS animals_mother ON animals(mother_id);
CREATE INDEX IF NOT EXISTS animals_father ON animals(father_id);
CREATE INDEX IF NOT EXISTS ownership_animal ON ownership(animal);
)sql");
}

void HerdBookStore::analyze()
{
    m_db.exec("ANALYZE");
}

std::optional<MemberRecord> HerdBookStore::findMember(std::string_view userCode)
{
    auto& s = m_statements->findMember;
    if (!s)
        s = m_db.prepare(
            "SELECT user_code, password_hash, member_text FROM members WHERE user_code = ?1");
    ResetGuard guard(*s);
    s->bind(1, userCode);
    // No row gives nullopt, which leaves the caller to treat an unknown user code.
    if (!s->step())
        return std::nullopt;
    return MemberRecord{s->text(0), s->text(1), s->text(2)};
}

std::string HerdBookStore::dataDate()
{
    auto& s = m_statements->dataDate;
    if (!s)
        s = m_db.prepare("SELECT value FROM meta WHERE key = 'data_date'");
    ResetGuard guard(*s);
    // No data_date row gives an empty string.
    return s->step() ? s->text(0) : std::string();
}

std::vector<AnimalRecord> HerdBookStore::ownedAnimals(std::string_view userCode)
{
    auto& s = m_statements->owned;
    if (!s)
        s = m_db.prepare(std::string("SELECT ") + kAnimalColumns +
                         " FROM ownership o JOIN animals a ON a.id = o.animal"
                         " WHERE o.member = ?1 ORDER BY a.country, a.number, a.id");
    ResetGuard guard(*s);
    s->bind(1, userCode);
    std::vector<AnimalRecord> animals;
    while (s->step())
        animals.push_back(readAnimal(*s, 0));
    return animals;
}

std::vector<PedigreeEntry> HerdBookStore::pedigree(std::string_view country,
                                                   std::string_view number)
{
    // Positions follow a binary heap: 1 is the subject, 2 its mother and 3 its father, while 6 and
    // 7 are the father's parents. Rows below 512 still expand, so positions reach 1023, which is
    // nine generations of ancestors. An unknown parent ends that branch, and an unknown subject
    // gives an empty vector.
    auto& s = m_statements->pedigree;
    if (!s) {
        // One walk up the tree: the mother of position k lands on 2k, the
        // father on 2k+1. The position bound also ends the walk should the
        // data ever hold a loop (an animal among its own ancestors).
        s = m_db.prepare(std::string(R"sql(
WITH RECURSIVE side(k) AS (VALUES(0), (1)),
tree(position, id) AS (
    SELECT 1, id FROM animals WHERE country = ?1 AND number = ?2
    UNION ALL
    SELECT t.position * 2 + side.k,
           CASE side.k WHEN 0 THEN a.mother_id ELSE a.father_id END
    FROM tree t
    JOIN animals a ON a.id = t.id
    JOIN side
    WHERE t.position < 512
      AND CASE side.k WHEN 0 THEN a.mother_id ELSE a.father_id END IS NOT NULL
)
SELECT t.position, )sql") +
                         kAnimalColumns +
                         " FROM tree t JOIN animals a ON a.id = t.id ORDER BY t.position");
    }
    ResetGuard guard(*s);
    s->bind(1, country).bind(2, number);
    std::vector<PedigreeEntry> entries;
    while (s->step()) {
        const int position = static_cast<int>(s->integer(0));
        entries.push_back(PedigreeEntry{
            position, readAnimal(*s, 1, position == 1 ? Columns::All : Columns::UpToIrcm)});
    }
    return entries;
}

std::int64_t HerdBookStore::memberCount()
{
    // Prepared anew on each call rather than cached.
    auto s = m_db.prepare("SELECT count(*) FROM members");
    return s.step() ? s.integer(0) : 0;
}

void HerdBookStore::begin()
{
    // IMMEDIATE takes the write lock at once, so a busy book fails here rather than at the first
    // write.
    m_db.exec("BEGIN IMMEDIATE");
}

void HerdBookStore::commit()
{
    m_db.exec("COMMIT");
}

void HerdBookStore::rollback()
{
    m_db.exec("ROLLBACK");
}

void HerdBookStore::putMember(std::string_view userCode, std::string_view passwordHash,
                              std::string_view memberText)
{
    auto& s = m_statements->putMember;
    // A user code already present keeps its row and gets the new hash and text.
    if (!s)
        s = m_db.prepare("INSERT INTO members(user_code, password_hash, member_text)"
                         " VALUES(?1, ?2, ?3) ON CONFLICT(user_code) DO UPDATE SET"
                         " password_hash = excluded.password_hash,"
                         " member_text = excluded.member_text");
    s->bind(1, userCode).bind(2, passwordHash).bind(3, memberText);
    s->run();
}

void HerdBookStore::insertAnimal(const NewAnimal& a)
{
    auto& s = m_statements->insertAnimal;
    // The id is given explicitly, so mother_id and father_id can refer to rows inserted earlier
    // under known ids.
    if (!s)
        s = m_db.prepare(
            "INSERT INTO animals(id, country, number, name, sex, birth_date, breed,"
            " herdbook_entry, mother_id, father_id, ircm, irc, muscle_index, udder_index,"
            " cheese_yield, milk_kg, fat_kg, fat_percent, protein_kg, protein_percent, accuracy,"
            " judgement, judgement_expert, score_size, score_muscle, score_form, score_udder)"
            " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17,"
            " ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27)");
    s->bind(1, a.id)
        .bind(2, a.country)
        .bind(3, a.number)
        .bind(4, a.name)
        .bind(5, std::string_view(&a.sex, 1))
        .bind(6, a.birthDate)
        .bind(7, a.breed)
        .bind(8, a.herdbookEntry);
    bindOptional(*s, 9, a.motherId);
    bindOptional(*s, 10, a.fatherId);
    // Binds the 17 optional values to parameters 11 through 27, in the column order of the INSERT.
    int i = 11;
    for (const auto* value :
         {&a.ircm, &a.irc, &a.muscleIndex, &a.udderIndex, &a.cheeseYield, &a.milkKg, &a.fatKg,
          &a.fatPercent, &a.proteinKg, &a.proteinPercent, &a.accuracy, &a.judgement,
          &a.judgementExpert, &a.scoreSize, &a.scoreMuscle, &a.scoreForm, &a.scoreUdder})
        bindOptional(*s, i++, *value);
    s->run();
}

void HerdBookStore::addOwnership(std::string_view userCode, std::int64_t animalId)
{
    auto& s = m_statements->addOwnership;
    if (!s)
        s = m_db.prepare("INSERT OR IGNORE INTO ownership(member, animal) VALUES(?1, ?2)");
    s->bind(1, userCode).bind(2, animalId);
    s->run();
}

void HerdBookStore::setMeta(std::string_view key, std::string_view value)
{
    auto& s = m_statements->setMeta;
    if (!s)
        s = m_db.prepare("INSERT INTO meta(key, value) VALUES(?1, ?2)"
                         " ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    s->bind(1, key).bind(2, value);
    s->run();
}

} // namespace herdbook
