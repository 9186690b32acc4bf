"""On the objects' symbols (nm):
- no production object defines or calls a member of the database layer's test hooks
  (jet::testing) outside the layer: the class is defined in platform/jet/jet.h, so no other
  file can define one of its name, and its members, never inlined, in platform/jet/testing,
  which only tests link, but the one that speaks as the layer, beside the switch it sets;
- no production object outside platform/files writes a file through a stream of its own
  (std::ofstream, std::fstream), nor opens or writes one by a call of C's, POSIX's or Qt's
  (fopen, open, write, QFile::open), but where OPENS_ALLOWED says why: the file layer refuses
  a write inside a transaction;
- no production object outside platform/files removes or renames a file or folder itself
  (the standard library's, POSIX's or Qt's calls, QSaveFile's commit among them), nor runs
  a shell command or a raw system call: files::remove, files::removeAll, files::rename and
  files::replaceFile do, so that links are not
  followed, what stays is reported and the crash-state tests see each change; tests,
  benchmarks and test support may set up states with raw calls;
- no production object outside platform/process starts a program (exec*, posix_spawn*,
  QProcess's starts; the console window reads its program's output through the launcher),
  and none but the viewer's binding of the rendering library looks a function up by name
  (dlsym), which would pass every rule on symbols;
- no object outside platform/jet calls SQLite or the database's own transaction calls;
- no production object syncs a whole file system (syncfs, sync): an action syncs what it
  wrote, and does not wait for every other program's writes;
- no object of a rules library calls Qt Widgets or names one of its classes in a symbol (a
  function taking a QWidget*, say); a class only declared and never used leaves nothing."""
import re


from depchecks.build import FILES, JET, folder_index
from depchecks.graph import is_rules, listed_folder

# What removes or renames a file or folder, or runs a command that can: C names as they are,
# C++ names demangled.
RAW_CALLS = {"remove", "rename", "renameat", "renameat2", "unlink", "unlinkat", "rmdir", "system",
             "popen", "syscall"}
RAW_MEMBERS = re.compile(
    r"std::(?:\w+::)*filesystem::(?:\w+::)*(?:remove|remove_all|rename)\("
    r"|QFile::(?:remove|rename|moveToTrash)\(|QSaveFile::commit\("
    r"|QDir::(?:remove|rename|rmdir|rmpath|removeRecursively)\("
    r"|QTemporaryDir::(?:remove\(|~QTemporaryDir\()|QTemporaryFile::~QTemporaryFile\(")
# What starts a program: only the launcher does (platform/process), so that what runs is
# seen in one place and a command of a shell cannot remove what the file layer would keep.
STARTS = {"execl", "execle", "execlp", "execv", "execve", "execvp", "execvpe", "execveat", "fexecve",
          "posix_spawn", "posix_spawnp"}
QT_STARTS = re.compile(r"QProcess::(?:start|startDetached|startCommand|execute)\(")
PROCESS = "platform/process"
# A function looked up by name (dlsym) is no symbol of the object: it could be any of those
# refused here. Only the binding of the rendering library's own exports looks one up.
BY_NAME = {"dlsym", "dlvsym"}
BINDS_BY_NAME = {"viewer/rules"}
# Every function of the SQLite library starts so.
SQLITE_PREFIX = "sqlite3_"
SQLITE = re.compile(re.escape(SQLITE_PREFIX) + r"\w+$")
WHOLE_SYNCS = {"syncfs", "sync"}
# A stream that writes a file: only the file layer opens one, so that every write is seen by
# its refusal of a change inside a transaction and is checked to the last byte.
FILE_STREAMS = re.compile(r"(?:VTT for |vtable for )?std::basic_(?:ofstream|fstream)<")
# What opens or writes a file by itself, a stream's or Qt's aside: C names as they are, Qt's
# demangled. None says whether for reading, so each folder that needs one says why. A write
# through a FILE* needs an fopen first (or is the standard error's).
OPENS_AND_WRITES = {"fopen", "fopen64", "freopen", "freopen64", "open", "open64", "openat", "openat64", "creat",
                    "creat64", "write", "pwrite", "pwrite64", "writev", "pwritev", "pwritev2"}
QT_OPENS = re.compile(r"Q(?:File|SaveFile|TemporaryFile)::open\(")
OPENS_ALLOWED = {
    "platform/process": "a child's standard streams (/dev/null, its log, its pipes) and /proc's reads",
    "platform/settings": "a temporary file's name reserved by making the file, empty",
    "platform/lzh": "the archiver writes each extracted file, following no link, and tells the file layer",
    "platform/msg": "a message for a program without a window goes to its standard error",
    "engines/common": "the engines' files, written by an engine's own process, which opens no database",
    "valmora/shell/rules": "the data root's instance lock, a lock of the open file",
}
JET_TRANSACTIONS = re.compile(r"jet::(?:Database|Workspace)::(?:beginTrans|commitTrans|rollback)\(")


