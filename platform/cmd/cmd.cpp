#include "platform/cmd/cmd.h"

#include "platform/text/cp932.h"
#include "platform/files/files.h"
#include "platform/files/replace.h"
#include "platform/files/lines.h"
#include "platform/process/process.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fnmatch.h>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace cmd {
namespace {

constexpr int NotRecognised = 9009;
// Batches calling batches deeper than this are a batch calling itself without end: the
// interpreter's stack would run out first.
constexpr int MaxBatchDepth = 100;
// The longest command line the Windows interpreter takes, in characters, after expansion: a
// batch that doubles a variable line after line stops here instead of filling the memory.
constexpr std::size_t MaxLineChars = 8191;

// A substituted argument is fenced by these two bytes until the line is split into words:
// inside the fence blanks and quotes are text, so the argument stays one word.
constexpr char FenceOpen = '\x01';
constexpr char FenceClose = '\x02';

// The text of a line as shown or stored: without the fences.
std::string plain(std::string s)
{
    std::erase_if(s, [](char c) { return c == FenceOpen || c == FenceClose; });
    return s;
}

bool needsQuotes(const std::string& s) { return s.empty() || s.find_first_of(" \t") != std::string::npos; }

std::vector<Interpreter::Word> asWords(const std::vector<std::string>& texts)
{
    std::vector<Interpreter::Word> words;
    for (const auto& t : texts)
        words.push_back({t, needsQuotes(t)});
    return words;
}

std::string lower(std::string s)
{
    for (auto& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trimLeft(const std::string& s)
{
    std::size_t b = s.find_first_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b);
}

// Takes the first word off `rest` (quotes group and are dropped, a fenced argument is
// taken whole) and leaves the remainder.
std::string takeWord(std::string& rest, bool* wasQuoted = nullptr)
{
    rest = trimLeft(rest);
    std::string word;
    bool quoted = false;
    std::size_t i = 0;
    for (; i < rest.size(); ++i) {
        char c = rest[i];
        if (c == FenceOpen) {
            std::size_t close = rest.find(FenceClose, i + 1);
            close = close == std::string::npos ? rest.size() : close;
            word += rest.substr(i + 1, close - i - 1);
            i = std::min(close, rest.size() - 1);
        } else if (c == '"') {
            quoted = !quoted;
            if (wasQuoted)
                *wasQuoted = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            break;
        } else {
            word += c;
        }
    }
    rest = rest.substr(i);
    return word;
}

bool hasBatchExtension(const std::string& name)
{
    std::string l = lower(name);
    return l.size() > 4 && (l.ends_with(".bat") || l.ends_with(".cmd"));
}

bool isExecutableFile(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool isFile(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

std::string currentDir()
{
    std::error_code ec;
    return fs::current_path(ec).string();
}

// A switch such as /s or /q: an absolute path (a second "/" in it) is an argument.
bool isFlag(const std::string& word)
{
    return word.size() >= 2 && word[0] == '/' && word.find('/', 1) == std::string::npos;
}

// Takes a command's batch of flushes to the disk; false after saying what could not go.
bool flushed(files::BatchedFlushes& batch, std::ostream& err)
{
    const files::NotFlushed failed = batch.flush();
    if (failed)
        err << failed.entry << " の変更をディスクに書き込めません。" << files::causeText(failed.entry, failed.error) << "\n";
    return !failed;
}

std::vector<std::string> withoutFlags(const std::vector<std::string>& words)
{
    std::vector<std::string> out;
    for (const auto& w : words)
        if (!isFlag(w))
            out.push_back(w);
    return out;
}

} // namespace

std::vector<Interpreter::Word> splitQuotedWords(const std::string& text)
{
    std::vector<Interpreter::Word> words;
    std::string rest = text;
    while (!trimLeft(rest).empty()) {
        Interpreter::Word w;
        w.text = takeWord(rest, &w.quoted);
        words.push_back(std::move(w));
    }
    return words;
}

std::vector<std::string> splitWords(const std::string& text)
{
    std::vector<std::string> words;
    for (auto& w : splitQuotedWords(text))
        words.push_back(std::move(w.text));
    return words;
}

std::string binFolderFor(const std::string& batchPath)
{
    if (const char* root = std::getenv("VALMORA_ROOT"); root && *root)
        return files::resolve(std::string(root) + "/Bin");
    fs::path batch = fs::absolute(batchPath.empty() ? fs::path("x") : fs::path(batchPath));
    return files::resolve((batch.parent_path().parent_path() / "Bin").string());
}

Interpreter::Interpreter(std::istream& in, std::ostream& out, std::ostream& err, std::string binDir)
    : in_(in), out_(out), err_(err), binDir_(std::move(binDir))
{
}

std::string Interpreter::pathOf(const std::string& name) const
{
    fs::path p(name);
    return files::resolve(p.is_absolute() ? name : (fs::path(currentDir()) / p).string());
}

namespace {

// Characters of UTF-8 text, the fences of arguments left out.
std::size_t characters(const std::string& text)
{
    return std::size_t(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80 && c != FenceOpen && c != FenceClose;
    }));
}

} // namespace

std::optional<std::string> Interpreter::expand(const std::string& line, const Frame* frame, std::string& tooLong) const
{
    std::string out;
    std::size_t length = 0; // in characters
    // What a substitution puts in: false once the line has grown too long, naming the cause.
    const auto put = [&](const std::string& text, const std::string& from) {
        out += text;
        length += characters(text);
        if (length <= MaxLineChars)
            return true;
        tooLong = from + "行が " + std::to_string(MaxLineChars) + " 文字を超えます。";
        return false;
    };
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '%' || i + 1 == line.size()) {
            if (!put(std::string(1, line[i]), ""))
                return std::nullopt;
            continue;
        }
        char next = line[i + 1];
        if (next == '%') {
            if (!put("%", ""))
                return std::nullopt;
            ++i;
        } else if (std::isdigit(static_cast<unsigned char>(next))) {
            std::size_t n = std::size_t(next - '0');
            if (frame && n < frame->arguments.size()) {
                // Shown with its quotes, as it was given; fenced so it stays one word.
                const Word& argument = frame->arguments[n];
                std::string quote = argument.quoted ? "\"" : "";
                if (!put(quote + FenceOpen + plain(argument.text) + FenceClose + quote, "%" + std::string(1, next) + " を展開した"))
                    return std::nullopt;
            }
            ++i;
        } else {
            std::size_t close = line.find('%', i + 1);
            if (close == std::string::npos) {
                if (!put(std::string(1, line[i]), ""))
                    return std::nullopt;
                continue;
            }
            const std::string name = line.substr(i + 1, close - i - 1);
            const char* value = std::getenv(name.c_str());
            if (!put(value ? value : "", "変数 " + name + " を展開した"))
                return std::nullopt;
            i = close;
        }
    }
    return out;
}

