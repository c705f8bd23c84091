/*
 * Wraps SQLite calls so that each failure becomes a DatabaseError and each handle is released by a
 * destructor. A Statement is prepared on construction, bound, stepped and finalized at the end of
 * its scope. A Transaction brackets several of them and undoes their writes unless commit is
 * reached. Statements and transactions hold a reference to their Database, which must outlive
 * them.
 */
#include "core/Database.h"

namespace localworld {

Statement::Statement(Database& db, const char* sql) : db_(db) {
  // SQLite leaves the statement null when preparing fails, so nothing leaks although the
  // destructor does not run after this throw.
  if (sqlite3_prepare_v2(db.handle(), sql, -1, &stmt_, nullptr) != SQLITE_OK) db.fail("prepare");
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::bind(int index, const std::string& text) {
  // SQLITE_TRANSIENT makes SQLite copy the text at once, so a caller may bind a temporary string.
  if (sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
      SQLITE_OK)
    db_.fail("bind");
  return *this;
}

Statement& Statement::bind(int index, int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) db_.fail("bind");
  return *this;
}

Statement& Statement::bind(int index, double value) {
  if (sqlite3_bind_double(stmt_, index, value) != SQLITE_OK) db_.fail("bind");
  return *this;
}

Statement& Statement::bindNull(int index) {
  if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) db_.fail("bind");
  return *this;
}

bool Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // fail does not return, so a busy or broken database cannot be mistaken for the end of the rows.
  db_.fail("step");
}

void Statement::run() {
  while (step()) {
  }
}

std::string Statement::text(int column) const {
  const unsigned char* p = sqlite3_column_text(stmt_, column);
  // SQL NULL reads as "", the same as an empty text; isNull tells them apart.
  if (!p) return std::string();
  // The byte count is asked for after the text, since fetching the text may convert the value and
  // change its size.
  return std::string(reinterpret_cast<const char*>(p),
                     static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }
double Statement::real(int column) const { return sqlite3_column_double(stmt_, column); }
bool Statement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

Database::Database(const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails. The message is copied out of it
    // before the close, which is needed here because the destructor will not run.
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw DatabaseError("cannot open database " + path + ": " + message);
  }
  // Waits up to 5000 milliseconds for another connection's lock before a statement fails as busy.
  sqlite3_busy_timeout(db_, 5000);
}

Database::~Database() { sqlite3_close(db_); }

void Database::execScript(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw DatabaseError("database: " + message);
  }
}

int64_t Database::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }

void Database::fail(const std::string& what) const {
  throw DatabaseError("database " + what + ": " + sqlite3_errmsg(db_));
}

// IMMEDIATE takes the write lock at the start, so a competing writer shows up here and not halfway
// through the work.
Transaction::Transaction(Database& db) : db_(db) { db_.execScript("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
  if (!done_) {
    try {
      // A destructor must not throw, least of all while another exception is unwinding, so a
      // failed rollback is swallowed.
      db_.execScript("ROLLBACK");
    } catch (const DatabaseError&) {
    }
  }
}

void Transaction::commit() {
  db_.execScript("COMMIT");
  // Set after COMMIT has succeeded; if it throws, the destructor still rolls back.
  done_ = true;
}

}  // namespace localworld
