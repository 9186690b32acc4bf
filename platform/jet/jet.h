#pragma once
// A small DAO-like layer on SQLite 3: databases opened by path, recordsets, saved
// queries, nested transactions and compaction, with the engine's error numbers.
//
// SQL is the Jet dialect the programs were written in, translated where SQLite differs:
//   DELETE * FROM t            -> DELETE FROM t
//   SELECT [DISTINCTROW] TOP n -> SELECT ... LIMIT n
//   INSERT INTO t IN "<file>"  -> the file is attached and the statement targets it
//   DELETE FROM t IN "<file>", UPDATE t IN "<file>" SET -> likewise
//   FROM t IN "<file>", u      -> the file is attached and t read from it
//   UPDATE a INNER JOIN b ON c SET b.x = v WHERE w -> UPDATE b SET x = v FROM a WHERE c AND w
//   INSERT INTO t [IN ..] SELECT * | s.* FROM ...  -> columns named on both sides and
//                                 matched by name, as Jet matched them
// Values from people or files are bound as parameters (`?` or `:name`), never spliced.
//
// Column types keep their Jet names in the schema (LONG, INTEGER, SINGLE, DOUBLE, BYTE,
// TEXT(n), DATETIME). A SINGLE column is read back rounded to float, and reals written
// into it as parameters or through a recordset are stored rounded, so numbers behave as
// they did. DATETIME holds text "yyyy/mm/dd hh:nn:ss".
#include "platform/msg/trapped.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <string_view>
#include <vector>

struct sqlite3;

namespace files {
class BatchedFlushes;
}

namespace jet {
namespace detail {
class Statement;
}
namespace testing {
class TestHooks;
}

// Error numbers of the original engine, kept because callers test them.
enum ErrorCode : int {
    ErrObjectExists = 3012,       // a saved query or table of that name exists
    ErrNoCurrentRecord = 3021,
    ErrDuplicateKey = 3022,
    ErrFileNotFound = 3024,
    ErrFileInUse = 3045,          // file open elsewhere (or exclusively)
    ErrCannotOpen = 3051,
    ErrTooFewParameters = 3061,
    ErrTableNotFound = 3078,
    ErrSyntax = 3075,
    ErrRecordDeleted = 3167,
    ErrLocked = 3186,             // locked by another user
    ErrDatabaseExists = 3204,
    ErrNotUpdatable = 3027,
    ErrNoTransaction = 3034,
    ErrNotEditing = 3020,
    ErrNotSupported = 3251,
    ErrIndexNotFound = 3800,
    ErrItemNotFound = 3265,       // no field, index or saved query of that name
    ErrNotADatabase = 3343,       // not an SQLite file
    ErrEngine = 3000,             // any other engine failure
};

// Error handlers read the number back through msg::trappedError().
class Error : public msg::NumberedError {
public:
    Error(int number, const std::string& description) : msg::NumberedError(number, description) {}
};

// 3021 with the error table's text, followed by `detail` as given.
Error noCurrentRecord(const std::string& detail = {});

// What a commit left in the databases (see msg::CommitOutcome): a guard's commit returns the
// commit it stored (one that stored nothing throws).
using CommitOutcome = msg::CommitOutcome;
using StoredCommit = msg::StoredCommit;

// A statement that commits by itself, outside any transaction, and that the database kept
// although the disk reported an error as the commit was made durable (the flush of the folder
// once the journal was gone): the change is stored, not rolled back, and the trap finishes it as
// stored (msg::StoredNotDurable). A guard's commit returns this as its outcome instead
// (Transaction::commit).
class NotDurable : public msg::StoredNotDurable {
public:
    // `file`: the database whose commit it was; `error`: the errno the disk reported.
    NotDurable(const std::string& file, int error);
    const std::string& file() const { return outcome().file(); }
    // What the disk reported, for a box that first says what was stored.
    const std::string& diskText() const { return outcome().diskText(); }
};

// A field value: Null, whole number, real or text.
class Value {
public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(int v) : kind_(Kind::Integer), i_(v) {}
    Value(long v) : kind_(Kind::Integer), i_(v) {}
    Value(long long v) : kind_(Kind::Integer), i_(v) {}
    Value(bool v) : kind_(Kind::Integer), i_(v ? -1 : 0) {}
    Value(double v) : kind_(Kind::Real), d_(v) {}
    // A float is stored as the double of the float, the SINGLE value exactly.
    Value(float v) : kind_(Kind::Real), d_(double(v)) {}
    Value(std::string v) : kind_(Kind::Text), s_(std::move(v)) {}
    Value(const char* v) : kind_(Kind::Text), s_(v) {}

