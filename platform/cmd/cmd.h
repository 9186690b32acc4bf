#pragma once
// The project's own batch interpreter: runs the batch files the programs install and
// write (CP932, CR LF) with the small command set they use. Programs are started with an
// argument list, never through a shell.
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace cmd {

class Interpreter {
public:
    // `binDir`: the data root's Bin folder, searched for programs before PATH ("" for none).
    Interpreter(std::ostream& out, std::ostream& err, std::string binDir);

    // Runs a batch file with its arguments (%1 .. %9); false when the file is missing.
    bool runBatch(const std::string& path, const std::vector<std::string>& arguments);
    // Runs one command line as typed at the prompt or read from a batch.
    void runLine(const std::string& line);
    // The prompt of /k: reads lines until end of input or "exit".
    void prompt(std::istream& in);

    int errorLevel() const { return errorLevel_; }

private:
    struct Frame {
        std::vector<std::string> arguments; // [0] is the batch's own name
        bool leave = false;
    };
    std::string expand(const std::string& line, const Frame* frame) const;
    void execute(const std::string& line, Frame* frame);
    void runProgram(const std::vector<std::string>& words, Frame* frame, bool call);
    std::string findProgram(const std::string& name) const;
    std::string pathOf(const std::string& name) const;

    void copy(const std::vector<std::string>& args);
    void del(const std::vector<std::string>& args);
    void changeDir(const std::vector<std::string>& args);
    void makeDir(const std::vector<std::string>& args);
    void removeDir(const std::vector<std::string>& args);
    void set(const std::string& rest);

    std::ostream& out_;
    std::ostream& err_;
    std::string binDir_;
    bool echo_ = true;
    bool exit_ = false;
    int errorLevel_ = 0;
};

// The words of a command line: blanks separate, double quotes group (and are dropped).
std::vector<std::string> splitWords(const std::string& text);

// The Bin folder of the data root: $VALMORA_ROOT/Bin when that is set, else the Bin
// beside the folder of the batch (batch files are installed in <root>/simulate).
std::string binFolderFor(const std::string& batchPath);

// vcmd's command line: /c or /k, then the batch (or command) and its arguments.
int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

} // namespace cmd
