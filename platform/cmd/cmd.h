#pragma once
// The project's own batch interpreter: runs the batch files the programs install and
// write (CP932, CR LF) with the small command set they use. Programs are started with an
// argument list, never through a shell; a substituted %1 .. %9 is always one word, so an
// argument can never turn into a command of its own.
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace cmd {

class Interpreter {
public:
    // `binDir`: the data root's Bin folder, searched for programs before PATH ("" for none);
    // the working folder is never searched. `in` answers pause and the prompt.
    Interpreter(std::istream& in, std::ostream& out, std::ostream& err, std::string binDir);

    // Runs a batch file with its arguments (%1 .. %9); false when the file is missing.
    [[nodiscard]] bool runBatch(const std::string& path, const std::vector<std::string>& arguments);
    // Runs one command line as typed at the prompt or read from a batch.
    void runLine(const std::string& line);
    // Runs a batch or program named by a list of words taken as they are: no expansion,
    // no quotes (a path holding "%" or a quote stays that path).
    void runWords(const std::vector<std::string>& words);
    // The prompt of /k: reads lines until end of input or "exit".
    void prompt();

    int errorLevel() const { return errorLevel_; }

    // A word of a command line; `quoted` when it was given in quotes (or, from an argument
    // list, holds a blank), so that %1 shows it as typed.
    struct Word {
        std::string text;
        bool quoted = false;
    };

private:
    struct Frame {
        std::vector<Word> arguments; // [0] is the batch's own name
        bool leave = false;
    };
    // The line with its %n and %name% replaced; nothing, and `tooLong` saying why, when it
    // would grow past the longest line the interpreter takes.
    std::optional<std::string> expand(const std::string& line, const Frame* frame, std::string& tooLong) const;
    void execute(const std::string& line, Frame* frame);
    void runProgram(const std::vector<Word>& words, Frame* frame, bool call);
    // Runs a batch one level deeper; past the depth limit it says so and ends every batch.
    void runBatchFile(const std::string& file, const std::vector<Word>& words);
    void runBatchLines(const std::string& file, const std::vector<Word>& words);
    void pause();
    std::string findProgram(const std::string& name) const;
    std::string pathOf(const std::string& name) const;

    void copy(const std::vector<std::string>& args);
    void del(const std::vector<std::string>& args);
    void changeDir(const std::vector<std::string>& args);
    void makeDir(const std::vector<std::string>& args);
    void removeDir(const std::vector<std::string>& args);
    void set(const std::string& rest);

    std::istream& in_;
    std::ostream& out_;
    std::ostream& err_;
    std::string binDir_;
    bool echo_ = true;
    bool exit_ = false;
    int depth_ = 0;        // batches running, one inside the other
    bool aborted_ = false; // the depth limit or a line too long ended every running batch
    int errorLevel_ = 0;
};

// The words of a command line: blanks separate, double quotes group (and are dropped).
std::vector<std::string> splitWords(const std::string& text);
std::vector<Interpreter::Word> splitQuotedWords(const std::string& text);

// The Bin folder of the data root: $VALMORA_ROOT/Bin when that is set, else the Bin
// beside the folder of the batch (batch files are installed in <root>/simulate).
std::string binFolderFor(const std::string& batchPath);

// vcmd's command line: /c or /k, then the batch (or command) and its arguments.
int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

} // namespace cmd