    bool isNull() const { return kind_ == Kind::Null; }
    bool isInteger() const { return kind_ == Kind::Integer; }
    bool isReal() const { return kind_ == Kind::Real; }
    bool isText() const { return kind_ == Kind::Text; }
    // Conversions as Visual Basic made them: Null gives 0 / "", text that is a number
    // converts, other text gives 0.
    std::int64_t toLong() const;
    int toInt() const { return int(toLong()); }
    double toDouble() const;
    float toSingle() const { return float(toDouble()); }
    std::string toString() const;
    bool operator==(const Value& o) const
    {
        return kind_ == o.kind_ && i_ == o.i_ && (d_ == o.d_ || (d_ != d_ && o.d_ != o.d_)) && s_ == o.s_;
    }

private:
    friend class detail::Statement;
    enum class Kind : unsigned char { Null, Integer, Real, Text };
    Kind kind_ = Kind::Null;
    std::int64_t i_ = 0;
    double d_ = 0;
    std::string s_;
};

// A named parameter and its value (the name without the colon).
struct Param {
    std::string name;
    Value value;
};

struct FieldInfo {
    std::string name;
    std::string type;   // the declared Jet type, "LONG", "TEXT(19)", ...
    bool primaryKey = false;
};

enum class RecordsetType { Table, Dynaset, Snapshot };

class Database;

// Rows are read when the recordset opens; a table-type or single-table dynaset writes
// each Update and Delete through at once. A recordset must not outlive its database.
class Recordset {
public:
    Recordset(Recordset&&) noexcept;
    Recordset& operator=(Recordset&&) noexcept;
    ~Recordset();

    bool isBOF() const;
    bool isEOF() const;
    long RecordCount() const;
    long AbsolutePosition() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();

    int fieldCount() const;
    std::string fieldName(int index) const;
    // Field of the current record by name (without regard to ASCII case) or index.
    Value field(const std::string& name) const;
    Value field(int index) const;
    Value operator[](const std::string& name) const { return field(name); }
    bool hasField(const std::string& name) const;

    // Editing: AddNew or Edit, set fields, Update. CancelUpdate drops the buffer.
    void AddNew();
    void Edit();
    void set(const std::string& name, const Value& value);
    void Update();
    void CancelUpdate();
    void Delete();
    bool updatable() const;

    // Table-type recordsets: the index is "PrimaryKey"; Seek compares the key columns
    // with "=", ">=", ">", "<=" or "<" and sets NoMatch.
    void setIndex(const std::string& name);
    void Seek(const std::string& comparison, const std::vector<Value>& key);
    bool NoMatch() const;
    // The first (or next after the current) record whose field equals the value, text
    // compared without regard to ASCII case; sets NoMatch and stays put when none.
    void FindFirst(const std::string& field, const Value& value);
    void FindNext(const std::string& field, const Value& value);

    void Close();

