#include "platform/jet/jet.h"

#include "platform/files/discard.h"
#include "platform/msg/errors.h"

#include "platform/files/files.h"
#include "platform/files/lockkeeping.h"
#include "platform/jet/internal/fileshim.h"
#include "platform/jet/internal/jet_internal.h"
#include "platform/files/replace.h"
#include "platform/jet/internal/translate.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <fstream>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace jet {

using detail::Statement;

// ---------------------------------------------------------------- files and locks

namespace {

const char* kQueryTable = "jet_querydefs";

// The databases open in this process: a file written by itself while another's transaction is
// open would keep its change when that transaction is undone.
// Guards the list: a file changed on another thread asks it (Database::transactionOpenHere).
std::recursive_mutex& liveMutex()
{
    static std::recursive_mutex m;
    return m;
}

std::vector<Database*>& liveDatabases()
{
    static std::vector<Database*> live;
    // A child of fork() starts with its parent's list, not with its connections.
    static pid_t owner = ::getpid();
    if (owner != ::getpid()) {
        live.clear();
        owner = ::getpid();
    }
    return live;
}

// The database whose statements prepared on this thread now are the layer's own. The switch
// lives here, where no other file can name it: a flag of the class could be reached from
// anywhere by an explicit template instantiation, which checks no access.
thread_local const Database* speakingFor = nullptr;

// Marks the statements prepared in its scope on `db` as the layer's own.
class LayerSpeaking {
public:
    explicit LayerSpeaking(const Database& db) : was_(speakingFor) { speakingFor = &db; }
    ~LayerSpeaking() { speakingFor = was_; }
    LayerSpeaking(const LayerSpeaking&) = delete;
    LayerSpeaking& operator=(const LayerSpeaking&) = delete;

private:
    const Database* was_;
};

// A shared or exclusive advisory lock held for as long as the file is open here; a
// compaction needs the file to itself. Returns -1 when the lock is taken elsewhere.
int lockFile(const std::string& path, bool exclusive)
{
    int fd = files::openKeepingLocks(path, false);
    if (fd < 0)
        throw Error(ErrCannotOpen, "ファイル '" + path + "' を開けません。");
    if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        files::closeKeepingLocks(fd);
        return -1;
    }
    return fd;
}

void checkDatabaseFile(const std::string& path)
{
    if (!fs::is_regular_file(path))
        throw Error(ErrFileNotFound, "ファイル '" + path + "' が見つかりません。");
    if (!isSqliteFile(path))
        throw Error(ErrNotADatabase, "データベース形式 '" + path + "' を認識できません。");
}

Error inUse(const std::string& path)
{
    const std::string holder = detail::otherHolder(path);
    return Error(ErrFileInUse, "ファイル '" + path + "' を使用できません。既に使用中です。" +
                                   (holder.empty() ? std::string() : "使用しているプログラム： " + holder + "。"));
}
} // namespace

bool isSqliteFile(const std::string& path)
{
    // Kept for its locks: the file may be a database this process has open and locked.
    const files::LockKeepingFile in(path, false);
    char header[16] = {};
    return in && ::pread(in.fd(), header, sizeof header, 0) == 16 && std::memcmp(header, "SQLite format 3", 16) == 0;
}

