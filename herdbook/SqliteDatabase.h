#pragma once

#include "SqliteStatement.h"

#include <string>

struct sqlite3;

namespace herdbook {

// One SQLite connection. Not shared between threads: each worker gets its own
// from the StorePool, which is what SQLite's WAL mode is built for.
class SqliteDatabase final
{
public:
    enum class Mode
    {
        ReadWriteCreate,
        ReadWrite,
        ReadOnly, // opens the file for reading only; never writes beside it
    };

    SqliteDatabase(const std::string& path, Mode mode);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Runs statements that take no parameters (schema, pragmas, transactions).
    void exec(const std::string& sql);
    SqliteStatement prepare(const std::string& sql);

    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

} // namespace herdbook