    // Made by Database::openRecordset.
    struct Impl;
    explicit Recordset(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> d;
};

// A saved (or unnamed) query with its parameters.
class QueryDef {
public:
    const std::string& name() const { return name_; }
    const std::string& sql() const { return sql_; }
    const std::vector<std::string>& parameterNames() const { return parameters_; }
    void setParameter(const std::string& name, const Value& value);
    // By position, from 0: some callers set "the first parameter".
    void setParameter(std::size_t index, const Value& value);
    void execute();
    Recordset openRecordset(RecordsetType type = RecordsetType::Dynaset);
    long recordsAffected() const { return affected_; }

private:
    friend class Database;
    QueryDef(Database& db, std::string name, std::string sql, std::vector<std::string> parameters);
    std::vector<Param> bound() const;
    Database* db_;
    std::string name_;
    std::string sql_;
    std::vector<std::string> parameters_;
    std::vector<Value> values_;
    long affected_ = 0;
};

// A forward-only read of a SELECT for bulk reads: rows come from the engine one at a time
// and nothing is kept, so a reach of thousands of sections is read in one pass. Columns
// are taken by position, in the order the SELECT names them. A cursor must not outlive
// its database.
class Cursor {
public:
    ~Cursor();
    Cursor(Cursor&&) noexcept;
    Cursor& operator=(Cursor&&) noexcept;
    // Moves to the next row (the first on the first call); false after the last.
    bool next();
    bool isNull(int column) const;
    // Whether the value is text, as value(column).isText() tells without making the Value.
    bool isText(int column) const;
    // The value, a SINGLE column's rounded to float.
    Value value(int column) const;
    // The same conversions as Value's, read straight from the row without making a Value:
    // a reach's hundreds of thousands of points are read a column at a time.
    std::int64_t toLong(int column) const;
    double toDouble(int column) const;
    // toDouble, or nothing for Null: a required value is checked in the same read.
    std::optional<double> toDoubleOrNull(int column) const;
    // Text as stored (Null gives ""; a number, Value's text of it), valid until next().
    std::string_view text(int column) const;

private:
    friend class Database;
    explicit Cursor(std::unique_ptr<detail::Statement> statement);
    const detail::Statement& row() const;
    std::unique_ptr<detail::Statement> statement_;
    mutable std::string numberText_; // text() of a number column
};

// An action statement translated and prepared once, then run once per set of values: the
// bulk write of many rows in one transaction. Values for SINGLE columns are rounded as
// Database::execute rounds them. It must not outlive its database.
class PreparedAction {
public:
    ~PreparedAction();
    PreparedAction(PreparedAction&&) noexcept;
    PreparedAction& operator=(PreparedAction&&) noexcept;
    // Runs the statement with the values; returns the rows affected.
    long execute(std::vector<Value> params);

private:
    friend class Database;
    PreparedAction(sqlite3* db, std::unique_ptr<detail::Statement> statement, std::vector<bool> singles);
    sqlite3* db_;
    std::unique_ptr<detail::Statement> statement_;
    std::vector<bool> singles_; // by parameter position
    std::vector<std::string> deletes_; // the schemas it deletes from
};

class Workspace;

class Database {
public:
    enum class Mode { Shared, Exclusive, ReadOnly };