std::string quoteName(const std::string& name)
{
    // Double quotes, not brackets: a bracketed name cannot hold a ']'.
    std::string quoted = "\"";
    for (char c : name)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string quoteFile(const std::string& path)
{
    std::string quoted = "\"";
    for (char c : path)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// ---------------------------------------------------------------- database

// jet_single(x): a real as the float a SINGLE column holds; anything else as it is.
static void roundToSingle(sqlite3_context* context, int, sqlite3_value** args)
{
    if (sqlite3_value_type(args[0]) == SQLITE_FLOAT)
        sqlite3_result_double(context, double(float(sqlite3_value_double(args[0]))));
    else
        sqlite3_result_value(context, args[0]);
}

struct Database::Attached {
    std::string file;
    std::string alias;
    int fd;
};

Database::Database(std::string path, sqlite3* db, int lockFd) : path_(std::move(path)), db_(db), lockFd_(lockFd)
{
    sqlite3_busy_handler(db_, &detail::waitForLock, db_);
    sqlite3_commit_hook(db_, &Database::refuseOutsideTransaction, this);
    sqlite3_rollback_hook(db_, &Database::noteRollback, this);
    sqlite3_update_hook(db_, &Database::noteRowChange, this);
    sqlite3_create_function(db_, "jet_single", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &roundToSingle, nullptr,
                            nullptr);
    // Debian builds SQLite to overwrite deleted rows with zeros; the river data holds no
    // secrets, and emptying a reach's tables would cost several times more.
    sqlite3_exec(db_, "PRAGMA secure_delete = OFF", nullptr, nullptr, nullptr);
    // The page cache stays the engine's own 2 MB: with a larger one a bulk copy takes fresh
    // memory for every page it writes, which costs more than writing pages out before the
    // commit (the read of a reach of 1,500 sections took 0.31 s with 64 MB, 0.27 s without).
    //
    // Reading the pages in place, not copied through read(), halves the time of a scan of a
    // long reach; writes still go through the journal as before.
    sqlite3_exec(db_, "PRAGMA mmap_size = 1073741824", nullptr, nullptr, nullptr);
    // Changed pages are not written out ahead of the commit below 4,096 of them (64 MB of
    // 16 KB pages): writing out a page that held data before the transaction waits for its
    // journal on the disk first, so a read of a reach over the previous one synced its journal
    // 26 times more than the first read of it. With the file mapped as above, SQLite keeps a
    // transaction's changed pages in memory until its commit whatever their number: memory
    // grows with the transaction (an import of 145 MB held all of it, 882 MB resident at its
    // peak; the actions benchmark prints each action's peak).
    sqlite3_exec(db_, "PRAGMA cache_spill = 4096", nullptr, nullptr, nullptr);
    // A commit is on the disk when it returns: SQLite syncs the journal and the file, and asks for
    // the journal's removal to reach the disk too, which would otherwise come back at a power cut
    // and roll the commit back; the file shim flushes the folder for it (holdingDelete), and for
    // the journal of an attached file as well, which this setting does not reach.
    sqlite3_exec(db_, "PRAGMA synchronous = EXTRA", nullptr, nullptr, nullptr);
    // Set last: the statements above are the layer's own.
    sqlite3_set_authorizer(db_, &Database::noteAction, this);
    files::watchTransactions(&Database::transactionOpenHere);
    const std::lock_guard lock(liveMutex());
    liveDatabases().push_back(this);
}

Database::~Database()
{
    close();
}

std::shared_ptr<Database> Database::open(const std::string& path, Mode mode)
{
    const fs::file_time_type openedAt = fs::file_time_type::clock::now();
    std::string file = files::resolve(path);
    checkDatabaseFile(file);
    int fd = lockFile(file, mode == Mode::Exclusive);
    if (fd < 0)
        throw inUse(file);
    detail::sweepTemporaries(file, openedAt);
    const bool alone = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    // A refused change of lock gives up the shared one the file was opened with: it is taken
    // again, or the file is in use when another program took it alone meanwhile.
    if (!alone && ::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        files::closeKeepingLocks(fd);
        throw inUse(file);
    }
    // Only a program alone with the file finishes a commit over several: in another one that
    // holds it open, the commit may still be under way.
    if (alone) {
        detail::finishCommit(file);
        detail::sweepColdJournal(file);
    }
    sqlite3* db = nullptr;
    int flags = (mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(file.c_str(), &db, flags, detail::holdingVfs());
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        files::closeKeepingLocks(fd);
        throw Error(ErrCannotOpen, "ファイル '" + file + "' を開けません。");
    }
    if (alone) {
        // The file's own journal is played back first: SQLite keeps a super-journal while any
        // journal names it, a blank one it will never play back included, so one whose last
        // live journal was this file's would stay to no one.
        if (mode != Mode::ReadOnly)
            sqlite3_exec(db, "SELECT 1 FROM sqlite_master LIMIT 1", nullptr, nullptr, nullptr);
        detail::sweepSuperJournals(file);
        if (mode != Mode::Exclusive)
            ::flock(fd, LOCK_SH);
    }
    return std::shared_ptr<Database>(new Database(file, db, fd));
}

std::shared_ptr<Database> Database::create(const std::string& path)
{
    std::string file = files::resolve(path);
    if (fs::exists(file))
        throw Error(ErrDatabaseExists, "データベース '" + file + "' は既に存在します。");
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, detail::holdingVfs());
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        throw Error(ErrCannotOpen, "データベース '" + file + "' を作成できません。");
    }
    // A reach's point tables hold hundreds of thousands of rows: with pages four times the
    // default, a copy or an emptying of one walks a quarter of the pages.
    sqlite3_exec(db, "PRAGMA page_size = 16384", nullptr, nullptr, nullptr);
    int fd = lockFile(file, false);
    auto database = std::shared_ptr<Database>(new Database(file, db, fd));
    database->ensureQueryTable();
    return database;
}

void Database::close()
{
    if (!db_)
        return;
    {
        const std::lock_guard lock(liveMutex());
        std::erase(liveDatabases(), this);
    }
    kept_.clear();
    rounders_.clear();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    // Given back after the connection: it holds locks on them until it ends.
    for (auto& a : attached_)
        files::closeKeepingLocks(a->fd);
    attached_.clear();
    // Closing ends every open transaction (SQLite rolls it back).
    depth_ = 0;
    lost_ = false;
    readingOnly_ = false;
    if (lockFd_ >= 0)
        files::closeKeepingLocks(lockFd_);
    lockFd_ = -1;
}

std::string Database::attach(const std::string& file)
{
    std::string resolved = files::resolve(file);
    std::error_code ec;
    std::string key = fs::weakly_canonical(resolved, ec).string();
    for (auto& a : attached_)
        if (a->file == key)
            return a->alias;
    if (key == fs::weakly_canonical(path_, ec).string())
        return "main";
    checkDatabaseFile(resolved);
    int fd = lockFile(resolved, false);
    if (fd < 0)
        throw inUse(resolved);
    std::string alias = "jet_in" + std::to_string(attached_.size() + 1);
    try {
        LayerSpeaking speaking(*this);
        Statement s(db_, "ATTACH DATABASE ? AS " + alias);
        s.bind(std::vector<Value>{Value(resolved)});
        s.step();
    } catch (...) {
        files::closeKeepingLocks(fd);
        throw;
    }
    attached_.push_back(std::make_unique<Attached>(Attached{key, alias, fd}));
    return alias;
}

// Attached files stay attached until the outermost transaction ends: SQLite cannot detach
// a file that a transaction is writing.
void Database::detachIdle()
{
    if (depth_ > 0 || !sqlite3_get_autocommit(db_))
        return;
    LayerSpeaking speaking(*this);
    for (auto& a : attached_) {
        sqlite3_exec(db_, ("DETACH DATABASE " + a->alias).c_str(), nullptr, nullptr, nullptr);
        files::closeKeepingLocks(a->fd);
    }
    attached_.clear();
}

std::string Database::translate(const std::string& sql, bool* alone)
{
    if (alone)
        *alone = true;
    detail::TranslateContext context;
    context.attach = [this, alone](const std::string& file) {
        if (alone)
            *alone = false;
        return attach(file);
    };
    context.columns = [this, alone](const std::string& schema, const std::string& table) {
        if (alone)
            *alone = false;
        std::vector<std::string> names;
        if (table.empty())
            return names;
        // A name without a file is looked up as the statement will find it: a temporary
        // table of the connection first.
        LayerSpeaking speaking(*this);
        Statement s(db_, "PRAGMA " + (schema == "main" ? std::string() : schema + ".") + "table_info(" + quoteName(table) + ")");
        while (s.step())
            names.push_back(s.column(1).toString());
        return names;
    };
    return detail::translate(sql, context);
}