bool Interpreter::runBatch(const std::string& path, const std::vector<std::string>& arguments)
{
    std::string file = pathOf(path);
    if (!isFile(file) && !hasBatchExtension(path) && isFile(pathOf(path + ".bat")))
        file = pathOf(path + ".bat");
    if (!isFile(file))
        return false;
    std::vector<Word> words = asWords({path});
    for (auto& w : asWords(arguments))
        words.push_back(w);
    runBatchFile(file, words);
    return true;
}

// `words`: the batch's name as given, then its arguments (%0 .. %9).
void Interpreter::runBatchFile(const std::string& file, const std::vector<Word>& words)
{
    if (depth_ >= MaxBatchDepth) {
        err_ << "バッチの呼び出しが " << MaxBatchDepth << " 段を超えました。バッチの処理を中止します: " << file << "\n";
        errorLevel_ = 1;
        aborted_ = true;
        return;
    }
    ++depth_;
    runBatchLines(file, words);
    // Every batch has unwound once the outermost one ends: the prompt goes on.
    if (--depth_ == 0)
        aborted_ = false;
}

void Interpreter::runBatchLines(const std::string& file, const std::vector<Word>& words)
{
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Frame frame;
    frame.arguments = words;
    // Lines are cut before decoding (no trail byte is CR or LF), so that a line whose bytes
    // are no CP932 text is named and left out, never run with '?' in a name.
    std::istringstream lines(text);
    std::string raw;
    for (int lineNo = 1; !exit_ && !aborted_ && !frame.leave && files::ReadLine(lines, raw); ++lineNo) {
        if (const std::vector<std::size_t> columns = cp932::undecodable(raw); !columns.empty()) {
            err_ << file << " の " << lineNo << " 行目 " << columns.front() << " 桁目: CP932 の文字ではないバイトがあります。\n";
            errorLevel_ = 1;
            continue;
        }
        std::string command = trimLeft(cp932::toUtf8(raw));
        bool quiet = !command.empty() && command[0] == '@';
        if (quiet)
            command = trimLeft(command.substr(1));
        if (command.empty())
            continue;
        if (echo_ && !quiet)
            out_ << "\n" << currentDir() << ">" << command << "\n";
        std::string tooLong;
        if (const auto expanded = expand(command, &frame, tooLong)) {
            execute(*expanded, &frame);
            continue;
        }
        err_ << file << " の " << lineNo << " 行目: " << tooLong << "バッチの処理を中止します。\n";
        errorLevel_ = 1;
        aborted_ = true;
    }
}

