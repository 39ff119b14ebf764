#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace herdbook {

class SqliteError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A prepared statement. Values only ever reach SQL through bind(); the
// statement text itself is fixed in the code.
class SqliteStatement final
{
public:
    SqliteStatement(sqlite3* db, sqlite3_stmt* stmt);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Parameters are counted from 1, as in SQL.
    SqliteStatement& bind(int index, std::string_view text);
    SqliteStatement& bind(int index, std::int64_t value);
    SqliteStatement& bindNull(int index);

    // True while there is a row to read.
    bool step();
    // Steps through a statement that returns no rows.
    void run();
    // Ready for new parameters; keeps the compiled plan.
    void reset();

    // Columns are counted from 0. NULL reads as the empty text.
    std::string text(int column) const;
    std::int64_t integer(int column) const;
    bool isNull(int column) const;

private:
    void check(int rc, const char* what) const;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

} // namespace herdbook