long Database::run(const std::string& translated, const std::function<void(detail::Statement&)>& bind)
{
    // A changed table layout invalidates the kept column types.
    const std::size_t start = std::min(translated.size(), translated.find_first_not_of(" \t\r\n"));
    for (const char* word : {"ALTER", "DROP", "CREATE"})
        if (strncasecmp(translated.c_str() + start, word, std::strlen(word)) == 0)
            forgetSchema();
    try {
        deleting_.clear();
        Statement s(db_, translated);
        const std::vector<std::string> deletes = deleting_;
        bind(s);
        const long long heardBefore = rowsHeard_;
        const long long changesBefore = sqlite3_total_changes64(db_);
        written_.clear();
        while (s.step()) {
        }
        affected_ = long(sqlite3_changes(db_));
        roundWrittenSingles();
        noteEmptied(changesBefore, heardBefore, deletes);
    } catch (...) {
        detachIdle();
        throw;
    }
    detachIdle();
    return affected_;
}

const std::vector<std::pair<std::string, bool>>& Database::singleColumns(const std::string& schema, const std::string& table)
{
    // Aliases of attached files change meaning; only main's tables are kept.
    const std::string key = schema == "main" ? table : "";
    if (!key.empty())
        if (auto it = singles_.find(key); it != singles_.end())
            return it->second;
    std::vector<std::pair<std::string, bool>> columns;
    LayerSpeaking speaking(*this);
    Statement s(db_, "PRAGMA " + schema + ".table_info(" + quoteName(table) + ")");
    while (s.step())
        columns.push_back({s.column(1).toString(), detail::isSingleType(s.column(2).toString().c_str())});
    return singles_[key] = std::move(columns);
}

// Values a statement wrote into SINGLE columns from its text or from another table (a reach
// read copying the master's rows, a literal default) are stored rounded to float too: a
// column never holds a double that one edit of its row would then round, so a value changes
// only when it is edited.
void Database::roundWrittenSingles()
{
    std::vector<Written> written;
    written.swap(written_);
    roundingWritten_ = true;
    try {
        for (const Written& w : written) {
            // Prepared once per table of main, as a statement run row by row writes it again
            // and again; aliases of attached files change meaning and are prepared each time.
            const std::string key = w.schema == "main" ? w.table : "";
            auto kept = key.empty() ? rounders_.end() : rounders_.find(key);
            std::unique_ptr<detail::Statement> once;
            detail::Statement* rounder = kept == rounders_.end() ? nullptr : kept->second.get();
            if (kept == rounders_.end()) {
                std::string sets, differs;
                for (const auto& [column, single] : singleColumns(w.schema, w.table))
                    if (single) {
                        const std::string c = quoteName(column);
                        sets += (sets.empty() ? "" : ", ") + c + " = jet_single(" + c + ")";
                        differs += (differs.empty() ? "" : " OR ") + c + " IS NOT jet_single(" + c + ")";
                    }
                if (!sets.empty()) {
                    once = std::make_unique<detail::Statement>(db_, "UPDATE " + quoteName(w.schema) + "." +
                                                                        quoteName(w.table) + " SET " + sets +
                                                                        " WHERE rowid BETWEEN ? AND ? AND (" + differs + ")");
                    rounder = once.get();
                }
                if (!key.empty())
                    rounders_[key] = std::move(once);
            }
            if (!rounder)
                continue;
            rounder->reset(); // after a run that failed midway
            rounder->bind({Value(w.low), Value(w.high)});
            while (rounder->step()) {
            }
            rounder->reset();
        }
    } catch (...) {
        roundingWritten_ = false;
        throw;
    }
    roundingWritten_ = false;
}

// Values written into SINGLE columns are stored rounded to float, as they read back.
void Database::roundSingles(const std::string& translated, std::vector<Value>* positional, std::vector<Param>* named)
{
    const bool anyReal = positional ? std::any_of(positional->begin(), positional->end(), [](const Value& v) { return v.isReal(); })
                                    : std::any_of(named->begin(), named->end(), [](const Param& p) { return p.value.isReal(); });
    if (!anyReal)
        return;
    detail::ParameterTargets targets = detail::parameterTargets(translated);
    if (targets.table.empty())
        return;
    const auto& columns = singleColumns(targets.schema, targets.table);
    auto isSingle = [&](const std::string& column, int index) {
        if (index >= 0)
            return index < int(columns.size()) && columns[index].second;
        for (const auto& [name, single] : columns)
            if (name == column)
                return single;
        return false;
    };
    auto round = [](Value& v) {
        if (v.isReal())
            v = Value(v.toSingle());
    };
    if (positional)
        for (std::size_t i = 0; i < targets.positional.size() && i < positional->size(); ++i) {
            if (isSingle(targets.positional[i], targets.positionalIndex[i]))
                round((*positional)[i]);
        }
    if (named)
        for (const auto& [param, column] : targets.named)
            for (auto& p : *named)
                if (strcasecmp(p.name.c_str(), param.c_str()) == 0 && isSingle(column, -1))
                    round(p.value);
}

namespace {

// At most this many action statements are kept prepared per database; text built with its
// values written in would otherwise fill the store.
constexpr std::size_t kKeptActions = 64;

bool startsWith(const std::string& sql, const char* word)
{
    const std::size_t start = std::min(sql.size(), sql.find_first_not_of(" \t\r\n"));
    return strncasecmp(sql.c_str() + start, word, std::strlen(word)) == 0;
}

} // namespace