void Interpreter::runLine(const std::string& line)
{
    std::string command = trimLeft(line);
    if (!command.empty() && command[0] == '@')
        command = trimLeft(command.substr(1));
    std::string tooLong;
    if (const auto expanded = expand(command, nullptr, tooLong))
        execute(*expanded, nullptr);
    else {
        err_ << tooLong << "\n";
        errorLevel_ = 1;
    }
}

void Interpreter::runWords(const std::vector<std::string>& words)
{
    runProgram(asWords(words), nullptr, true);
}

void Interpreter::prompt()
{
    std::string line;
    while (!exit_) {
        out_ << "\n" << currentDir() << ">" << std::flush;
        if (!files::ReadLine(in_, line))
            break;
        runLine(line);
    }
    out_ << "\n";
}

void Interpreter::execute(const std::string& line, Frame* frame)
{
    std::string rest = trimLeft(line);
    if (rest.empty() || rest[0] == ':')
        return; // labels and "::" comments
    std::string lowered = lower(rest);
    if (lowered.starts_with("echo.")) {
        out_ << plain(rest.substr(5)) << "\n";
        return;
    }
    std::size_t end = rest.find_first_of(" \t");
    std::string name = lower(rest.substr(0, end));
    std::string tail = end == std::string::npos ? std::string() : rest.substr(end + 1);
    auto args = [&] { return splitWords(tail); };

    if (name == "rem")
        return;
    if (name == "echo") {
        std::string what = lower(trimLeft(tail));
        while (!what.empty() && what.back() == ' ')
            what.pop_back();
        if (what == "off" || what == "on")
            echo_ = what == "on";
        else if (trimLeft(tail).empty())
            out_ << (echo_ ? "ECHO は <ON> です。" : "ECHO は <OFF> です。") << "\n";
        else
            out_ << plain(tail) << "\n";
    } else if (name == "cd" || name == "chdir") {
        changeDir(args());
    } else if (name == "copy") {
        copy(args());
    } else if (name == "del" || name == "erase") {
        del(args());
    } else if (name == "md" || name == "mkdir") {
        makeDir(args());
    } else if (name == "rd" || name == "rmdir") {
        removeDir(args());
    } else if (name == "set") {
        set(plain(tail));
    } else if (name == "pause") {
        pause();
    } else if (name == "call") {
        runProgram(splitQuotedWords(tail), frame, true);
    } else if (name == "exit") {
        exit_ = true;
    } else if (name == "if") {
        std::string condition = tail;
        std::string word = takeWord(condition);
        bool negate = lower(word) == "not";
        if (negate)
            word = takeWord(condition);
        if (lower(word) != "exist") {
            err_ << "コマンドの構文が誤っています。if " << plain(tail) << "\n";
            errorLevel_ = 1;
            return;
        }
        std::string target = takeWord(condition);
        bool found = false;
        std::error_code ec;
        fs::path p(pathOf(target));
        if (target.find_first_of("*?") != std::string::npos) {
            for (const auto& entry : fs::directory_iterator(p.parent_path(), ec))
                found = found || ::fnmatch(p.filename().c_str(), entry.path().filename().c_str(), FNM_CASEFOLD) == 0;
        } else {
            found = fs::exists(p, ec);
        }
        if (found != negate)
            execute(condition, frame);
    } else {
        runProgram(splitQuotedWords(rest), frame, false);
    }
}

// Reads one line and goes on; what is typed is never run, end of input is a blank line.
void Interpreter::pause()
{
    out_ << "続行するには何かキーを押してください . . . " << std::flush;
    std::string line;
    std::getline(in_, line);
    out_ << "\n";
}

std::string Interpreter::findProgram(const std::string& name) const
{
    if (name.find('/') != std::string::npos) {
        std::string p = pathOf(name);
        return isExecutableFile(p) ? p : std::string();
    }
    // Bin, then PATH: a program dropped into the working folder never runs in place of ours.
    std::vector<std::string> names = {name};
    if (lower(name).ends_with(".exe"))
        names.push_back(name.substr(0, name.size() - 4));
    for (const auto& n : names) {
        if (!binDir_.empty())
            if (std::string p = files::resolve(binDir_ + "/" + n); isExecutableFile(p))
                return p;
    }
    for (const auto& n : names)
        if (std::string p = process::findOnPath(n); !p.empty())
            return p;
    return {};
}