def instead_of(name):
    """The file layer's call, or the launcher, to use instead of a raw one."""
    if name in ("system", "popen", "syscall"):
        return "files::remove, files::removeAll or files::rename, and platform/process to start a program"
    if name.startswith("QSaveFile::"):
        return "files::replaceFile"
    return "files::rename" if "rename" in name else "files::remove or files::removeAll"


# A cheap look at a mangled name before it is demangled.
# The file layer's hooks: a test's observer of every change, which may fail any of them, and the
# database layer's report of its open transactions, which the refusal of a change inside one
# stands on. Production that set either elsewhere would switch the file layer's checks off.
FILES_TEST_HOOKS = re.compile(r"files::observeChanges\(")
FILES_JET_HOOKS = re.compile(r"files::(?:watchTransactions\(|DatabasesOwnWork::DatabasesOwnWork\()")
# The database layer's test hooks (jet::testing, mangled): defined beside what they reach in
# platform/jet/jet.h, so no other file can define the class, and never inlined, so that a call
# or a definition of one in production leaves its name here.
JET_TEST_HOOKS = re.compile(r"3jet7testing")
SUSPECT = re.compile(r"filesystem|fstream|QFile|QSaveFile|QDir|QTemporary|QProcess|3jet|5files")


def symbol_problems(g, build):
    """What the objects call: removals and renames outside the file layer, SQLite and the
    database's transaction calls outside it, the file layer's hooks, Qt Widgets in a rules
    library."""
    position = folder_index(g)
    production = g.production()
    targets = sorted(t for t in build.objects if t in g.folder_of)
    build.load_symbols(targets)
    suspects = {n for t in targets for n, (undefined, _) in build.symbols(t).items()
                if (undefined and SUSPECT.search(n)) or JET_TEST_HOOKS.search(n)}
    names = build.demangled(suspects)
    widget_symbols, named = None, None
    out, streams = [], set()
    for target in targets:
        folder = g.folder_of[target]
        own = listed_folder(folder, position) or folder
        for symbol, (undefined, obj) in sorted(build.symbols(target).items()):
            name = names.get(symbol, symbol)
            if target in production and JET_TEST_HOOKS.search(symbol) and (undefined or own != JET):
                out.append(f"{target} ({obj}) {'calls' if undefined else 'defines'} {name}, a test hook that "
                           f"reaches inside the database layer: only tests link {JET}/testing")
            if not undefined:
                continue
            if target in production and own != FILES and (name in RAW_CALLS or RAW_MEMBERS.match(name)):
                out.append(f"{target} ({obj}) calls {name}: use {instead_of(name)}")
            if target in production and own != FILES and FILE_STREAMS.match(name) and obj not in streams:
                streams.add(obj)  # its constructor, destructor and tables name the same stream
                out.append(f"{target} ({obj}) writes a file through {name}: use files::replaceFile or "
                           "files::writeWhole")
            if (target in production and own != FILES and own not in OPENS_ALLOWED
                    and (name in OPENS_AND_WRITES or QT_OPENS.match(name))):
                out.append(f"{target} ({obj}) opens or writes a file by itself through {name}: use files::replaceFile, "
                           "files::writeWhole or files::readWhole")
            if target in production and own != PROCESS and (name in STARTS or QT_STARTS.match(name)):
                out.append(f"{target} ({obj}) calls {name}: start programs through platform/process's launcher")
            if target in production and own not in BINDS_BY_NAME and name in BY_NAME:
                out.append(f"{target} ({obj}) calls {name}: a function looked up by name escapes this check; "
                           "call it by its name")
            if target in production and name in WHOLE_SYNCS:
                out.append(f"{target} ({obj}) calls {name}, a sync of a whole file system: "
                           "sync what the action wrote (files::flushFile, files::flushTree, files::BatchedFlushes)")
            if target in production and FILES_TEST_HOOKS.match(name):
                out.append(f"{target} ({obj}) calls {name}, a test's hook: production observes no file change")
            if target in production and own != JET and FILES_JET_HOOKS.match(name):
                out.append(f"{target} ({obj}) calls {name} outside {JET}: only the database layer reports its "
                           "transactions and marks its own file work")
            if own != JET and (SQLITE.match(name) or JET_TRANSACTIONS.match(name)):
                out.append(f"{target} ({obj}) calls {name} outside {JET}: use jet::Transaction and jet's calls")
        if target in g.libraries and is_rules(folder):
            if widget_symbols is None:
                widget_symbols, classes = build.widgets()
                # A class's name in a mangled name: its length, then the name.
                named = re.compile(r"(?<![0-9])(?:" + "|".join(f"{len(c)}{c}" for c in sorted(classes)) + r")"
                                   if classes else r"(?!)")
            symbols = build.symbols(target)
            used = sorted(n for n, (undefined, _) in symbols.items() if undefined and n in widget_symbols)
            if used:
                out.append(f"{target}, a rules library ({folder}), calls Qt Widgets: "
                           f"{build.demangled(used[:1])[used[0]]}")
            naming = sorted(n for n in symbols if n.startswith("_Z") and named.search(n))
            if naming:
                out.append(f"{target}, a rules library ({folder}), names a class of Qt Widgets: "
                           f"{build.demangled(naming[:1])[naming[0]]}")
    return out