long Database::runKept(PreparedAction& action, const std::vector<Value>& params)
{
    try {
        const long long heardBefore = rowsHeard_;
        const long long changesBefore = sqlite3_total_changes64(db_);
        written_.clear();
        affected_ = action.execute(params);
        roundWrittenSingles();
        noteEmptied(changesBefore, heardBefore, action.deletes_);
    } catch (...) {
        // Let go of what the failed run holds, as a finalized statement would.
        action.statement_->reset();
        detachIdle();
        throw;
    }
    detachIdle();
    return affected_;
}

long Database::execute(const std::string& sql, const std::vector<Value>& params)
{
    if (auto kept = kept_.find(sql); kept != kept_.end())
        return runKept(kept->second, params);
    bool alone = false;
    std::string translated = translate(sql, &alone);
    // Only a row action whose translation stands on its text alone can be kept: one that
    // attaches a file or expands a table's columns is translated at each run.
    if (alone && (startsWith(translated, "INSERT") || startsWith(translated, "UPDATE") || startsWith(translated, "DELETE"))) {
        std::optional<PreparedAction> action;
        try {
            action.emplace(prepareTranslated(translated));
        } catch (...) {
            detachIdle();
            throw;
        }
        if (kept_.size() >= kKeptActions)
            kept_.clear();
        return runKept(kept_.emplace(sql, std::move(*action)).first->second, params);
    }
    std::vector<Value> values = params;
    roundSingles(translated, &values, nullptr);
    return run(translated, [&](Statement& s) { s.bind(values); });
}

long Database::executeNamed(const std::string& sql, const std::vector<Param>& params)
{
    std::string translated = translate(sql);
    std::vector<Param> values = params;
    roundSingles(translated, nullptr, &values);
    return run(translated, [&](Statement& s) { s.bind(values); });
}

PreparedAction Database::prepare(const std::string& sql) { return prepareTranslated(translate(sql)); }

PreparedAction Database::prepareTranslated(const std::string& translated)
{
    // Which parameters land in SINGLE columns, found once for every run.
    std::vector<bool> singles;
    const detail::ParameterTargets targets = detail::parameterTargets(translated);
    if (!targets.table.empty()) {
        const auto& columns = singleColumns(targets.schema, targets.table);
        for (std::size_t i = 0; i < targets.positional.size(); ++i) {
            const int index = targets.positionalIndex[i];
            bool single = false;
            if (index >= 0)
                single = index < int(columns.size()) && columns[index].second;
            else
                for (const auto& [name, isSingle] : columns)
                    single = single || (isSingle && name == targets.positional[i]);
            singles.push_back(single);
        }
    }
    deleting_.clear();
    PreparedAction action(db_, std::make_unique<Statement>(db_, translated), std::move(singles));
    action.deletes_ = deleting_;
    return action;
}

PreparedAction::PreparedAction(sqlite3* db, std::unique_ptr<Statement> statement, std::vector<bool> singles)
    : db_(db), statement_(std::move(statement)), singles_(std::move(singles))
{
}
PreparedAction::~PreparedAction() = default;
PreparedAction::PreparedAction(PreparedAction&&) noexcept = default;
PreparedAction& PreparedAction::operator=(PreparedAction&&) noexcept = default;

long PreparedAction::execute(std::vector<Value> params)
{
    for (std::size_t i = 0; i < singles_.size() && i < params.size(); ++i)
        if (singles_[i] && params[i].isReal())
            params[i] = Value(params[i].toSingle());
    statement_->reset();
    statement_->bind(params);
    while (statement_->step()) {
    }
    return long(sqlite3_changes(db_));
}

namespace {

std::string reportedText(const std::string& file, int error)
{
    return "ただし、その書き込みでディスクがエラーを報告しました。" + files::causeText(file, error) +
           "ディスクが直るまでに電源が切れると、この変更が失われることがあります。";
}

} // namespace

NotDurable::NotDurable(const std::string& file, int error)
    : msg::StoredNotDurable(ErrEngine, StoredCommit::notDurable(file, reportedText(file, error)))
{
}

Error noCurrentRecord(const std::string& detail)
{
    return Error(ErrNoCurrentRecord, msg::errorText(ErrNoCurrentRecord) + detail);
}

Cursor::Cursor(std::unique_ptr<Statement> statement) : statement_(std::move(statement)) {}
Cursor::~Cursor() = default;
Cursor::Cursor(Cursor&&) noexcept = default;
Cursor& Cursor::operator=(Cursor&&) noexcept = default;

bool Cursor::next()
{
    if (statement_ && statement_->step())
        return true;
    // The engine would start the statement over on another step.
    statement_.reset();
    return false;
}

const Statement& Cursor::row() const
{
    if (!statement_)
        throw noCurrentRecord();
    return *statement_;
}

bool Cursor::isNull(int column) const { return row().columnIsNull(column); }

bool Cursor::isText(int column) const { return row().columnIsText(column); }

Value Cursor::value(int column) const { return row().column(column); }

std::int64_t Cursor::toLong(int column) const { return row().columnLong(column); }

double Cursor::toDouble(int column) const { return row().columnDouble(column); }

std::optional<double> Cursor::toDoubleOrNull(int column) const { return row().columnDoubleOrNull(column); }

std::string_view Cursor::text(int column) const { return row().columnText(column, numberText_); }

Cursor Database::openCursor(const std::string& sql, const std::vector<Value>& params)
{
    auto statement = std::make_unique<Statement>(db_, translate(sql));
    statement->bind(params);
    return Cursor(std::move(statement));
}

Value Database::scalar(const std::string& sql, const std::vector<Value>& params)
{
    Statement s(db_, translate(sql));
    s.bind(params);
    Value v = s.step() ? s.column(0) : Value();
    return v;
}