    // Opens an existing SQLite file; a missing file (3024), one that is not SQLite
    // (3343, nothing written to it) or one in use exclusively elsewhere (3045) fails
    // with a message naming the file.
    static std::shared_ptr<Database> open(const std::string& path, Mode mode = Mode::Shared);
    // Creates a new empty database file; an existing file fails (3204).
    static std::shared_ptr<Database> create(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::string& path() const { return path_; }
    void close();
    bool isOpen() const { return db_ != nullptr; }

    // Runs an action statement (Jet dialect); returns the rows affected.
    long execute(const std::string& sql, const std::vector<Value>& params = {});
    // With named parameters (:name).
    long executeNamed(const std::string& sql, const std::vector<Param>& params);
    long recordsAffected() const { return affected_; }

    // A SELECT, or a table name (a table-type recordset when type is Table).
    Recordset openRecordset(const std::string& sqlOrTable, RecordsetType type = RecordsetType::Dynaset,
                            const std::vector<Value>& params = {});
    Recordset openRecordsetNamed(const std::string& sql, RecordsetType type, const std::vector<Param>& params);
    // A forward-only read (Jet dialect).
    Cursor openCursor(const std::string& sql, const std::vector<Value>& params = {});
    // The first column of the first row; Null when there is none.
    Value scalar(const std::string& sql, const std::vector<Value>& params = {});
    // An action statement (Jet dialect, positional parameters, no IN "<file>" copies)
    // prepared for running many times.
    PreparedAction prepare(const std::string& sql);

    // Saved queries, kept in a table of the layer's own. An empty name makes a query that
    // is not saved.
    QueryDef createQueryDef(const std::string& name, const std::string& sql,
                            const std::vector<std::string>& parameters = {});
    QueryDef queryDef(const std::string& name);
    bool queryDefExists(const std::string& name);
    void deleteQueryDef(const std::string& name);
    std::vector<std::string> queryDefNames();

    // Schema.
    std::vector<std::string> tableNames();
    bool tableExists(const std::string& name);
    std::vector<FieldInfo> fields(const std::string& table);
    void addColumn(const std::string& table, const std::string& column, const std::string& jetType);

    int transactionDepth() const { return depth_; }

private:
    // Transactions of this database alone, opened only by the guard (jet::Transaction), so
    // that none is left open; a Workspace spans its databases. The outermost one takes the
    // file's write lock as it begins, waiting while another program holds it, so that what it
    // reads stays so until it commits.
    friend class Transaction;
    void beginTrans();
    // Begins the outermost transaction of each, their write locks taken in turn without waiting
    // while holding one (see takeInTurn in lockwait.cpp).
    static void beginOutermost(const std::vector<Database*>& dbs);
    // BEGIN IMMEDIATE without waiting: SQLITE_BUSY while another program writes the file.
    int tryBegin();
    // The outermost transaction of a file the workspace's transaction does not write: no lock
    // until it reads, so that another program writing the file is not waited for, and no
    // write until it ends.
    void beginReading();
    bool readingOnly_ = false;
    // Ends the read-only turn of beginReading once the outermost transaction has ended.
    void endReading();
    // Whether the open transaction changed the file (it holds the write lock from its start).
    bool written() const;
    [[nodiscard]] StoredCommit commitTrans();
    void rollback();
    // Once the engine has rolled back the transaction itself (a full disk, say), no statement
    // runs until the guard ends it: outside the transaction it would be kept.
    // A statement that writes a file by itself while another database's transaction is open
    // is refused too: its change would stay when that transaction is undone.
    static int refuseOutsideTransaction(void* self);
    // Why this database's commit is refused so: the file it writes and the one whose
    // transaction is open; empty when it is not.
    std::string writtenOutside() const;
    // The file of a transaction open on this thread, empty for none: the file layer refuses a
    // change meanwhile, which the transaction's undoing would leave behind.
    static std::string transactionOpenHere();
    std::thread::id transactionThread_;
    static void noteRollback(void* self);
    // Tells the workspace's listener of a commit that changed rows, naming the files it writes.
    void noteCommit();
    static void noteRowChange(void* self, int op, const char* schema, const char* table, long long rowid);
    // Rows a statement wrote from its own text or another table (INSERT ... SELECT, a literal),
    // by table and rowid span: their SINGLE columns are then rounded as a bound value is.
    struct Written {
        std::string schema, table;
        long long low, high;
    };
    std::vector<Written> written_;
    bool roundingWritten_ = false;
    void roundWrittenSingles();
    // The authorizer: notes the schemas a statement deletes from, and refuses every statement
    // that begins or ends a transaction or a savepoint, attaches or detaches a file or sets a
    // PRAGMA but the layer's own, however it is spelt: a caller's would escape the guard's
    // rollback, write a file outside any transaction, or undo the commits' durability.
    static int noteAction(void* self, int action, const char* object, const char* detail, const char* schema,
                          const char* trigger);
    // Runs one of the guard's own transaction statements, the only ones noteAction lets through.
    long executeForGuard(const std::string& sql);
    int execForGuard(const char* sql);
    // The tests' hooks (below): a PRAGMA run as the layer's own, and a transaction left open
    // as another program's own statements leave it.
    friend class testing::TestHooks;
    // After a statement: the tables it emptied whole, of the schemas it deletes from.
    void noteEmptied(long long changesBefore, long long heardBefore, const std::vector<std::string>& deletes);
    // A statement that changed rows: heard of now when it committed by itself, else at the commit.
    void noteSchemaChanged(const std::string& schema);
    void tellListener(const std::vector<std::string>& schemas);
    bool lost_ = false;
    // The schemas ("main", an attached file's alias) whose rows changed since the last commit
    // or rollback; the engine's name pointer is compared first, one row after another.
    std::vector<std::pair<const char*, std::string>> changedSchemas_;
    // A DELETE of every row empties the table without a word to the row hook: the rows the
    // hook heard of and the schemas the statement being prepared deletes from tell it apart.
    long long rowsHeard_ = 0;
    std::vector<std::string> deleting_;
    // The listener of the workspace that opened the database (none for one opened alone).
    std::shared_ptr<const std::function<void(const std::vector<std::string>&)>> committed_;
    bool rollingBack_ = false;
    // The engine's connection, for the layer's own sources only.
    sqlite3* handle() const { return db_; }
    friend class Recordset;
    friend class QueryDef;
    friend class Workspace;
    Database(std::string path, sqlite3* db, int lockFd);
    struct Attached;
    std::string attach(const std::string& file);
    void detachIdle();
    // `alone`, when given, tells whether the translation stood on the text alone: no file
    // attached, no table's columns read.
    std::string translate(const std::string& sql, bool* alone = nullptr);
    PreparedAction prepareTranslated(const std::string& translated);
    // Runs an action statement kept prepared; the attached files are let go as run() does.
    long runKept(PreparedAction& action, const std::vector<Value>& params);
    // Runs an action statement; the attached files are let go when no transaction is open.
    long run(const std::string& translated, const std::function<void(detail::Statement&)>& bind);
    void roundSingles(const std::string& translated, std::vector<Value>* positional, std::vector<Param>* named);
    const std::vector<std::pair<std::string, bool>>& singleColumns(const std::string& schema, const std::string& table);
    void forgetSchema();
    void ensureQueryTable();

    std::string path_;
    sqlite3* db_ = nullptr;
    int lockFd_ = -1;
    int depth_ = 0;
    long affected_ = 0;
    std::vector<std::unique_ptr<Attached>> attached_;
    // Columns of main's tables with whether each is SINGLE ("" holds the last attached one).
    std::map<std::string, std::vector<std::pair<std::string, bool>>> singles_;
    // By table of main: the statement that rounds the SINGLE columns of rows written from text.
    std::map<std::string, std::unique_ptr<detail::Statement>> rounders_;
    // Row inserts, updates and deletes by their Jet text, translated and prepared once: an
    // import runs the same few thousands of times with other values.
    std::map<std::string, PreparedAction, std::less<>> kept_;
};

// Transactions that nest (savepoints) over every database opened through the workspace.
class Workspace {
public:
    std::shared_ptr<Database> openDatabase(const std::string& path, Database::Mode mode = Database::Mode::Shared);
    int depth() const { return depth_; }

