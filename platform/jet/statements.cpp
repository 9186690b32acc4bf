// Values, prepared statements and the engine's errors as jet::Error.
#include "platform/jet/jet.h"

#include "platform/files/replace.h"
#include "platform/jet/internal/fileshim.h"
#include "platform/jet/internal/jet_internal.h"
#include "platform/jet/internal/translate.h"

#include <sqlite3.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>
#include <sstream>
#include <strings.h>

namespace jet {

// ---------------------------------------------------------------- values

std::int64_t Value::toLong() const
{
    switch (kind_) {
    case Kind::Integer:
        return i_;
    case Kind::Real:
        return std::int64_t(std::nearbyint(d_));
    case Kind::Text:
        return std::int64_t(std::nearbyint(toDouble()));
    default:
        return 0;
    }
}

double Value::toDouble() const
{
    switch (kind_) {
    case Kind::Integer:
        return double(i_);
    case Kind::Real:
        return d_;
    case Kind::Text: {
        const char* b = s_.c_str();
        while (*b == ' ')
            ++b;
        char* end = nullptr;
        double d = std::strtod(b, &end);
        while (end && *end == ' ')
            ++end;
        return (end && *end == 0 && end != b) ? d : 0.0;
    }
    default:
        return 0.0;
    }
}

std::string Value::toString() const
{
    char buf[64];
    switch (kind_) {
    case Kind::Integer:
        return std::to_string(i_);
    case Kind::Real: {
        // A SINGLE value prints as the float it is: 12.3, not 12.300000190734863.
        float f = float(d_);
        auto r = double(f) == d_ ? std::to_chars(buf, buf + sizeof buf, f) : std::to_chars(buf, buf + sizeof buf, d_);
        return std::string(buf, r.ptr);
    }
    case Kind::Text:
        return s_;
    default:
        return {};
    }
}

// ---------------------------------------------------------------- statements

namespace detail {

bool isSingleType(const char* declared)
{
    return declared && strncasecmp(declared, "SINGLE", 6) == 0;
}

// What a statement meets once the engine has rolled back the transaction it belonged to (a
// full disk, say): it runs no more, since outside the transaction it would stay whatever the
// transaction's end.
const char* const kLostTransaction = "先のエラーで処理全体が取り消されたため、実行できません。データベースは変更されていません。";

std::string refusedCommit;

// The file behind a schema of the connection; empty for a temporary or an in-memory one.
std::string schemaFile(sqlite3* db, const std::string& schema)
{
    const char* file = db ? sqlite3_db_filename(db, schema.c_str()) : nullptr;
    return file ? file : "";
}

Error engineError(sqlite3* db, int rc, const std::string& context)
{
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (db)
        rc = sqlite3_extended_errcode(db);
    int primary = rc & 0xff;
    // The file a statement writes: the attached one its target names, else the connection's own.
    const std::string written = schemaFile(db, writtenSchema(context));
    const std::string file = written.empty() ? schemaFile(db, "main") : written;
    int number = ErrEngine;
    if (rc == SQLITE_CONSTRAINT_PRIMARYKEY || rc == SQLITE_CONSTRAINT_UNIQUE)
        number = ErrDuplicateKey;
    else if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        // The user has to find the other program, and may try again once it is done; the
        // engine's text and the statement tell nothing.
        return Error(ErrLocked, lockedText(db, written));
    else if (primary == SQLITE_FULL && !file.empty())
        return Error(ErrEngine, files::notWrittenText(file, ENOSPC));
    else if (primary == SQLITE_IOERR && !file.empty()) {
        const int cause = db && sqlite3_system_errno(db) ? sqlite3_system_errno(db) : EIO;
        if (rc == SQLITE_IOERR_READ || rc == SQLITE_IOERR_SHORT_READ)
            return Error(ErrEngine, files::notReadText(file, cause));
        // The journal that could not be removed at the commit's end.
        return Error(ErrEngine, files::notWrittenText(rc == SQLITE_IOERR_DELETE ? file + "-journal" : file, cause));
    }
    else if (rc == SQLITE_CONSTRAINT_COMMITHOOK && !refusedCommit.empty())
        return Error(ErrNotUpdatable, std::exchange(refusedCommit, {}));
    else if (rc == SQLITE_CONSTRAINT_COMMITHOOK)
        return Error(ErrEngine, kLostTransaction);
    else if (primary == SQLITE_AUTH)
        // The authorizer refuses only the statements that are the layer's own.
        return Error(ErrNotSupported, "トランザクションの開始と終了、ファイルの接続と切り離し、PRAGMA は jet の層だけが行います。 (" +
                                          context + ")");
    else if (primary == SQLITE_READONLY && db && !file.empty() && sqlite3_db_readonly(db, "main") == 0)
        // A connection open for writing that refuses it takes part in a workspace's
        // transaction that does not write it.
        return Error(ErrNotUpdatable, "ファイル '" + file + "' はこのトランザクションの書き込み先にありません。 (" + context + ")");
    else if (primary == SQLITE_READONLY)
        number = ErrNotUpdatable;
    else if (primary == SQLITE_NOTADB)
        number = ErrNotADatabase;
    else if (message.rfind("no such table: ", 0) == 0 || message.rfind("no such column: ", 0) == 0) {
        // The box names the file and what it lacks, not the engine's English and the statement.
        const bool table = message[8] == 't';
        std::string name = message.substr(table ? 15 : 16);
        std::string where = file;
        if (const auto dot = name.find('.'); table && dot != std::string::npos && !schemaFile(db, name.substr(0, dot)).empty()) {
            where = schemaFile(db, name.substr(0, dot));
            name.erase(0, dot + 1);
        }
        const std::string lacks = table ? "入力テーブル '" + name + "' が見つかりません。" : "フィールド '" + name + "' が見つかりません。";
        return Error(table ? ErrTableNotFound : ErrTooFewParameters, where.empty() ? lacks : "ファイル '" + where + "' に" + lacks);
    }
    else if (message.find("syntax error") != std::string::npos)
        number = ErrSyntax;
    return Error(number, message + (context.empty() ? "" : " (" + context + ")"));
}

Statement::Statement(sqlite3* db, const std::string& sql) : db_(db)
{
    int rc = sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &stmt_, nullptr);
    endWait();
    if (rc != SQLITE_OK)
        throw engineError(db, rc, sql);
}

Statement::~Statement()
{
    sqlite3_finalize(stmt_);
}

void Statement::bindValue(int index, const Value& v)
{
    int rc;
    switch (v.kind_) {
    case Value::Kind::Integer:
        rc = sqlite3_bind_int64(stmt_, index, v.i_);
        break;
    case Value::Kind::Real:
        rc = sqlite3_bind_double(stmt_, index, v.d_);
        break;
    case Value::Kind::Text:
        rc = sqlite3_bind_text(stmt_, index, v.s_.data(), int(v.s_.size()), SQLITE_TRANSIENT);
        break;
    default:
        rc = sqlite3_bind_null(stmt_, index);
    }
    if (rc != SQLITE_OK)
        throw engineError(db_, rc, "bind");
}

void Statement::bind(const std::vector<Value>& values)
{
    int count = sqlite3_bind_parameter_count(stmt_);
    if (int(values.size()) < count)
        throw Error(ErrTooFewParameters, "パラメータが少なすぎます。" + std::to_string(count) + " を指定してください。");
    for (int i = 0; i < count; ++i)
        bindValue(i + 1, values[i]);
}

void Statement::bind(const std::vector<Param>& params)
{
    int count = sqlite3_bind_parameter_count(stmt_);
    for (int i = 1; i <= count; ++i) {
        const char* raw = sqlite3_bind_parameter_name(stmt_, i);
        std::string name = raw ? raw + 1 : "";
        auto it = std::find_if(params.begin(), params.end(),
                               [&](const Param& p) { return strcasecmp(p.name.c_str(), name.c_str()) == 0; });
        if (it == params.end())
            throw Error(ErrTooFewParameters, "パラメータが少なすぎます。" + name + " を指定してください。");
        bindValue(i, it->value);
    }
}

bool Statement::step()
{
    int rc = sqlite3_step(stmt_);
    endWait();
    const CommitPoint commit = commitUnderWay() ? commitEnded() : CommitPoint{};
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The database's own state tells a commit kept from one undone: the transaction has ended
    // and its journal went with every call before it done. What failed after that was making it
    // durable.
    if (commit.passed && sqlite3_get_autocommit(db_))
        throw NotDurable(commit.file, commit.error ? commit.error : sqlite3_system_errno(db_) ? sqlite3_system_errno(db_) : EIO);
    // Undone: the box names the file the disk refused and its own cause (a full disk is one,
    // whatever code SQLite's rollback left behind).
    if (commit.failed && !commit.failedFile.empty())
        throw Error(ErrEngine, files::notWrittenText(commit.failedFile, commit.failed));
    throw engineError(db_, rc, sqlite3_sql(stmt_));
}

void Statement::reset()
{
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(stmt_);
}

std::string Statement::columnName(int i) const
{
    const char* n = sqlite3_column_name(stmt_, i);
    return n ? n : "";
}

Value Statement::column(int i) const
{
    switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_INTEGER:
        return Value(static_cast<long long>(sqlite3_column_int64(stmt_, i)));
    case SQLITE_FLOAT: {
        double d = sqlite3_column_double(stmt_, i);
        if (isSingle(i))
            return Value(float(d));
        return Value(d);
    }
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        return Value(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i)),
                                 std::size_t(sqlite3_column_bytes(stmt_, i))));
    default:
        return Value();
    }
}