void Interpreter::runProgram(const std::vector<Word>& words, Frame* frame, bool call)
{
    if (words.empty())
        return;
    const std::string& name = words.front().text;
    std::vector<std::string> arguments;
    for (auto w = words.begin() + 1; w != words.end(); ++w)
        arguments.push_back(w->text);
    // A batch is named by its file (with its extension, or by a path): the chained batches
    // live beside each other in the working folder.
    std::string batch = pathOf(name);
    if (!isFile(batch))
        batch = !hasBatchExtension(name) && name.find('/') != std::string::npos && isFile(pathOf(name + ".bat"))
                    ? pathOf(name + ".bat")
                    : std::string();
    if (!batch.empty() && hasBatchExtension(batch)) {
        runBatchFile(batch, words);
        // Without call, a batch started from a batch does not return to it.
        if (!call && frame)
            frame->leave = true;
        return;
    }
    std::string program = findProgram(name);
    if (program.empty()) {
        err_ << "'" << name << "' は、内部コマンドまたは外部コマンド、\n"
             << "操作可能なプログラムまたはバッチ ファイルとして認識されていません。\n";
        errorLevel_ = NotRecognised;
        return;
    }
    out_.flush();
    err_.flush();
    const int exitCode = process::runAndWait(program, arguments);
    if (exitCode < 0) {
        err_ << program << " を起動できませんでした。\n";
        errorLevel_ = 1;
        return;
    }
    errorLevel_ = exitCode;
}

void Interpreter::copy(const std::vector<std::string>& words)
{
    auto args = withoutFlags(words);
    if (args.empty()) {
        err_ << "コマンドの構文が誤っています。\n";
        errorLevel_ = 1;
        return;
    }
    fs::path source(pathOf(args[0]));
    std::vector<fs::path> sources;
    std::error_code ec;
    if (args[0].find_first_of("*?") != std::string::npos) {
        for (const auto& entry : fs::directory_iterator(source.parent_path(), ec))
            if (entry.is_regular_file() &&
                ::fnmatch(source.filename().c_str(), entry.path().filename().c_str(), FNM_CASEFOLD) == 0)
                sources.push_back(entry.path());
    } else if (fs::is_regular_file(source, ec)) {
        sources.push_back(source);
    }
    if (sources.empty()) {
        err_ << "指定されたファイルが見つかりません。\n" << args[0] << "\n";
        errorLevel_ = 1;
        return;
    }
    fs::path target(args.size() > 1 ? pathOf(args[1]) : currentDir());
    bool intoFolder = fs::is_directory(target, ec);
    int copied = 0;
    // Each copy is whole and its bytes on the disk; the names go to the disk together at the end.
    files::BatchedFlushes names;
    for (const auto& s : sources) {
        fs::path to = intoFolder ? target / s.filename() : target;
        // A program copied stays a program: the copy takes the source's mode.
        if (files::copyFile(s.string(), to.string(), files::CopyMode::OfSource, names) == files::Replaced::Done)
            ++copied;
        else
            err_ << s.string() << " を " << to.string() << " にコピーできませんでした。\n";
    }
    out_ << "        " << copied << " 個のファイルをコピーしました。\n";
    // Those copied go to the disk also when another failed.
    const bool onDisk = flushed(names, err_);
    errorLevel_ = copied == int(sources.size()) && onDisk ? 0 : 1;
}

void Interpreter::del(const std::vector<std::string>& words)
{
    errorLevel_ = 0;
    // The removals are on the disk before the next line, which may rely on them; each folder
    // is flushed once, however many files went from it.
    files::BatchedFlushes removals;
    // A file found that cannot be removed is named with the cause, never taken for one missing.
    const auto removeOne = [&](const fs::path& file) {
        if (files::remove(file.string())) {
            removals.flushFolderLater(file.string());
            return;
        }
        const int cause = errno;
        err_ << file.string() << " を削除できません。" << files::causeText(file.string(), cause) << "\n";
        errorLevel_ = 1;
    };
    for (const auto& arg : withoutFlags(words)) {
        fs::path p(pathOf(arg));
        std::error_code ec;
        std::vector<fs::path> found;
        if (arg.find_first_of("*?") != std::string::npos) {
            for (const auto& entry : fs::directory_iterator(p.parent_path(), ec))
                if (entry.is_regular_file() &&
                    ::fnmatch(p.filename().c_str(), entry.path().filename().c_str(), FNM_CASEFOLD) == 0)
                    found.push_back(entry.path());
        } else if (fs::is_regular_file(p, ec)) {
            found.push_back(p);
        }
        for (const auto& file : found)
            removeOne(file);
        if (found.empty()) {
            err_ << p.string() << " が見つかりませんでした。\n";
            errorLevel_ = 1;
        }
    }
    if (!flushed(removals, err_))
        errorLevel_ = 1;
}

