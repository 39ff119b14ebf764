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
        ReadOnly,  // the server's workers
        ReadWrite, // generator and administration; creates the file and schema
    };

    HerdBookStore(const std::string& path, Access access);
    ~HerdBookStore();
    HerdBookStore(const HerdBookStore&) = delete;
    HerdBookStore& operator=(const HerdBookStore&) = delete;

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

    SqliteDatabase m_db;
    struct Statements;
    std::unique_ptr<Statements> m_statements;
};

} // namespace herdbook
