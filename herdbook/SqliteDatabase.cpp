/*
 * Opens one SQLite connection in the chosen mode and turns each failure into a SqliteError
 * carrying SQLite's message. exec runs SQL that takes no parameters. prepare hands out
 * SqliteStatement objects that keep this connection's raw handle, so they must not outlive it.
 */
#include "SqliteDatabase.h"

#include <sqlite3.h>

namespace herdbook {

SqliteDatabase::SqliteDatabase(const std::string& path, Mode mode)
{
    // NOMUTEX drops SQLite's own locking of the connection, which holds up only while one thread
    // uses it at a time.
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
    case Mode::ReadWriteCreate:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    case Mode::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case Mode::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    }
    const int rc = sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open may still leave a handle; its message is read before it is closed, and
        // without one the result code's generic text is used.
        std::string message = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        sqlite3_close(m_db);
        m_db = nullptr;
        throw SqliteError("cannot open " + path + ": " + message);
    }
    // Errors then report extended result codes rather than only the primary ones.
    sqlite3_extended_result_codes(m_db, 1);
    // Readers and the odd writer (add-member while serving) wait for each
    // other briefly instead of failing at once.
    sqlite3_busy_timeout(m_db, 5000);
}

SqliteDatabase::~SqliteDatabase()
{
    sqlite3_close_v2(m_db);
}

void SqliteDatabase::exec(const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errmsg(m_db);
        sqlite3_free(error);
        throw SqliteError(message);
    }
}

SqliteStatement SqliteDatabase::prepare(const std::string& sql)
{
    sqlite3_stmt* stmt = nullptr;
    // PERSISTENT tells SQLite the statement will be kept and reused many times.
    if (sqlite3_prepare_v3(m_db, sql.c_str(), static_cast<int>(sql.size()),
                           SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        throw SqliteError(std::string("cannot prepare statement: ") + sqlite3_errmsg(m_db));
    }
    return SqliteStatement(m_db, stmt);
}

} // namespace herdbook
