#pragma once

#include "HerdBookTypes.h"
#include "SqliteDatabase.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace herdbook {

// The herd book on disk: one SQLite file holding members, animals, who owns
// which animal, and the date of the last data update. Every query is a
// prepared statement with bound values.
class HerdBookStore final
{
public:
    enum class Access
    {
        ReadOnly,  // the server: opens the file for reading, writes nothing anywhere
        ReadWrite, // administration of an existing herd book (add-member)
        Create,    // a new herd book in a new or empty file: writes the schema
    };

    // Marks the file as a herd book (SQLite's application id, "BVhb").
    static constexpr std::int32_t kApplicationId = 0x42566862;

    // ReadOnly and ReadWrite refuse, with a BookError naming the file, a
    // path that is missing, empty, unreadable or not a herd book.
    HerdBookStore(const std::string& path, Access access);
    ~HerdBookStore();
    HerdBookStore(const HerdBookStore&) = delete;
    HerdBookStore& operator=(const HerdBookStore&) = delete;

    // Holds one read transaction: every read inside it sees the same state
    // of the file, however writers or a replaced book come and go.
    class ReadTransaction final
    {
    public:
        explicit ReadTransaction(HerdBookStore& store);
        ~ReadTransaction();
        ReadTransaction(const ReadTransaction&) = delete;
        ReadTransaction& operator=(const ReadTransaction&) = delete;

    private:
        HerdBookStore& m_store;
    };

    // Reads.
    std::optional<MemberRecord> findMember(std::string_view userCode);
    std::string dataDate();
    std::vector<AnimalRecord> ownedAnimals(std::string_view userCode);
    // The subject and every known ancestor up to position 1023, by position.
    // Ancestors carry the columns up to the IRCM index; only the subject
    // (position 1) carries all of them.
    std::vector<PedigreeEntry> pedigree(std::string_view country, std::string_view number);
    std::int64_t memberCount();

    // Writes.
    void begin();
    void commit();
    void rollback();
    void putMember(std::string_view userCode, std::string_view passwordHash,
                   std::string_view memberText);
    void insertAnimal(const NewAnimal& animal);
    void addOwnership(std::string_view userCode, std::int64_t animalId);
    void setMeta(std::string_view key, std::string_view value);
    // Refreshes the planner's statistics after a bulk load.
    void analyze();

    SqliteDatabase& database() { return m_db; }

private:
    void createSchema();
    void checkSchema(const std::string& path);

    SqliteDatabase m_db;
    struct Statements;
    std::unique_ptr<Statements> m_statements;
};

} // namespace herdbook
