#pragma once
// Pieces shared by the layer's sources; not part of its interface.
#include "platform/jet/jet.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

struct sqlite3_stmt;

namespace jet::detail {

// Values and statements (statements.cpp).
bool isSingleType(const char* declared);
Error engineError(sqlite3* db, int rc, const std::string& context);
// What a statement meets once the engine has rolled back its transaction itself.
extern const char* const kLostTransaction;
// The refusal of a commit of a file outside another file's open transaction, set by the commit
// hook and reported once by engineError.
extern std::string refusedCommit;
// The file behind a schema of the connection; empty for a temporary or an in-memory one.
std::string schemaFile(sqlite3* db, const std::string& schema);

// The lock wait (lockwait.cpp).
// The busy handler of every connection (`handle` its sqlite3*): another program's lock is
// waited out, shown after a moment with that program's name and a キャンセル button; 0 (give
// up) after キャンセル or once the holder has kept it past the limit.
int waitForLock(void* handle, int count);
// Sets how long a wait may last, in milliseconds, and returns what it was: the tests' seam
// (platform/jet/testing/lockwaitlimit.h).
long long exchangeLockWaitLimit(long long limitMs);
// Closes the box of a wait that is over.
void endWait();
// Which file of the connection another program holds and who holds it, as a message.
std::string lockedText(sqlite3* db, const std::string& written);
// The other program that holds `file` open ("valmora (PID 123)"); empty when only this one does.
std::string otherHolder(const std::string& file);
// Takes a lock of each of `count` files without ever waiting while it holds one.
void takeInTurn(std::size_t count, const std::function<int(std::size_t)>& take, const std::function<void(std::size_t)>& giveBack,
                const std::function<sqlite3*(std::size_t)>& handle, const std::function<Error(std::size_t, int)>& failed);

// The commit over several files (committogether.cpp).
// Whether the deletion of `journal` is held by a commit over several files under way.
bool journalHeld(const std::string& journal);
// Finishes the commit over several databases that `file` took part in, when one was cut short.
void finishCommit(const std::string& file);
// The same, on a read of `file`, unless this program's own commit of it is under way.
void finishCutCommit(const std::string& file);

// What a kill leaves beside a database (leftovers.cpp), removed with `file` held alone.
void sweepSuperJournals(const std::string& file);
void sweepColdJournal(const std::string& file);
void sweepTemporaries(const std::string& file, std::filesystem::file_time_type openedAt);

// One prepared statement; errors become jet::Error with the engine's numbers.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    void bind(const std::vector<Value>& values);
    void bind(const std::vector<Param>& params);
    void bindValue(int index, const Value& v);
    bool step();
    // Ready to run again with new values.
    void reset();
    int columnCount() const;
    std::string columnName(int i) const;
    // The value, a SINGLE column's rounded to float.
    Value column(int i) const;
    // Typed reads with Value's conversions; text() is the engine's buffer, valid until the
    // next step, and holds Value's text of a number only through `numberText`.
    bool columnIsNull(int i) const;
    bool columnIsText(int i) const;
    std::int64_t columnLong(int i) const;
    double columnDouble(int i) const;
    std::optional<double> columnDoubleOrNull(int i) const;
    std::string_view columnText(int i, std::string& numberText) const;
    // The table column a result column comes from; empty for an expression.
    std::string originName(int i) const;

private:
    bool isSingle(int i) const;

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    // Per result column: 1 when declared SINGLE, 0 when not, -1 not yet looked up; the
    // declaration is the same on every row, and bulk reads ask for it on each value.
    mutable std::vector<signed char> singles_;
};

} // namespace jet::detail