void Database::ensureQueryTable()
{
    std::string sql = std::string("CREATE TABLE IF NOT EXISTS ") + kQueryTable +
                      " (Name TEXT PRIMARY KEY, SQL TEXT NOT NULL, Parameters TEXT NOT NULL DEFAULT '')";
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string message = err ? err : "";
        sqlite3_free(err);
        throw Error(ErrEngine, message);
    }
}

QueryDef Database::createQueryDef(const std::string& name, const std::string& sql, const std::vector<std::string>& parameters)
{
    if (name.empty())
        return QueryDef(*this, name, sql, parameters);
    ensureQueryTable();
    if (queryDefExists(name))
        throw Error(ErrObjectExists, "オブジェクト '" + name + "' は既に存在します。");
    std::string joinedNames;
    for (const auto& p : parameters)
        joinedNames += (joinedNames.empty() ? "" : ";") + p;
    Statement s(db_, std::string("INSERT INTO ") + kQueryTable + " (Name, SQL, Parameters) VALUES (?, ?, ?)");
    s.bind(std::vector<Value>{name, sql, joinedNames});
    s.step();
    return QueryDef(*this, name, sql, parameters);
}

bool Database::queryDefExists(const std::string& name)
{
    if (!tableExists(kQueryTable))
        return false;
    return !scalar(std::string("SELECT 1 FROM ") + kQueryTable + " WHERE Name = ?", {name}).isNull();
}

QueryDef Database::queryDef(const std::string& name)
{
    if (tableExists(kQueryTable)) {
        Statement s(db_, std::string("SELECT SQL, Parameters FROM ") + kQueryTable + " WHERE Name = ?");
        s.bind(std::vector<Value>{name});
        if (s.step()) {
            std::vector<std::string> parameters;
            std::string list = s.column(1).toString();
            std::size_t start = 0;
            while (start < list.size()) {
                std::size_t end = list.find(';', start);
                if (end == std::string::npos)
                    end = list.size();
                parameters.push_back(list.substr(start, end - start));
                start = end + 1;
            }
            return QueryDef(*this, name, s.column(0).toString(), parameters);
        }
    }
    throw Error(ErrItemNotFound, "クエリ '" + name + "' はこのコレクションにありません。");
}

void Database::deleteQueryDef(const std::string& name)
{
    if (!queryDefExists(name))
        throw Error(ErrItemNotFound, "クエリ '" + name + "' はこのコレクションにありません。");
    Statement s(db_, std::string("DELETE FROM ") + kQueryTable + " WHERE Name = ?");
    s.bind(std::vector<Value>{name});
    s.step();
}

std::vector<std::string> Database::queryDefNames()
{
    std::vector<std::string> names;
    if (!tableExists(kQueryTable))
        return names;
    Statement s(db_, std::string("SELECT Name FROM ") + kQueryTable + " ORDER BY rowid");
    while (s.step())
        names.push_back(s.column(0).toString());
    return names;
}

std::vector<std::string> Database::tableNames()
{
    std::vector<std::string> names;
    Statement s(db_, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                     "AND name <> ? ORDER BY rowid");
    s.bind(std::vector<Value>{kQueryTable});
    while (s.step())
        names.push_back(s.column(0).toString());
    return names;
}

bool Database::tableExists(const std::string& name)
{
    return !scalar("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", {name}).isNull();
}

std::vector<FieldInfo> Database::fields(const std::string& table)
{
    std::vector<FieldInfo> out;
    LayerSpeaking speaking(*this);
    Statement s(db_, "PRAGMA table_info(" + quoteName(table) + ")");
    while (s.step())
        out.push_back({s.column(1).toString(), s.column(2).toString(), s.column(5).toLong() > 0});
    if (out.empty())
        throw Error(ErrTableNotFound, "入力テーブル '" + table + "' が見つかりません。");
    return out;
}

void Database::forgetSchema()
{
    singles_.clear();
    rounders_.clear();
    kept_.clear();
}

void Database::addColumn(const std::string& table, const std::string& column, const std::string& jetType)
{
    execute("ALTER TABLE " + quoteName(table) + " ADD COLUMN " + quoteName(column) + " " + jetType);
}

int Database::refuseOutsideTransaction(void* self)
{
    // Called at every commit: the guard's own commit has a transaction open and never gets here lost.
    auto* db = static_cast<Database*>(self);
    detail::refusedCommit.clear();
    if (db->depth_ > 0 && db->lost_)
        return 1;
    if (db->depth_ == 0)
        if (std::string refused = db->writtenOutside(); !refused.empty()) {
            detail::refusedCommit = refused;
            return 1;
        }
    db->noteCommit();
    detail::commitBegins();
    return 0;
}

std::string Database::transactionOpenHere()
{
    const std::lock_guard lock(liveMutex());
    for (const Database* db : liveDatabases())
        if (db->depth_ > 0 && db->transactionThread_ == std::this_thread::get_id())
            return db->path_;
    return {};
}

std::string Database::writtenOutside() const
{
    const std::lock_guard lock(liveMutex());
    const auto open = std::find_if(liveDatabases().begin(), liveDatabases().end(),
                                   [this](const Database* other) { return other != this && other->depth_ > 0; });
    if (open == liveDatabases().end())
        return {};
    std::vector<std::string> schemas{"main"};
    for (const auto& a : attached_)
        schemas.push_back(a->alias);
    for (const std::string& schema : schemas)
        if (sqlite3_txn_state(db_, schema.c_str()) == SQLITE_TXN_WRITE)
            return "ファイル '" + detail::schemaFile(db_, schema) + "' は、ファイル '" + (*open)->path_ +
                   "' のトランザクションの書き込み先にありません。書き込むファイルをすべてトランザクションに含めてください。";
    return {};
}