// The typed reads look at the engine's value once: a bulk read calls them millions of times.
bool Statement::columnIsNull(int i) const
{
    return sqlite3_value_type(sqlite3_column_value(stmt_, i)) == SQLITE_NULL;
}

bool Statement::columnIsText(int i) const
{
    const int type = sqlite3_value_type(sqlite3_column_value(stmt_, i));
    return type == SQLITE_TEXT || type == SQLITE_BLOB;
}

std::int64_t Statement::columnLong(int i) const
{
    sqlite3_value* v = sqlite3_column_value(stmt_, i);
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return sqlite3_value_int64(v);
    case SQLITE_NULL:
        return 0;
    case SQLITE_FLOAT:
        return std::int64_t(std::nearbyint(columnDouble(i)));
    default:
        return column(i).toLong();
    }
}

double Statement::columnDouble(int i) const
{
    return columnDoubleOrNull(i).value_or(0.0);
}

std::optional<double> Statement::columnDoubleOrNull(int i) const
{
    sqlite3_value* v = sqlite3_column_value(stmt_, i);
    switch (sqlite3_value_type(v)) {
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        return isSingle(i) ? double(float(d)) : d;
    }
    case SQLITE_INTEGER:
        return double(sqlite3_value_int64(v));
    case SQLITE_NULL:
        return std::nullopt;
    default:
        return column(i).toDouble();
    }
}

std::string_view Statement::columnText(int i, std::string& numberText) const
{
    switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        return {reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i)), std::size_t(sqlite3_column_bytes(stmt_, i))};
    case SQLITE_NULL:
        return {};
    default:
        numberText = column(i).toString();
        return numberText;
    }
}

bool Statement::isSingle(int i) const
{
    if (std::size_t(i) < singles_.size() && singles_[std::size_t(i)] >= 0)
        return singles_[std::size_t(i)] == 1;
    if (i < 0 || i >= sqlite3_column_count(stmt_))
        return false;
    if (singles_.size() <= std::size_t(i))
        singles_.resize(std::size_t(i) + 1, -1);
    signed char& single = singles_[std::size_t(i)];
    single = isSingleType(sqlite3_column_decltype(stmt_, i)) ? 1 : 0;
    return single == 1;
}

std::string Statement::originName(int i) const
{
    const char* n = sqlite3_column_origin_name(stmt_, i);
    return n ? n : "";
}

} // namespace detail

} // namespace jet