    // Called at each commit of a database opened through the workspace that changed rows, with
    // the files the commit writes (the database's own, an attached one), whichever code made
    // it: a program learns of every change to a file in one place. It runs inside the commit,
    // before the commit is on the disk, and must not use the database. Empty: nobody listens.
    void onCommit(std::function<void(const std::vector<std::string>& files)> listener);

private:
    friend class Transaction;
    // The tests' hook, set through platform/jet/testing/commithook.h.
    friend class testing::TestHooks;
    std::function<void(const std::string& path)> afterEachCommit_;
    // `writes`, when given, are the databases the transaction writes: only their write locks
    // are taken as it begins; every other open one takes part for reading.
    void beginTrans(const std::vector<Database*>* writes = nullptr);
    // The outermost commit over several files takes effect in all of them or in none, also
    // when the process is killed midway: see finishCommit in committogether.cpp.
    [[nodiscard]] StoredCommit commitTrans();
    [[nodiscard]] StoredCommit commitTogether(const std::vector<std::shared_ptr<Database>>& dbs);
    void rollback();
    std::vector<std::weak_ptr<Database>> databases_;
    int depth_ = 0;
    // Shared with the databases, which keep it past a change of listener.
    std::shared_ptr<std::function<void(const std::vector<std::string>&)>> committed_ =
        std::make_shared<std::function<void(const std::vector<std::string>&)>>();
};

// Names a workspace transaction that takes the write lock of every file it spans.
struct LockingEveryFile {};
inline constexpr LockingEveryFile lockingEveryFile{};

// One user action's transaction on a database, or on every database of a workspace: begun
// when made, kept by commit(), rolled back when the guard goes out of scope without it (an
// early return or an exception). Guards nest as the savepoints do: an inner one rolled back
// undoes its own writes only.
class Transaction {
public:
    explicit Transaction(Database& db);
    // A transaction of the workspace that takes every open database's write lock as it begins,
    // waiting for any other program writing any of them.
    Transaction(Workspace& ws, LockingEveryFile);
    // A transaction of the workspace that writes `writes` alone: their write locks are taken
    // as it begins, in path order and never waiting while holding one; the workspace's other
    // databases take part read-only, so that it never waits for another program writing a
    // file it only reads (a section save while an import writes the master database), and a
    // write to one of them fails at once, naming the file.
    Transaction(Workspace& ws, const std::vector<Database*>& writes);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Ends the transaction keeping its writes: Committed, or NotDurable when the database kept
    // the commit although the disk then failed to make it durable (the transaction has ended
    // all the same; the caller finishes its action as stored and shows the warning). A commit
    // that did not take effect throws, naming the file and the disk's cause, and leaves the
    // transaction open, so that the guard still rolls it back: the action's failure path.
    [[nodiscard]] StoredCommit commit();
    // Ends it undoing its writes now rather than at the end of the scope.
    void rollback();
    bool open() const { return open_; }

private:
    Database* db_ = nullptr;
    Workspace* ws_ = nullptr;
    bool open_ = false;
};

// Compacts a closed database: VACUUM INTO a file beside it, renamed over it once whole; a
// file without free pages is compact already and stays as it is. A file open elsewhere fails
// (3045) and stays as it was, as does one whose copy cannot be written whole (a full disk).
void compact(const std::string& path);
// The same compaction written to `to` instead, the source left as it is: a compacted copy in
// one pass (the source's bytes when it holds no free pages). `to` is replaced only once the
// copy is whole.
// What `batch` takes to the disk later is left to it.
void compactCopy(const std::string& from, const std::string& to, files::BatchedFlushes& batch);
// Removes what a compaction or a copy killed before its rename left beside `file`
// (<file>.replacing-XXXXXX, and the journal of a compaction's copy), as the next open of
// the file does; for a file that no program is writing now, whether it exists or not.
void sweepLeftovers(const std::string& file);

// True when the file starts with the SQLite header.
bool isSqliteFile(const std::string& path);

// Creates a table from Jet column definitions, e.g. {"支流名", "TEXT(19)"}; the key
// columns form the primary key under the constraint name given. Text columns compare
// without regard to ASCII case, as Jet's did.
struct ColumnDef {
    std::string name;
    std::string type;
};
void createTable(Database& db, const std::string& table, const std::vector<ColumnDef>& columns,
                 const std::vector<std::string>& primaryKey = {}, const std::string& constraint = "PrimaryKey");

// A table of the connection's own, in no file: other programs never meet a lock of it. One of
// the name made before is replaced; it goes when the database closes.
void createTemporaryTable(Database& db, const std::string& table, const std::vector<ColumnDef>& columns);

// Quotes a name for SQL: "name", a double quote in it doubled.
std::string quoteName(const std::string& name);

// Quotes a file name for IN "<file>", a double quote in it doubled.
std::string quoteFile(const std::string& path);

namespace testing {

// What the tests reach inside the layer: its friend. Defined here, beside what it befriends,
// so that no other file can define a class of its name however it spells it (the compiler
// refuses a second definition); its members are defined in platform/jet/testing, which only
// tests link (but pragma, beside the switch it sets, in the layer), and are never inlined, so
// that a call or a definition of one elsewhere leaves its name in the object for the
// dependency check.
class TestHooks {
public:
    // Runs "PRAGMA <pragma>" as the layer's own statement; its first value, Null when none.
    [[gnu::noinline]] static Value pragma(Database& db, const std::string& pragma);
    // Begins a transaction as another program's SQL begins it, outside any guard.
    [[gnu::noinline]] static void beginAsOtherProgram(Database& db, bool exclusive);
    [[gnu::noinline]] static void setAfterEachCommit(Workspace& ws,
                                                     std::function<void(const std::string& path)> hook);
};

} // namespace testing

} // namespace jet