void Database::noteRowChange(void* self, int op, const char* schema, const char* table, long long rowid)
{
    auto* db = static_cast<Database*>(self);
    ++db->rowsHeard_;
    if (op != SQLITE_DELETE && !db->roundingWritten_) {
        auto& written = db->written_;
        if (!written.empty() && written.back().table == table && written.back().schema == schema) {
            written.back().low = std::min(written.back().low, rowid);
            written.back().high = std::max(written.back().high, rowid);
        } else {
            written.push_back({schema, table, rowid, rowid});
        }
    }
    auto& changed = db->changedSchemas_;
    for (auto it = changed.rbegin(); it != changed.rend(); ++it)
        if (it->first == schema)
            return;
    changed.emplace_back(schema, schema);
}

int Database::noteAction(void* self, int action, const char*, const char*, const char* schema, const char*)
{
    auto* db = static_cast<Database*>(self);
    // A transaction begun or ended by a statement of a caller's would escape the guard's
    // rollback on every path out of a user action.
    if ((action == SQLITE_TRANSACTION || action == SQLITE_SAVEPOINT || action == SQLITE_ATTACH ||
         action == SQLITE_DETACH || action == SQLITE_PRAGMA) &&
        speakingFor != db)
        return SQLITE_DENY;
    if (action == SQLITE_DELETE && schema)
        db->deleting_.emplace_back(schema);
    return SQLITE_OK;
}

long Database::executeForGuard(const std::string& sql)
{
    LayerSpeaking speaking(*this);
    return execute(sql);
}

int Database::execForGuard(const char* sql)
{
    LayerSpeaking speaking(*this);
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
}

void Database::noteEmptied(long long changesBefore, long long heardBefore, const std::vector<std::string>& deletes)
{
    // Rows changed that the row hook never heard of: a table emptied whole.
    if (sqlite3_total_changes64(db_) - changesBefore > rowsHeard_ - heardBefore)
        for (const std::string& schema : deletes)
            noteSchemaChanged(schema);
}

void Database::noteSchemaChanged(const std::string& schema)
{
    if (sqlite3_get_autocommit(db_)) {
        tellListener({schema});
        return;
    }
    for (const auto& changed : changedSchemas_)
        if (changed.second == schema)
            return;
    changedSchemas_.emplace_back(nullptr, schema);
}

void Database::tellListener(const std::vector<std::string>& schemas)
{
    if (!committed_ || !*committed_)
        return;
    try {
        std::vector<std::string> written;
        std::error_code ec;
        for (const std::string& schema : schemas) {
            if (schema == "main")
                written.push_back(fs::weakly_canonical(path_, ec).string());
            for (const auto& a : attached_)
                if (a->alias == schema)
                    written.push_back(a->file);
        }
        if (!written.empty())
            (*committed_)(written);
    } catch (...) {
        // A listener's failure is no reason to undo the user's change.
    }
}

void Database::noteCommit()
{
    // A transaction that only read, or took its write lock and wrote nothing, changed no row.
    std::vector<std::string> schemas;
    for (const auto& changed : changedSchemas_)
        schemas.push_back(changed.second);
    changedSchemas_.clear();
    tellListener(schemas);
}

void Database::noteRollback(void* self)
{
    auto* db = static_cast<Database*>(self);
    // The rows rolled back changed nothing that a later commit should report.
    db->changedSchemas_.clear();
    if (db->depth_ > 0 && !db->rollingBack_)
        db->lost_ = true;
}

void Database::beginTrans()
{
    if (depth_ > 0) {
        if (lost_)
            throw Error(ErrEngine, detail::kLostTransaction);
        executeForGuard("SAVEPOINT jet_trans" + std::to_string(depth_ + 1));
        ++depth_;
    } else
        beginOutermost({this});
}

void Database::beginOutermost(const std::vector<Database*>& dbs)
{
    detail::takeInTurn(
        dbs.size(), [&](std::size_t i) { return dbs[i]->tryBegin(); },
        [&](std::size_t i) {
            dbs[i]->depth_ = 0; // rolled back by this layer, not lost
            dbs[i]->execForGuard("ROLLBACK");
        },
        [&](std::size_t i) { return dbs[i]->db_; },
        [&](std::size_t i, int rc) {
            return rc == SQLITE_BUSY ? Error(ErrLocked, detail::lockedText(dbs[i]->db_, dbs[i]->path_))
                                     : detail::engineError(dbs[i]->db_, rc, "BEGIN IMMEDIATE");
        });
}

bool Database::written() const
{
    // The write lock is taken at the start; SQLite opens the journal at the first page changed.
    sqlite3_file* journal = nullptr;
    return sqlite3_txn_state(db_, "main") == SQLITE_TXN_WRITE &&
           sqlite3_file_control(db_, "main", SQLITE_FCNTL_JOURNAL_POINTER, &journal) == SQLITE_OK && journal &&
           journal->pMethods;
}

int Database::tryBegin()
{
    // The write lock is taken as the transaction begins, before anything is read: SQLite
    // refuses a read transaction's later turn to writing at once, without a wait, whenever
    // another program writes the file. A file opened read-only is never written.
    sqlite3_busy_handler(db_, nullptr, nullptr);
    const int rc = execForGuard(sqlite3_db_readonly(db_, "main") ? "BEGIN" : "BEGIN IMMEDIATE");
    sqlite3_busy_handler(db_, &detail::waitForLock, db_);
    if (rc == SQLITE_OK) {
        depth_ = 1;
        transactionThread_ = std::this_thread::get_id();
    } else if (!sqlite3_get_autocommit(db_))
        execForGuard("ROLLBACK");
    return rc;
}

void Database::beginReading()
{
    const int rc = execForGuard("BEGIN");
    if (rc != SQLITE_OK)
        throw detail::engineError(db_, rc, "BEGIN");
    depth_ = 1;
    transactionThread_ = std::this_thread::get_id();
    // A write left off the transaction's list fails at once: it would take the file's write
    // lock only now, waiting for another program writing it while holding the others.
    execForGuard("PRAGMA query_only = 1");
    readingOnly_ = true;
}

