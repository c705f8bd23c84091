// A small wrapper over one SQLite connection.
//
// Every statement is prepared with placeholders and its values are bound, so
// no outside text is ever pasted into SQL. The connection is not thread-safe
// by itself: the world serialises all use of it behind its own mutex.
// Failures throw DatabaseError with SQLite's message.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace localworld {

class DatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Database;

// One prepared statement. Bind by 1-based index, then step() row by row.
class Statement {
 public:
  Statement(Database& db, const char* sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int index, const std::string& text);
  Statement& bind(int index, int64_t value);
  Statement& bind(int index, double value);
  Statement& bindNull(int index);

  // true while a row is available; false once the statement is done.
  bool step();
  // Runs the statement to its end (for writes).
  void run();

  std::string text(int column) const;
  int64_t integer(int column) const;
  double real(int column) const;
  bool isNull(int column) const;

 private:
  Database& db_;
  sqlite3_stmt* stmt_ = nullptr;
};

class Database {
 public:
  // Opens (creating when missing) the file at path; ":memory:" for a private
  // in-memory database. Throws DatabaseError.
  explicit Database(const std::string& path);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs fixed SQL text of our own (schema, pragmas); never outside input.
  void execScript(const char* sql);
  int64_t lastInsertId() const;
  sqlite3* handle() { return db_; }
  [[noreturn]] void fail(const std::string& what) const;

 private:
  sqlite3* db_ = nullptr;
};

// BEGIN IMMEDIATE on construction; COMMIT on commit(), ROLLBACK when it goes
// out of scope without one (for example after an exception).
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  void commit();

 private:
  Database& db_;
  bool done_ = false;
};

}  // namespace localworld
