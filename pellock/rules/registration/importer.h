#pragma once
// The import frame every kind shares: the river-name check, the checking pass into the
// log ErrMsg.txt, then the deleter and the store pass in one transaction, so that a
// failure anywhere leaves Master.mdb as it was.
#include "pellock/rules/registration/pellockstate.h"

#include <functional>
#include <string>
#include <vector>

namespace pellock {

// What one import appends to ErrMsg.txt, kept until the checking pass ends.
class ImportLog {
public:
    // The empty line and "<kind text><river>,<path>".
    void Header(const std::string& kindText, const std::string& river, const std::string& path);
    // "<line>" + message; the message begins "行目 ,". The line is counted among the lines
    // the kind was given; the log names its number in the file. A fault keeps the file out.
    void Fault(long lineNo, const std::string& message);
    // A line for a value that can be stored as it stands, marked "（警告）": the file is
    // stored all the same, and the warning is counted apart from the faults.
    void Warn(long lineNo, const std::string& message);
    // The fault "<line>行目 ,<field>が日付に変換できません"; the box tells it apart from a
    // field that is not a number.
    void DateFault(long lineNo, const std::string& field);
    bool DateFaults() const { return dateFaults_ > 0; }
    // The file's number of each line the kind is given (empty lines are left out), and the
    // number of the file's lines.
    void SetFileLineNos(std::vector<long> lineNos, long fileLines)
    {
        fileLineNos_ = std::move(lineNos);
        fileLines_ = fileLines;
    }
    // What the check found, faults and warnings apart: "<n>個のエラーを発見しました",
    // "<n>個のエラーと<m>個の警告を発見しました", "<m>個の警告を発見しました" or
    // "エラーは発見されませんでした". The log's closing line and the box's first line.
    std::string Found() const;
    void Closing();
    // A check that cannot go on ends the import: the log keeps its header and faults and
    // gets no closing line, and nothing is stored.
    void Stop() { stopped_ = true; }
    bool Stopped() const { return stopped_; }
    bool ErrFound() const { return errCount_ > 0; }
    // Whether a fault (not a warning) keeps the file out.
    bool Refused() const { return refusals_ > 0; }
    // Appends the lines (CP932, CR LF) to the log, creating it when missing.
    void AppendTo(const std::string& path) const;

    // The file's number of a line the kind was given; one past them lies past the file's end.
    long FileLineNo(long lineNo) const;

private:
    std::vector<std::string> lines_;
    std::vector<long> fileLineNos_;
    long fileLines_ = 0;
    long errCount_ = 0;
    long refusals_ = 0;
    long dateFaults_ = 0;
    bool stopped_ = false;
};

// Turns a file's river name into the stored one.
using StoredName = std::function<std::string(const std::string&)>;

// A kind as the frame drives it.
class ImportKind {
public:
    virtual ~ImportKind() = default;
    // "流量配分  ": the log header's kind text.
    virtual std::string LogKindText() const = 0;
    // False in update mode: line 1's river is not compared and nothing is deleted.
    virtual bool ReplaceMode() const { return true; }
    // The checking pass over the lines that carry records: logs every fault and warning;
    // false when a field that holds a number or a code is not one (a date that is none is
    // logged through ImportLog::DateFault). A file with any fault logged is not stored; one
    // with warnings alone is. A check that cannot go on also calls log.Stop().
    [[nodiscard]] virtual bool CheckLines(const std::vector<std::string>& lines, ImportLog& log) = 0;
    // Whether the store pass reads the lines again. A kind whose checking pass keeps what
    // it read says no, and the frame lets the lines go before the store pass.
    virtual bool StoresFromLines() const { return true; }
    // Deletes the river's records of the kind (the stored name).
    virtual void DeleteRiver(jet::Database& master, const std::string& storedRiver) = 0;
    // Stores every line as a new record, ids following `lastId`; `storedName` turns a
    // file's name into the stored one.
    virtual void StoreLines(jet::Database& master, const std::vector<std::string>& lines, const StoredName& storedName,
                            std::int32_t lastId) = 0;
    // Update mode: every record overwrites the stored one with its key, or is added as a
    // new record when there is none. A kind without a key adds every record.
    virtual void UpdateLines(jet::Database& master, const std::vector<std::string>& lines, const StoredName& storedName,
                             std::int32_t lastId)
    {
        StoreLines(master, lines, storedName, lastId);
    }
};

// The survey year of a line of the kinds with a year list (its last 10 columns, trimmed)
// joins the years unless they hold it already or it is not numeric.
void AddFileYear(std::vector<std::string>& years, const std::string& line);

class ImportDialogRules {
public:
    // `openLog` shows the log (the program's CP932 viewer).
    ImportDialogRules(PellockState& state, ImportKind& kind, std::function<void(const std::string&)> openLog);

    // The river name of the file's first line that is not empty, blanks trimmed on both
    // sides; "" after the failure box.
    std::string GetShisenName(const std::string& path) const;
    // For the kinds with a year list: the river of the first line that names one, and the
    // last 10 columns, trimmed, of every line of that river where they are numeric, once
    // each in order of appearance. Empty after the failure box.
    struct RiverAndYears {
        std::string river;
        std::vector<std::string> years;
    };
    RiverAndYears GetShisenYears(const std::string& path) const;
    // OK of the import dialog, with the file's path and the river box; asks before it runs.
    void cmdOK_Click(const std::string& path, const std::string& river);
    // What OK runs after the dialog's checks and the question: both passes, then the count
    // box and the log when faults were found.
    void RunImport(const std::string& path, const std::string& river);
    // Both passes; false when the import stopped early (the box has been shown). Empty
    // lines carry no record and are left out; a file whose checking pass logs any fault
    // is neither stored nor deletes anything, one with warnings alone is stored.
    [[nodiscard]] bool readDataFile(const std::string& path, const std::string& river);

    // Whether the last import stored the file.
    bool stored() const { return stored_; }
    // "一から読み込み直す": set (the default) replaces the river's records, cleared updates
    // the stored records by the kind's key and needs no river name.
    void SetReplaceMode(bool replace) { replace_ = replace; }
    // A kind's own check of its dialog, made after the file and river checks and before
    // the question; false when it refused.
    void SetPreRunCheck(std::function<bool(bool replace)> check) { preRunCheck_ = std::move(check); }

private:
    PellockState& state_;
    ImportKind& kind_;
    std::function<void(const std::string&)> openLog_;
    ImportLog log_;
    bool checked_ = false;
    bool convertible_ = true;
    bool decodes_ = true; // every line is CP932 text
    bool stored_ = false;
    bool replace_ = true;
    std::function<bool(bool)> preRunCheck_;
};

} // namespace pellock