void Database::endReading()
{
    if (depth_ == 0 && readingOnly_) {
        execForGuard("PRAGMA query_only = 0");
        readingOnly_ = false;
    }
}

StoredCommit Database::commitTrans()
{
    if (depth_ == 0)
        throw Error(ErrNoTransaction, "トランザクションが開始されていません。");
    if (lost_)
        throw Error(ErrEngine, detail::kLostTransaction);
    StoredCommit outcome = StoredCommit::committed();
    try {
        executeForGuard(depth_ == 1 ? std::string("COMMIT") : "RELEASE jet_trans" + std::to_string(depth_));
    } catch (const NotDurable& kept) {
        // Kept: the transaction is over, nothing is left to roll back.
        depth_ = 1;
        lost_ = false;
        outcome = kept.outcome();
    }
    --depth_;
    endReading();
    detachIdle();
    return outcome;
}

void Database::rollback()
{
    if (depth_ == 0)
        throw Error(ErrNoTransaction, "トランザクションが開始されていません。");
    rollingBack_ = true;
    try {
        if (lost_) {
            // Nothing of the transaction is left to undo.
        } else if (depth_ > 1) {
            const std::string name = "jet_trans" + std::to_string(depth_);
            executeForGuard("ROLLBACK TO " + name);
            executeForGuard("RELEASE " + name);
        } else if (!sqlite3_get_autocommit(db_)) {
            // The outermost level ends the transaction without a commit, so that the file is
            // left byte for byte as it was.
            executeForGuard("ROLLBACK");
        }
    } catch (...) {
        rollingBack_ = false;
        throw;
    }
    rollingBack_ = false;
    if (--depth_ == 0)
        lost_ = false;
    endReading();
    detachIdle();
}

// ---------------------------------------------------------------- workspace

std::shared_ptr<Database> Workspace::openDatabase(const std::string& path, Database::Mode mode)
{
    auto db = Database::open(path, mode);
    db->committed_ = committed_;
    databases_.push_back(db);
    return db;
}

void Workspace::onCommit(std::function<void(const std::vector<std::string>& files)> listener)
{
    *committed_ = std::move(listener);
}

void Workspace::beginTrans(const std::vector<Database*>* writes)
{
    std::vector<std::shared_ptr<Database>> open;
    for (auto& weak : databases_)
        if (auto db = weak.lock(); db && db->isOpen())
            open.push_back(db);
    // Every program takes the files' write locks in one order.
    std::sort(open.begin(), open.end(), [](const auto& a, const auto& b) { return a->path() < b->path(); });
    const auto written = [&](const Database* db) {
        return !writes || std::find(writes->begin(), writes->end(), db) != writes->end();
    };
    std::vector<Database*> begun;
    for (const auto& db : open)
        if (db->transactionDepth() == 0 && written(db.get()))
            begun.push_back(db.get());
    Database::beginOutermost(begun);
    try {
        for (const auto& db : open)
            if (db->transactionDepth() == 0) {
                db->beginReading();
                begun.push_back(db.get());
            }
        for (const auto& db : open)
            if (std::find(begun.begin(), begun.end(), db.get()) == begun.end()) {
                db->beginTrans();
                begun.push_back(db.get());
            }
    } catch (...) {
        for (Database* db : begun)
            try {
                db->rollback();
            } catch (...) {
            }
        throw;
    }
    ++depth_;
}

StoredCommit Workspace::commitTrans()
{
    if (depth_ == 0)
        throw Error(ErrNoTransaction, "トランザクションが開始されていません。");
    std::vector<std::shared_ptr<Database>> writing;
    StoredCommit outcome = StoredCommit::committed();
    for (auto& weak : databases_)
        if (auto db = weak.lock(); db && db->isOpen() && db->transactionDepth() > 0) {
            if (depth_ == 1 && db->written())
                writing.push_back(db);
            else
                outcome = outcome.then(db->commitTrans());
        }
    // Locked in the order the transaction began in.
    std::sort(writing.begin(), writing.end(), [](const auto& a, const auto& b) { return a->path() < b->path(); });
    if (writing.size() == 1)
        outcome = outcome.then(writing.front()->commitTrans());
    else if (writing.size() > 1)
        outcome = outcome.then(commitTogether(writing));
    --depth_;
    return outcome;
}


void Workspace::rollback()
{
    if (depth_ == 0)
        throw Error(ErrNoTransaction, "トランザクションが開始されていません。");
    for (auto& weak : databases_)
        if (auto db = weak.lock(); db && db->isOpen() && db->transactionDepth() > 0)
            db->rollback();
    --depth_;
}

// ---------------------------------------------------------------- transaction guard

Transaction::Transaction(Database& db) : db_(&db)
{
    db.beginTrans();
    open_ = true;
}

Transaction::Transaction(Workspace& ws, LockingEveryFile) : ws_(&ws)
{
    ws.beginTrans();
    open_ = true;
}

Transaction::Transaction(Workspace& ws, const std::vector<Database*>& writes) : ws_(&ws)
{
    ws.beginTrans(&writes);
    open_ = true;
}

Transaction::~Transaction()
{
    if (!open_)
        return;
    // A destructor may run while an exception unwinds: a failing rollback is not thrown on.
    try {
        rollback();
    } catch (...) {
    }
}

StoredCommit Transaction::commit()
{
    if (!open_)
        throw Error(ErrNoTransaction, "トランザクションが開始されていません。");
    StoredCommit outcome = db_ ? db_->commitTrans() : ws_->commitTrans();
    open_ = false;
    return outcome;
}

void Transaction::rollback()
{
    if (!open_)
        throw Error(ErrNoTransaction, "トランザクションが開始されていません。");
    open_ = false;
    if (db_)
        db_->rollback();
    else
        ws_->rollback();
}