void Interpreter::changeDir(const std::vector<std::string>& words)
{
    auto args = withoutFlags(words);
    if (args.empty()) {
        out_ << currentDir() << "\n";
        return;
    }
    std::error_code ec;
    fs::current_path(pathOf(args[0]), ec);
    if (ec) {
        err_ << "指定されたパスが見つかりません。\n";
        errorLevel_ = 1;
    }
}

void Interpreter::makeDir(const std::vector<std::string>& words)
{
    // The folders made are on the disk before the next line fills them: each folder that
    // took a new one is flushed once.
    files::BatchedFlushes made;
    for (const auto& arg : withoutFlags(words)) {
        std::string p = pathOf(arg);
        if (files::exists(p)) {
            err_ << "サブディレクトリまたはファイル " << arg << " は既に存在します。\n";
            errorLevel_ = 1;
        } else if (!files::makeDirectories(p, made)) {
            err_ << "指定されたパスが見つかりません。\n";
            errorLevel_ = 1;
        }
    }
    if (!flushed(made, err_))
        errorLevel_ = 1;
}

void Interpreter::removeDir(const std::vector<std::string>& words)
{
    bool tree = std::any_of(words.begin(), words.end(), [](const std::string& w) { return lower(w) == "/s"; });
    // A folder removed does not come back after a power cut: each folder it went from is
    // flushed once, also when something in a tree stayed.
    files::BatchedFlushes removals;
    for (const auto& arg : withoutFlags(words)) {
        std::error_code ec;
        fs::path p(pathOf(arg));
        if (!fs::is_directory(p, ec)) {
            err_ << "指定されたファイルが見つかりません。\n";
            errorLevel_ = 1;
        } else if (tree) {
            if (const files::Removal left = files::removeAll(p.string(), removals); !left) {
                err_ << left.stayed << " を削除できません。" << files::causeText(left.stayed, left.error) << "\n";
                errorLevel_ = 1;
            }
        } else if (files::remove(p.string())) {
            removals.flushFolderLater(p.string());
        } else if (errno == ENOTEMPTY || errno == EEXIST) {
            err_ << "ディレクトリが空ではありません。\n";
            errorLevel_ = 1;
        } else {
            const int cause = errno;
            err_ << p.string() << " を削除できません。" << files::causeText(p.string(), cause) << "\n";
            errorLevel_ = 1;
        }
    }
    if (!flushed(removals, err_))
        errorLevel_ = 1;
}

void Interpreter::set(const std::string& rest)
{
    std::string text = trimLeft(rest);
    std::size_t eq = text.find('=');
    if (eq == std::string::npos) {
        std::vector<std::string> lines;
        for (char** e = environ; *e; ++e)
            if (lower(*e).starts_with(lower(text)))
                lines.push_back(*e);
        std::sort(lines.begin(), lines.end());
        for (const auto& l : lines)
            out_ << l << "\n";
        return;
    }
    std::string name = text.substr(0, eq);
    std::string value = text.substr(eq + 1);
    if (value.empty())
        ::unsetenv(name.c_str());
    else
        ::setenv(name.c_str(), value.c_str(), 1);
}

int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err)
{
    if (args.empty() || (lower(args[0]) != "/c" && lower(args[0]) != "/k")) {
        err << "使い方: vcmd /c|/k [バッチ [引数...]]\n";
        return 2;
    }
    bool keep = lower(args[0]) == "/k";
    std::vector<std::string> rest(args.begin() + 1, args.end());
    // "vcmd /c "x.bat a b"": a single argument holding a whole command line (a batch whose
    // path holds a blank stays one word). Otherwise the words are taken as they are.
    std::error_code ec;
    bool commandLine = rest.size() == 1 && rest[0].find(' ') != std::string::npos && !fs::exists(rest[0], ec);
    const std::vector<std::string> first = commandLine ? splitWords(rest[0]) : rest;
    Interpreter interpreter(in, out, err, binFolderFor(first.empty() ? std::string() : first[0]));
    if (commandLine)
        interpreter.runLine(rest[0]);
    else if (!rest.empty())
        interpreter.runWords(rest);
    if (keep)
        interpreter.prompt();
    out.flush();
    return interpreter.errorLevel();
}

} // namespace cmd