// ---------------------------------------------------------------- schema helper

namespace {

std::string columnList(const std::vector<ColumnDef>& columns)
{
    std::string list;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        list += (i ? ", " : "") + quoteName(columns[i].name) + " " + columns[i].type;
        // Jet compared, sorted and keyed text without regard to case.
        if (columns[i].type.find("TEXT") != std::string::npos)
            list += " COLLATE NOCASE";
    }
    return list;
}

} // namespace

void createTemporaryTable(Database& db, const std::string& table, const std::vector<ColumnDef>& columns)
{
    db.execute("DROP TABLE IF EXISTS temp." + quoteName(table));
    db.execute("CREATE TEMP TABLE " + quoteName(table) + " (" + columnList(columns) + ")");
}

void createTable(Database& db, const std::string& table, const std::vector<ColumnDef>& columns,
                 const std::vector<std::string>& primaryKey, const std::string& constraint)
{
    std::string sql = "CREATE TABLE " + quoteName(table) + " (" + columnList(columns);
    if (!primaryKey.empty()) {
        sql += ", CONSTRAINT " + constraint + " PRIMARY KEY (";
        for (std::size_t i = 0; i < primaryKey.size(); ++i)
            sql += (i ? ", " : "") + quoteName(primaryKey[i]);
        sql += ")";
    }
    sql += ")";
    db.execute(sql);
}

// ---------------------------------------------------------------- compaction

namespace {

// The free pages of the database, read in a transaction left open: while it lasts no
// writer commits.
std::int64_t freePagesHeld(sqlite3* db)
{
    Statement begin(db, "BEGIN");
    begin.step();
    Statement freePages(db, "PRAGMA freelist_count");
    return freePages.step() ? freePages.columnLong(0) : -1;
}

// A compacted copy of `source` written beside `target` and renamed over it once whole;
// `lockFd`, the lock held on `source`, is released either way. Without free pages the file is
// as small as a rebuild would make it: compacted in place it stays as it is, and a copy takes
// its bytes as they stand (rebuilding every table and index of a long reach takes ten times
// as long). Otherwise VACUUM INTO rebuilds it.
// With a `batch`, the copy's flush is left to it.
void compactInto(const std::string& source, const std::string& target, int lockFd, files::BatchedFlushes* batch)
{
    sqlite3* db = nullptr;
    std::string temp;
    auto cleanUp = [&] {
        sqlite3_close(db);
        if (!temp.empty())
            discard(files::remove(temp), DiscardReason::FinishedLater);
        files::closeKeepingLocks(lockFd);
    };
    try {
        if (sqlite3_open_v2(source.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw Error(ErrCannotOpen, "ファイル '" + source + "' を開けません。");
        // The copy takes the source's sync setting; it is flushed once before its rename,
        // so syncing it here as well only waits twice. The source is read in place.
        sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "PRAGMA mmap_size = 1073741824", nullptr, nullptr, nullptr);
        const bool compactAlready = freePagesHeld(db) == 0;
        if (compactAlready && source == target) {
            cleanUp();
            return;
        }
        // Beside the target, under the name its next open removes when a kill leaves it; on
        // the same file system, so the finished copy is renamed into place, not copied back.
        temp = files::reservePrivate(target + files::kReplacingSuffix);
        if (temp.empty())
            throw Error(ErrCannotOpen, files::notWrittenText(target, errno));
        if (compactAlready) {
            if (files::writeWhole(temp, [&](std::ostream& out) { files::copyInto(out, source); }) != files::Replaced::Done)
                throw Error(ErrEngine, files::notWrittenText(target, errno));
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        } else {
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            try {
                Statement s(db, "VACUUM INTO ?");
                s.bind(std::vector<Value>{Value(temp)});
                s.step();
            } catch (...) {
                // The copy is what could not be written: the box names the file it stands for.
                const int rc = sqlite3_extended_errcode(db);
                const int err = sqlite3_system_errno(db);
                if ((rc & 0xff) == SQLITE_FULL)
                    throw Error(ErrEngine, files::notWrittenText(target, ENOSPC));
                if ((rc & 0xff) == SQLITE_IOERR)
                    throw Error(ErrEngine, files::notWrittenText(target, err ? err : EIO));
                throw;
            }
        }
        sqlite3_close(db);
        db = nullptr;
        if ((batch ? files::putInPlace(temp, target, *batch) : files::putInPlace(temp, target)) != files::Replaced::Done)
            throw Error(ErrCannotOpen, "ファイル '" + target + "' を置き換えられません。" + files::causeText(target, errno));
    } catch (const Error&) {
        cleanUp();
        throw;
    } catch (const std::exception& e) {
        cleanUp();
        throw Error(ErrEngine, e.what());
    }
    files::closeKeepingLocks(lockFd);
}

} // namespace

void compact(const std::string& path)
{
    std::string file = files::resolve(path);
    checkDatabaseFile(file);
    int fd = lockFile(file, true);
    if (fd < 0)
        throw inUse(file);
    compactInto(file, file, fd, nullptr);
}

void compactCopy(const std::string& from, const std::string& to, files::BatchedFlushes& batch)
{
    std::string source = files::resolve(from);
    checkDatabaseFile(source);
    // Read as any reader does: only a compaction of the source holds it alone.
    int fd = lockFile(source, false);
    if (fd < 0)
        throw inUse(source);
    compactInto(source, files::resolve(to), fd, &batch);
}

// Here, not in platform/jet/testing, as it is the one road to the layer's switch; a production
// call of it still leaves its name in the caller's object for the dependency check.
Value testing::TestHooks::pragma(Database& db, const std::string& pragma)
{
    LayerSpeaking speaking(db);
    return db.scalar("PRAGMA " + pragma);
}

} // namespace jet
