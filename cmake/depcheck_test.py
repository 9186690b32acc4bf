#!/usr/bin/env python3
"""The dependency check on a small tree of its own: what it refuses and what it lets pass."""
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import depcheck  # noqa: E402
from depchecks import access, graph, ranges, symbols, traps  # noqa: E402
from depchecks.code import code_only  # noqa: E402

FOLDERS = ["platform/text", "shared/widgets", "valmora/reach/rules", "valmora/calc/flow",
           "valmora/calc/forms", "valmora/reach/forms", "pellock/rules", "setup/dataroot"]


def graph_of(tmp, targets):
    """A graph file of `targets` (name: (folder, links[, type])), static libraries unless a
    type is given."""
    path = os.path.join(tmp, "libraries.txt")
    with open(path, "w", encoding="utf-8") as f:
        f.write("folders\t" + ";".join(FOLDERS) + "\n")
        for name, (folder, links, *rest) in targets.items():
            kind = rest[0] if rest else "STATIC_LIBRARY"
            f.write(f"{name}\t{kind}\t{folder}\t{';'.join(links)}\n")
    return graph.Graph(path)


def write_tree(tmp, files):
    for name, text in files.items():
        os.makedirs(os.path.join(tmp, os.path.dirname(name)), exist_ok=True)
        with open(os.path.join(tmp, name), "w", encoding="utf-8") as f:
            f.write(text)


class LibraryNames(unittest.TestCase):
    def test_named_after_folder(self):
        cases = [  # target, its folder, its type, refused
            ("valmora_reach_rules", "valmora/reach/rules", "STATIC_LIBRARY", False),
            ("valmora_calc_flow", "valmora/calc/flow", "STATIC_LIBRARY", False),
            ("render", "render", "OBJECT_LIBRARY", False),
            ("render_exports", "render/exports", "SHARED_LIBRARY", False),
            ("pellock", "pellock/forms", "EXECUTABLE", False),  # programs keep their names
            ("test_reach", "valmora/reach/rules", "EXECUTABLE", False),
            ("vreach", "valmora/reach/rules", "STATIC_LIBRARY", True),
            ("pellockcore", "pellock/rules", "STATIC_LIBRARY", True),
            ("quillet32", "render/exports", "SHARED_LIBRARY", True),
            ("valmora_reach", "valmora/reach/rules", "INTERFACE_LIBRARY", True),
            ("valmora-reach-rules", "valmora/reach/rules", "OBJECT_LIBRARY", True),
            ("testenv", "", "OBJECT_LIBRARY", True),  # the root holds no library
        ]
        for name, folder, kind, refused in cases:
            with self.subTest(name=name, kind=kind), tempfile.TemporaryDirectory() as tmp:
                g = graph_of(tmp, {name: (folder, [], kind)})
                found = [p for p in graph.problems(g.links, g.libraries, g.folders)
                         if p.startswith(name + " ")]
                self.assertEqual(len(found), 1 if refused else 0, found)
        with tempfile.TemporaryDirectory() as tmp:
            g = graph_of(tmp, {"vreach": ("valmora/reach/rules", [])})
            self.assertEqual(graph.problems(g.links, g.libraries, g.folders), [
                "vreach (valmora/reach/rules) is not named after its folder: valmora_reach_rules"])


class WidgetsInRules(unittest.TestCase):
    def test_links(self):
        cases = [  # library, its folder, its links, refused
            ("valmora_reach_rules", "valmora/reach/rules", ["Qt6::Widgets"], True),
            ("valmora_reach_rules", "valmora/reach/rules", ["shared_widgets"], True),  # through a library
            ("valmora_calc_flow", "valmora/calc/flow", ["Qt6::Widgets"], True),
            ("setup_dataroot", "setup/dataroot", ["Qt6::Widgets"], True),
            ("pellock_rules", "pellock/rules", ["platform_text", "Qt6::Core"], False),
            ("valmora_calc_forms", "valmora/calc/forms", ["shared_widgets"], False),
            ("valmora_reach_forms", "valmora/reach/forms", ["Qt6::Widgets"], False),
        ]
        for lib, folder, links, refused in cases:
            with self.subTest(lib=lib, links=links), tempfile.TemporaryDirectory() as tmp:
                g = graph_of(tmp, {"platform_text": ("platform/text", []),
                                   "shared_widgets": ("shared/widgets", ["Qt6::Widgets"]),
                                   lib: (folder, links)})
                found = [p for p in graph.problems(g.links, g.libraries, g.folders)
                         if "Qt6::Widgets" in p]
                self.assertEqual(found, [f"{lib}, a rules library ({folder}), links Qt6::Widgets"]
                                 if refused else [])

def library(folder, sources, links=()):
    """A folder's CMakeLists.txt for its one library."""
    return {f"{folder}/CMakeLists.txt": f"valmora_library(lib STATIC {' '.join(sources)})\n"
            f"target_link_libraries(${{lib}} PRIVATE {' '.join(links)})\n"}


# A small tree built with cmake and ninja: a program, what it links (production) and a test
# program beside it. Each library of shared/ and valmora/*/rules holds one way around the
# rules; valmora/clean/rules and the layers themselves keep them.
TREE_FOLDERS = ["platform/files", "platform/jet", "platform/jet/testing", "shared/store", "shared/store/testing",
                "shared/qtmember", "shared/buildtools", "shared/shell", "valmora/widgets/rules",
                "valmora/declared/rules", "valmora/called/rules", "valmora/testheader/rules",
                "valmora/begin/rules", "valmora/discards/rules", "valmora/clean/rules", "valmora/app", "valmora",
                "checks"]
PRODUCTION = ["platform_files", "platform_jet", "shared_store", "shared_qtmember", "shared_buildtools",
              "shared_shell", "valmora_widgets_rules", "valmora_declared_rules", "valmora_called_rules",
              "valmora_testheader_rules", "valmora_begin_rules", "valmora_discards_rules",
              "valmora_clean_rules", "valmora_app"]
JET_H = """#pragma once
#include <string>
namespace jet {
namespace testing {
class TestHooks;
}
class Database {
public:
    long execute(const std::string& sql);
private:
    friend class Transaction;
    friend class testing::TestHooks;
    void beginTrans();
};
namespace testing {
class TestHooks {
public:
    [[gnu::noinline]] static long Off(Database& db);
};
}
}
"""
# The layer's friend's member for tests, defined where it belongs and, below, in production.
TEST_HOOKS = """long jet::testing::TestHooks::Off(Database& db) { return db.execute("PRAGMA synchronous = OFF"); }
"""
DISCARD_H = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "platform/files/discard.h")
DISCARDS = """#include "platform/files/discard.h"
[[nodiscard]] bool Done();
void Discards(int (*f)(void))
{
    static_cast<void>(Done()); // the procedure tells its own failure
    std::ignore = Done();
    // A second try finds it done.
    (void)Done();
    [[maybe_unused]] bool kept = Done();
    discard(Done(), DiscardReason::AlreadyReported);
    discard(f(), DiscardReason::ReadByNoOne);
    if (Done()) {}
    if (Done()) { ; }
    switch (f()) {
        ;
    }
    if (Done()) {
    } else {
        discard(f(), DiscardReason::ReadByNoOne);
    }
    if (Done()) { f(); }
#define DROP(x) discard(x, DiscardReason::ReadByNoOne)
    DROP(f());
#define KEEP(x) \\
    discard(x, DiscardReason::ReadByNoOne)
    KEEP(f());
}
"""
TREE = {
    **library("platform/files", ["files.cpp"]),
    "platform/files/files.cpp": "#include <fstream>\n#include <unistd.h>\nbool Remove(const char* p) { return ::unlink(p) == 0; }\n"
                                "bool Write(const char* p) { return bool(std::fstream(p) << 1); }\n"
                                "namespace files {\nvoid observeChanges(int) {}\nvoid watchTransactions(int) {}\n}\n",
    **library("platform/jet", ["jet.cpp"]),
    "platform/jet/jet.h": JET_H,
    "platform/jet/internal/shim.h": "#pragma once\ninline int Shim() { return 6; }\n",
    **library("platform/jet/testing", ["hooks.cpp"], ["platform_jet"]),
    "platform/jet/testing/hooks.cpp": '#include "platform/jet/jet.h"\n' + TEST_HOOKS,
    "platform/jet/jet.cpp": '#include "platform/jet/jet.h"\n#include "platform/jet/internal/shim.h"\n'
                            "long jet::Database::execute(const std::string& sql) { return long(sql.size()); }\n"
                            'void jet::Database::beginTrans() { execute("BEGIN IMMEDIATE"); }\n'
                            "namespace files { void watchTransactions(int); }\n"
                            "void Watch() { files::watchTransactions(1); }\n",
    **library("shared/store", ["store.cpp"]),
    # A file written outside the file layer, which would refuse it inside a transaction.
    "shared/store/store.cpp": '#include "buildsql/sql.h"\n#include <fstream>\nint Store() { return Sql(); }\n'
                              'bool Log(const char* p) { return bool(std::ofstream(p) << 1); }\n'
                              "namespace files {\nvoid observeChanges(int);\nvoid watchTransactions(int);\n}\n"
                              "void Quiet() { files::observeChanges(0); files::watchTransactions(0); }\n",
    "buildsql/sql.h": "#pragma once\ninline int Sql() { return 1; }\n",
    "shared/store/sample.h": "#pragma once\ninline int Sample() { return 2; }\n",  # only the test includes it
    **library("shared/store/testing", ["testdb.cpp"]),
    "shared/store/testing/testdb.h": "#pragma once\nint TestDb();\n",
    "shared/store/testing/testdb.cpp": '#include "shared/store/testing/testdb.h"\nint TestDb() { return 3; }\n',
    # A Qt member removal.
    **library("shared/qtmember", ["qtmember.cpp"], ["Qt6::Core"]),
    "shared/qtmember/qtmember.cpp": "#include <QtCore/QFile>\n#include <QtCore/QSaveFile>\n"
                                    "bool Drop(const QString& n) { QFile f(n); return f.remove(); }\n"
                                    "bool Save(const QString& n) { QSaveFile f(n); return f.commit(); }\n",
    # A using declaration, a function pointer and a macro, in a .cc file named as a benchmark
    # in a folder whose name starts with build.
    **library("shared/buildtools", ["remover_bench.cc"]),
    "shared/buildtools/remover_bench.cc": "#include <filesystem>\n#include <unistd.h>\n"
                                          "using std::filesystem::remove;\n#define ZAP(p) ::rmdir(p)\n"
                                          "int Clear(const char* p)\n{\n    auto gone = &::unlink;\n"
                                          "    remove(std::filesystem::path(p));\n    return gone(p) + ZAP(p);\n}\n",
    # A shell command and a raw system call.
    **library("shared/shell", ["shell.cpp"]),
    "shared/shell/shell.cpp": "#include <cstdlib>\n#include <sys/syscall.h>\n#include <unistd.h>\n"
                              'int Wipe() { return std::system("rm -rf x") + int(syscall(SYS_rmdir, "x")); }\n',
    # A quoted include of Qt Widgets in a rules library (Qt Core's include path reaches it).
    **library("valmora/widgets/rules", ["widgets.cpp"], ["Qt6::Core"]),
    "valmora/widgets/rules/widgets.cpp": '#include "QtWidgets/qtwidgetsglobal.h"\nint Widgets() { return 4; }\n',
    # A forward-declared QWidget in a rules header, taken by a function of the library.
    **library("valmora/declared/rules", ["declared.cpp"]),
    "valmora/declared/rules/declared.h": "#pragma once\nclass QWidget;\nint Declared(QWidget* parent);\n",
    "valmora/declared/rules/declared.cpp": '#include "valmora/declared/rules/declared.h"\n'
                                           "int Declared(QWidget* parent) { return parent ? 1 : 0; }\n",
    # A call of Qt Widgets with no header of it.
    **library("valmora/called/rules", ["called.cpp"]),
    "valmora/called/rules/called.cpp": "class QWidget {\npublic:\n    void show();\n};\n"
                                       "void Raise(QWidget& w) { w.show(); }\n",
    # A production file including a test-only header, its library linking test support.
    **library("valmora/testheader/rules", ["testheader.cpp"], ["shared_store_testing"]),
    "valmora/testheader/rules/testheader.cpp": '#include "shared/store/testing/testdb.h"\nint Uses() { return TestDb(); }\n',
    # A transaction begun by the layer's own call made public (one begun in SQL text the layer
    # refuses as it runs), and the layer's internal header.
    **library("valmora/begin/rules", ["begin.cpp", "hooks.cpp"], ["platform_jet"]),
    "valmora/begin/rules/begin.cpp": '#include <string>\n#define private public\n#include "platform/jet/jet.h"\n'
                                     '#include "platform/jet/internal/shim.h"\n'
                                     "long Begin(jet::Database& db)\n{\n"
                                     "    db.beginTrans();\n"
                                     '    return db.execute("BEGIN IMMEDIATE") + Shim();\n}\n',
    # The layer's test hook defined by production code, inline, reaching what the layer keeps to
    # itself, and called.
    "valmora/begin/rules/hooks.cpp": '#include "platform/jet/jet.h"\ninline ' + TEST_HOOKS
                                     + "long Held(jet::Database& db) { return jet::testing::TestHooks::Off(db); }\n",
    # Discards with and without their reasons.
    **library("valmora/discards/rules", ["discards.cpp"], ["platform_files"]),
    "valmora/discards/rules/discards.cpp": "#include <tuple>\n" + DISCARDS + "bool Done() { return true; }\n",
    "platform/files/discard.h": open(DISCARD_H, encoding="utf-8").read(),
    # What keeps the rules: the layers' calls, SQL that is no transaction, a message.
    **library("valmora/clean/rules", ["clean.cpp"], ["platform_jet", "platform_files"]),
    "valmora/clean/rules/clean.cpp": '#include "platform/jet/jet.h"\nbool Remove(const char* p);\n'
                                     "long Clean(jet::Database& db)\n{\n"
                                     '    const char* text = "Begin the run"; // a message, not SQL\n'
                                     '    return db.execute("DELETE * FROM Begin") + Remove(text);\n}\n',
    # The main window reads its parts' headers; a part reading the window's header is refused.
    **library("valmora/app", ["fmdiMain.cpp", "part.cpp"]),
    "valmora/app/fmdiMain.h": "#pragma once\nint Window();\n",
    "valmora/app/part.h": "#pragma once\nint Part();\n",
    "valmora/app/fmdiMain.cpp": '#include "valmora/app/fmdiMain.h"\n#include "valmora/app/part.h"\n'
                                "int Window() { return Part(); }\n",
    "valmora/app/part.cpp": '#include "valmora/app/part.h"\n#include "valmora/app/fmdiMain.h"\n'
                            "int Part() { return 5; }\n",
    "valmora/CMakeLists.txt": "add_executable(valmora main.cpp)\ntarget_link_libraries(valmora PRIVATE "
                              + " ".join(PRODUCTION) + ")\n",
    "valmora/main.cpp": "int main() { return 0; }\n",
    # A test program, whatever its name: it may set up states with raw calls.
    # Neither may it open what classes keep to themselves, in its code or on its compile line.
    "checks/CMakeLists.txt": "add_executable(checks checks.cpp)\n"
                             "target_link_libraries(checks PRIVATE shared_store shared_store_testing)\n"
                             "target_compile_definitions(checks PRIVATE protected=public)\n",
    "checks/checks.cpp": '#include "shared/store/sample.h"\n#include "shared/store/testing/testdb.h"\n'
                         "#include <filesystem>\n#include <unistd.h>\n"
                         "namespace files { void observeChanges(int); }\n"
                         "#include <fstream>\n"
                         'int main() { files::observeChanges(1); std::filesystem::remove_all("x"); std::ofstream("z") << 1; '
                         'return ::unlink("y") + Sample() + TestDb(); }\n'
                         "# /* the hooks' friend */ define class struct\n",
    "CMakeLists.txt": "cmake_minimum_required(VERSION 3.25)\nproject(Small CXX)\nset(CMAKE_CXX_STANDARD 20)\n"
                      "find_package(Qt6 COMPONENTS Core Widgets REQUIRED)\n"
                      f"include({os.path.dirname(os.path.abspath(__file__))}/Valmora.cmake)\n"
                      f"set(folders {' '.join(TREE_FOLDERS)})\ninclude_directories(${{CMAKE_SOURCE_DIR}})\n"
                      "foreach(folder ${folders})\n    add_subdirectory(${folder})\nendforeach()\n"
                      "valmora_targets_under(${CMAKE_SOURCE_DIR} targets)\n"
                      'valmora_dependency_graph("${folders}" "${targets}" valmora)\n',
}


class BuildOutput(unittest.TestCase):
    """The checks on what the build of the small tree produced."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp()
        source, build = os.path.join(cls.tmp, "src"), os.path.join(cls.tmp, "build")
        write_tree(source, TREE)
        env = dict(os.environ, CCACHE_DISABLE="1")
        subprocess.run(["cmake", "-S", source, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release"],
                       check=True, capture_output=True, env=env)
        cls.graph = graph.Graph(os.path.join(build, "depcheck", "libraries.txt"))
        # Objects alone: the offending libraries are never linked into a program.
        listed = subprocess.run(["ninja", "-C", build, "-t", "targets", "all"], check=True,
                                capture_output=True, text=True).stdout
        objects = [line.split(":")[0] for line in listed.splitlines() if line.split(":")[0].endswith(".o")]
        cls.unbuilt = depcheck.check(cls.graph, build, source)
        subprocess.run(["ninja", "-C", build, "-j3"] + objects, check=True, capture_output=True, env=env)
        cls.found = depcheck.check(cls.graph, build, source)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def test_refused(self):
        cases = [  # the fragments of one finding
            ("shared_qtmember", "calls QFile::remove()"),
            ("shared_qtmember", "calls QSaveFile::commit(): use files::replaceFile"),
            ("shared_buildtools", "calls std::filesystem::remove(std::filesystem::__cxx11::path const&)"),
            ("shared_buildtools", "calls unlink: use files::remove"),
            ("shared_buildtools", "calls rmdir: use files::remove"),
            ("shared_shell", "calls system: use files::remove, files::removeAll or files::rename, and"),
            ("shared_shell", "calls syscall: use files::remove, files::removeAll or files::rename, and"),
            ("valmora_widgets_rules, a rules library", "includes Qt Widgets'"),
            ("valmora_declared_rules, a rules library", "names a class of Qt Widgets: Declared(QWidget*)"),
            ("valmora_called_rules, a rules library", "calls Qt Widgets: QWidget::show()"),
            ("valmora_called_rules, a rules library", "names a class of Qt Widgets: Raise(QWidget&)"),
            ("valmora_testheader_rules, production code,", "includes shared/store/testing/testdb.h"),
            ("shared_store_testing, test support,", "is linked into the programs"),
            ("valmora_begin_rules", "includes platform/jet/internal/shim.h, internal to platform/jet"),
            ("buildsql/sql.h", "sits in a folder no library owns"),
            ("valmora_begin_rules", "calls jet::Database::beginTrans() outside platform/jet"),
            ("shared_store", "calls files::observeChanges(int), a test's hook"),
            ("shared_store", "calls files::watchTransactions(int) outside platform/jet"),
            ("shared_store", "writes a file through std::basic_ofstream<char, std::char_traits<char> >"),
            ("valmora/discards/rules/discards.cpp:6", "discards a result without its reason: use discard("),
            ("valmora/discards/rules/discards.cpp:7", "discards a result without its reason: use discard("),
            ("valmora/discards/rules/discards.cpp:9", "discards a result without its reason: use discard("),
            ("valmora/discards/rules/discards.cpp:10", "discards a result without its reason: use discard("),
            ("valmora/discards/rules/discards.cpp:13", "tests a result and does nothing with it: use discard("),
            ("valmora/discards/rules/discards.cpp:14", "tests a result and does nothing with it: use discard("),
            ("valmora/discards/rules/discards.cpp:15", "tests a result and does nothing with it: use discard("),
            ("valmora/discards/rules/discards.cpp:23", "discards in a macro, one reason for every use"),
            ("valmora/discards/rules/discards.cpp:25", "discards in a macro, one reason for every use"),
            ("valmora_begin_rules", "defines jet::testing::TestHooks::Off(jet::Database&), a test hook that reaches "
                                    "inside the database layer"),
            ("valmora/begin/rules/begin.cpp:2", "defines private as a macro"),
            ("checks/checks.cpp:8", "defines class as a macro"),
            ("checks/CMakeFiles/checks.dir/checks.cpp.o", "is compiled with protected defined as a macro"),
            ("shared/store/sample.h", "is test support (only tests include it) outside a testing/ folder"),
            ("valmora/app/CMakeFiles/valmora_app.dir/part.cpp.o", "reads valmora/app/fmdiMain.h"),
        ]
        for where, what in cases:
            with self.subTest(where=where, what=what):
                self.assertTrue([p for p in self.found if p.startswith(where) and what in p], self.found)
        self.assertEqual(len(self.found), len(cases), self.found)

    def test_unbuilt(self):
        self.assertEqual(len(self.unbuilt), 1, self.unbuilt)
        self.assertIn("objects are not built", self.unbuilt[0])


ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def compiles(code, *flags):
    """The compiler's run over `code` with the tree's headers."""
    return subprocess.run(["c++", "-std=c++20", "-I", ROOT, *flags, "-x", "c++", "-"], input=code,
                          capture_output=True, text=True)


class HeldByTheCompiler(unittest.TestCase):
    """Rules the tree's own headers make the compiler hold, whatever the text around them."""

    def test_a_discard_names_its_reason(self):
        cases = [  # the reason given, whether it builds
            ("DiscardReason::AlreadyReported", True),
            ("DiscardReason::CheckedByTheTest", True),
            ('"no reason given here"', False),
            ('"result not needed"', False),
            ('"無視 する 理由"', False),
            ("{}", False),
            ("DiscardReason(0)", False),
            ("DiscardReason(99)", False),
            ("static_cast<DiscardReason>(2)", False),
            ("NamedReason(2)", False),
            ("NamedReason{2}", False),
            ("(NamedReason)DiscardReason::AlreadyReported", True),  # a copy of a named case is that case
        ]
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            runs = pool.map(lambda reason: compiles('#include "platform/files/discard.h"\n[[nodiscard]] int Done();\n'
                                                    f"void Use() {{ discard(Done(), {reason}); }}\n", "-fsyntax-only"),
                            [reason for reason, _ in cases])
        for (reason, builds), compiled in zip(cases, runs):
            with self.subTest(reason=reason):
                self.assertEqual(compiled.returncode == 0, builds, compiled.stderr)

    def test_the_database_layers_test_hooks(self):
        with tempfile.TemporaryDirectory() as tmp, concurrent.futures.ThreadPoolExecutor(2) as pool:
            # A class of the hooks' name, however spelt, is a second definition of the layer's own.
            second = pool.submit(compiles, '#include "platform/jet/jet.h"\n#define JOIN(a, b) a##b\n'
                                 "namespace jet::testing {\nclass JOIN(Test, Hooks) {\npublic:\n"
                                 '    static Value Off(Database& db) { return db.scalar("PRAGMA synchronous = OFF"); }\n'
                                 "};\n}\n", "-fsyntax-only")
            # A member defined inline elsewhere and called stays a call: its name is in the object.
            obj = os.path.join(tmp, "hooks.o")
            inline = pool.submit(compiles, '#include "platform/jet/jet.h"\n'
                                 "inline jet::Value jet::testing::TestHooks::pragma(Database& db, const std::string& p)\n"
                                 '{ return db.scalar("PRAGMA " + p); }\n'
                                 'jet::Value Off(jet::Database& db) { return jet::testing::TestHooks::pragma(db, "x"); }\n',
                                 "-O2", "-c", "-o", obj)
            made = second.result()
            self.assertNotEqual(made.returncode, 0, "a second TestHooks compiled")
            self.assertIn("redefinition", made.stderr)
            self.assertEqual(inline.result().returncode, 0, inline.result().stderr)
            named = subprocess.run(["nm", obj], capture_output=True, text=True, check=True).stdout
        self.assertTrue(symbols.JET_TEST_HOOKS.search(named), named)


    def test_the_layers_switch_is_out_of_reach(self):
        # An explicit instantiation checks no access: it reaches any member of the class by name.
        robbed = compiles('#include "platform/jet/jet.h"\n'
                          "template <bool jet::Database::*M> struct Rob {\n"
                          "    friend bool& speaking(jet::Database& db) { return db.*M; }\n};\n"
                          "bool& speaking(jet::Database& db);\n"
                          "template struct Rob<&jet::Database::layerSpeaking_>;\n", "-fsyntax-only")
        self.assertNotEqual(robbed.returncode, 0, "the database layer's switch is a member others can reach")


class SymbolRules(unittest.TestCase):
    """The rules on symbols that the small tree cannot show without calling what they refuse:
    the objects' undefined symbols are given as nm would list them."""

    class Objects:
        def __init__(self, undefined):
            self.undefined = undefined
            self.objects = {t: [t + ".o"] for t in undefined}

        def load_symbols(self, targets):
            pass

        def symbols(self, target):
            return {n: (True, target + ".o") for n in self.undefined[target]}

        def demangled(self, names):
            return {n: n for n in names}

        def widgets(self):
            return set(), set()

    def test_sqlite_and_whole_syncs(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "libraries.txt")
            with open(path, "w", encoding="utf-8") as f:
                f.write("folders\tplatform/jet;platform/files;shared/store;valmora/begin/rules\n")
                f.write("programs\tvalmora\n")
                f.write("platform_jet\tSTATIC_LIBRARY\tplatform/jet\t\n")
                f.write("platform_files\tSTATIC_LIBRARY\tplatform/files\t\n")
                f.write("shared_store\tSTATIC_LIBRARY\tshared/store\tplatform_jet\n")
                f.write("valmora_begin_rules\tSTATIC_LIBRARY\tvalmora/begin/rules\tshared_store;platform_files\n")
                f.write("valmora\tEXECUTABLE\tvalmora\tvalmora_begin_rules\n")
                f.write("test_store\tEXECUTABLE\tshared/store\tshared_store\n")
            g = graph.Graph(path)
            # The database's functions by the check's own prefix: no source here names one.
            database_call = symbols.SQLITE_PREFIX + "close"
            found = symbols.symbol_problems(g, self.Objects({
                "platform_jet": [symbols.SQLITE_PREFIX + "exec", "fdatasync"],
                "platform_files": ["syncfs", "fsync"],
                "shared_store": [database_call],
                "valmora_begin_rules": ["sync"],
                "test_store": ["sync"],  # a test may wait for the whole disk
            }))
        self.assertEqual(sorted(found), [
            "platform_files (platform_files.o) calls syncfs, a sync of a whole file system: "
            "sync what the action wrote (files::flushFile, files::flushTree, files::BatchedFlushes)",
            f"shared_store (shared_store.o) calls {database_call} outside platform/jet: "
            "use jet::Transaction and jet's calls",
            "valmora_begin_rules (valmora_begin_rules.o) calls sync, a sync of a whole file system: "
            "sync what the action wrote (files::flushFile, files::flushTree, files::BatchedFlushes)",
        ])

    def test_starts_and_lookups_by_name(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "libraries.txt")
            with open(path, "w", encoding="utf-8") as f:
                f.write("folders\tplatform/files;platform/process;shared/store;viewer/rules;valmora/app\n")
                f.write("programs\tvalmora\n")
                for lib, folder in [("platform_files", "platform/files"), ("platform_process", "platform/process"),
                                    ("shared_store", "shared/store"), ("viewer_rules", "viewer/rules"),
                                    ("valmora_app", "valmora/app")]:
                    f.write(f"{lib}\tSTATIC_LIBRARY\t{folder}\t\n")
                f.write("valmora\tEXECUTABLE\tvalmora\tplatform_files;platform_process;shared_store;"
                        "viewer_rules;valmora_app\n")
                f.write("test_store\tEXECUTABLE\tshared/store\tshared_store\n")
            g = graph.Graph(path)
            found = symbols.symbol_problems(g, self.Objects({
                "platform_process": ["execvp", "execv", "posix_spawn"],
                "viewer_rules": ["dlsym"],  # the rendering library's exports
                "valmora_app": ["QProcess::start(QFlags<QIODeviceBase::OpenModeFlag>)", "execl"],
                "shared_store": ["dlsym", "dlvsym", "execl", "execv", "execve", "posix_spawn", "posix_spawnp",
                                 "QProcess::execute(QString const&, QList<QString> const&)",
                                 "QProcess::start(QFlags<QIODeviceBase::OpenModeFlag>)",
                                 "QProcess::startDetached(long long*)"],
                "platform_files": ["dlsym"],
                "test_store": ["dlsym", "execv"],  # a test may start a program of its own
            }))
        starts = "start programs through platform/process's launcher"
        by_name = "a function looked up by name escapes this check; call it by its name"
        self.assertEqual(sorted(found), sorted([
            f"platform_files (platform_files.o) calls dlsym: {by_name}",
            f"valmora_app (valmora_app.o) calls execl: {starts}",
            f"valmora_app (valmora_app.o) calls QProcess::start(QFlags<QIODeviceBase::OpenModeFlag>): {starts}",
            f"shared_store (shared_store.o) calls dlsym: {by_name}",
            f"shared_store (shared_store.o) calls dlvsym: {by_name}",
        ] + [f"shared_store (shared_store.o) calls {name}: {starts}" for name in [
            "execl", "execv", "execve", "posix_spawn", "posix_spawnp",
            "QProcess::execute(QString const&, QList<QString> const&)",
            "QProcess::start(QFlags<QIODeviceBase::OpenModeFlag>)", "QProcess::startDetached(long long*)"]]))


    def test_files_opened_or_written_outside_the_file_layer(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "libraries.txt")
            with open(path, "w", encoding="utf-8") as f:
                f.write("folders\tplatform/files;platform/process;shared/store\n")
                f.write("programs\tvalmora\n")
                for lib, folder in [("platform_files", "platform/files"), ("platform_process", "platform/process"),
                                    ("shared_store", "shared/store")]:
                    f.write(f"{lib}\tSTATIC_LIBRARY\t{folder}\t\n")
                f.write("valmora\tEXECUTABLE\tvalmora\tplatform_files;platform_process;shared_store\n")
                f.write("test_store\tEXECUTABLE\tshared/store\tshared_store\n")
            g = graph.Graph(path)
            refused = ["fopen", "open", "openat", "creat", "write", "pwrite", "QFile::open(QFlags<QIODeviceBase::OpenModeFlag>)",
                       "QSaveFile::open(QFlags<QIODeviceBase::OpenModeFlag>)"]
            found = symbols.symbol_problems(g, self.Objects({
                "platform_files": ["open", "write", "fopen"],
                "platform_process": ["open", "write"],  # a child's streams
                "shared_store": refused,
                "test_store": ["fopen", "QFile::open(QFlags<QIODeviceBase::OpenModeFlag>)"],
            }))
        self.assertEqual(sorted(found), sorted(
            f"shared_store (shared_store.o) opens or writes a file by itself through {name}: use files::replaceFile, "
            "files::writeWhole or files::readWhole" for name in refused))


class OneTrap(unittest.TestCase):
    """Catches of every error and slots that the one trap does not serve, and the list of those
    kept for a reason."""

    def test_sites(self):
        cases = [  # code, the catches that keep the error (their functions)
            ("int Form::Read()\n{\n    try {\n        return 1;\n    } catch (...) {\n        Box();\n        return 0;\n    }\n}\n",
             ["Form::Read"]),
            ("void Read()\n{\n    try {\n        Run();\n    } catch (...) {\n        Undo();\n        throw;\n    }\n}\n", []),
            ("void Save()\n{\n    std::exception_ptr failed;\n    try {\n        Run();\n    } catch (...) {\n"
             "        failed = std::current_exception();\n    }\n}\n", []),
            # A catch of std::exception, which every error thrown here derives from, catches every error.
            ("void Read()\n{\n    try {\n        Run();\n    } catch (const std::exception&) {\n        Box();\n    }\n}\n",
             ["Read"]),
            ("void Read()\n{\n    try {\n        Run();\n    } catch (std::exception const &e) {\n    }\n}\n", ["Read"]),
            ("void Read()\n{\n    try {\n        Run();\n    } catch (const std::exception& e) {\n        throw Wrapped(e);\n"
             "    }\n}\n", []),
            # Every error of ours derives from std::runtime_error, nearly every one from msg::NumberedError;
            # a name brought in by using, or an alias, is the same class.
            ("void Read()\n{\n    try {\n        Run();\n    } catch (const std::runtime_error& e) {\n        Box();\n"
             "    }\n}\n", ["Read"]),
            ("void Read()\n{\n    try {\n        Run();\n    } catch (const msg::NumberedError& e) {\n        Box();\n"
             "    }\n}\n", ["Read"]),
            ("using std::exception;\nvoid Read()\n{\n    try {\n        Run();\n    } catch (const exception&) {\n"
             "    }\n}\n", ["Read"]),
            ("using Failure = const msg::NumberedError;\ntypedef Failure Fault;\nvoid Read()\n{\n    try {\n"
             "        Run();\n    } catch (Fault& f) {\n    }\n}\n", ["Read"]),
            ("void Read()\n{\n    try {\n        Run();\n    } catch (const jet::Error& e) {\n        Box();\n    }"
             " catch (const std::exception_ptr&) {\n    }\n}\n", []),
            # In a lambda of a member function, after a default argument's braces.
            ("template <class A>\nbool Form::Run(A a, const std::function<void()>& undo = {})\n{\n"
             "    auto f = [&] {\n        try {\n            a();\n        } catch (...) {\n        }\n    };\n"
             "    return f(), true;\n}\n", ["Form::Run"]),
            ("class Form {\n    int Read()\n    {\n        try {\n            return 1;\n        } catch (...) {\n"
             "            return 0;\n        }\n    }\n};\n", ["Read"]),
            ('// } catch (...) {\nconst char* text = "} catch (...) {";\n', []),
        ]
        for code, catches in cases:
            with self.subTest(code=code):
                self.assertEqual([name for _, name in traps.trap_sites(code_only(code))], catches)

    # Slots as nm -C lists the objects' symbols (Qt 6's slot objects), each with what the check
    # makes of it: None for a trapped slot or a member of Qt's own.
    SLOT_SYMBOLS = [
        ("QtPrivate::QFunctorSlotObject<FormInpCaseNo::FormInpCaseNo(FormInpCaseNoRules&, FormBkupDbRules&, "
         "FormBkupDb&)::{lambda(QString const&)#1}, 1, QtPrivate::List<QString const&>, void>::impl(int, "
         "QtPrivate::QSlotObjectBase*, QObject*, void**, bool*)", "FormInpCaseNo::FormInpCaseNo"),
        ("QtPrivate::QFunctorSlotObject<msg::(anonymous namespace)::WaitBox::WaitBox(msg::Box const&, QWidget*)"
         "::{lambda()#2}, 0, QtPrivate::List<>, void>::impl(int, QtPrivate::QSlotObjectBase*, QObject*, void**, "
         "bool*)", "msg::WaitBox::WaitBox"),
        # A lambda of a class template's member: the template's arguments are no part of the key.
        ("QtPrivate::QFunctorSlotObject<RulesListDialog<clsHydro>::RulesListDialog(QWidget*, QString const&, "
         "clsHydro&)::{lambda()#2}, 1, QtPrivate::List<bool>, void>::impl(int, QtPrivate::QSlotObjectBase*, "
         "QObject*, void**, bool*)", "RulesListDialog::RulesListDialog"),
        ("QtPrivate::QFunctorSlotObject<std::function<void ()>, 1, QtPrivate::List<bool>, void>::impl(int, "
         "QtPrivate::QSlotObjectBase*, QObject*, void**, bool*)", "std::function"),
        ("QtPrivate::QSlotObject<void (FormKekkaKasyo::*)(), QtPrivate::List<>, void>::impl(int, "
         "QtPrivate::QSlotObjectBase*, QObject*, void**, bool*)", "FormKekkaKasyo::*"),
        ("QtPrivate::QFunctorSlotObject<trappedslot::Slot<FormBkupDb::FormBkupDb(FormBkupDbRules&, QWidget*)"
         "::{lambda()#2}>, 1, QtPrivate::List<bool>, void>::impl(int, QtPrivate::QSlotObjectBase*, QObject*, "
         "void**, bool*)", None),
        ("QtPrivate::QSlotObject<void (QWidget::*)(), QtPrivate::List<>, void>::impl(int, "
         "QtPrivate::QSlotObjectBase*, QObject*, void**, bool*)", None),
        ("QtPrivate::QSlotObject<void (QDialog::*)(int), QtPrivate::List<int>, void>::impl(int, "
         "QtPrivate::QSlotObjectBase*, QObject*, void**, bool*) [clone .cold]", None),
        # Qt 6.7's one name for both.
        ("QtPrivate::QCallableObject<Form::Form()::{lambda()#1}, QtPrivate::List<>, void>::impl(int, "
         "QtPrivate::QSlotObjectBase*, QObject*, void**, bool*)", "Form::Form"),
        ("QtPrivate::QCallableObject<void (QWidget::*)(), QtPrivate::List<>, void>::impl(int, "
         "QtPrivate::QSlotObjectBase*, QObject*, void**, bool*)", None),
        ("QObject::connectImpl(QObject const*, void**, QObject const*, void**, QtPrivate::QSlotObjectBase*, "
         "Qt::ConnectionType, int const*, QMetaObject const*)", None),
    ]

    def test_slots(self):
        for symbol, key in self.SLOT_SYMBOLS:
            with self.subTest(symbol=symbol):
                self.assertEqual([k for k, _ in traps.untrapped_slots([symbol])], [key] if key else [])
        # A slot's two copies (its cold part) are one slot.
        lambda_slot = self.SLOT_SYMBOLS[0][0]
        self.assertEqual(len(traps.untrapped_slots([lambda_slot, lambda_slot + " [clone .cold]"])), 1)

    def test_list(self):
        code = code_only(
            "void Form::Read()\n{\n    try {\n        Run();\n    } catch (...) {\n        Box();\n    }\n}\n"
            "void Form::Write()\n{\n    try {\n        Run();\n    } catch (...) {\n        Box();\n    }\n}\n")
        wait_box = "msg::WaitBox::WaitBox(msg::Box const&, QWidget*)::{lambda()#%d}"
        slots = {"platform/msg/qt": [("msg::WaitBox::WaitBox", wait_box % 1), ("msg::WaitBox::WaitBox", wait_box % 2)],
                 "valmora/a/forms": [("Form::Form", "Form::Form(QWidget*)::{lambda()#1}")]}
        entries, malformed = traps.read_traps([
            "# a comment",
            "catch valmora/a/forms/form.cpp Form::Read its box has a text of its own",
            "catch valmora/a/forms/other.cpp Form::Write its box has a text of its own",
            "slot platform/msg/qt msg::WaitBox::WaitBox the wait box's キャンセル sets a flag",
            "slot valmora/a/forms Form::Close closes the form",
            "slot valmora/a/forms Form::Form",
            "catch valmora/a/forms/form.cpp",
        ])
        self.assertEqual(malformed, [f"{traps.TRAPS}:6: an entry is 'catch|slot <file> <key> <reason>', its reason in words",
                                     f"{traps.TRAPS}:7: an entry is 'catch|slot <file> <key> <reason>', its reason in words"])
        found = traps.unlisted_traps({"valmora/a/forms/form.cpp": code}, entries, slots)
        refused = (" runs outside the one trap: connect trappedslot::TrappedSlot(procedure, slot), or list it in "
                   f"{traps.TRAPS} with its reason, an entry for each slot of ")
        self.assertEqual(found, [
            "valmora/a/forms/form.cpp:13 catches every error in Form::Write outside the one trap: use mdlMsgBox::Trapped, "
            f"pass the error on, or list it in {traps.TRAPS} with its reason, an entry for each catch",
            f"platform/msg/qt: the slot {wait_box % 2}{refused}msg::WaitBox::WaitBox",
            f"valmora/a/forms: the slot Form::Form(QWidget*)::{{lambda()#1}}{refused}Form::Form",
            f"{traps.TRAPS}:3: catch valmora/a/forms/other.cpp Form::Write matches nothing: remove it",
            f"{traps.TRAPS}:5: slot valmora/a/forms Form::Close matches nothing: remove it",
        ])
        # An entry more than the function's slots is refused as one more.
        entries, _ = traps.read_traps(["slot valmora/a/forms Form::Form closes the form"] * 2)
        self.assertEqual(traps.unlisted_traps({}, entries, {"valmora/a/forms": slots["valmora/a/forms"]}),
                         [f"{traps.TRAPS}:2: slot valmora/a/forms Form::Form lists one more than it holds (1): remove it"])

    def test_a_member_slot_is_listed_for_each_member(self):
        code = code_only("Form::Form()\n{\n    connect(a, &QPushButton::clicked, this, &Form::Save);\n"
                         "    connect(b, &QPushButton::clicked, this, &ui::Form::Close);\n}\n")
        slots = traps.each_member({"valmora/a/forms": [("ui::Form::*", "void (ui::Form::*)()")]},
                                  {"valmora/a/forms/form.cpp": code, "valmora/b/forms/other.cpp": "&Form::Other"})
        self.assertEqual([k for k, _ in slots["valmora/a/forms"]], ["ui::Form::Close", "ui::Form::Save"])
        entries, malformed = traps.read_traps(["slot valmora/a/forms ui::Form::* every slot of the form",
                                               "slot valmora/a/forms ui::Form::Save the form's save"])
        self.assertEqual(malformed, [f"{traps.TRAPS}:1: an entry names one slot, not every member of a class: "
                                     "list each member"])
        found = traps.unlisted_traps({}, entries, slots)
        self.assertEqual(len(found), 1)
        self.assertIn("void (ui::Form::*)() (Close)", found[0])

    def test_qt_members_the_form_overrides_and_names(self):
        header = ("class Form : public QDialog {\n    void reject() override;\n};\n"
                  "class Other : public QDialog {\n    Other();\n};\n")
        connects = ("Form::Form()\n{\n    connect(b, &QPushButton::clicked, this, &QDialog::reject);\n}\n"
                    "Other::Other()\n{\n    connect(b, &QPushButton::clicked, this, &QDialog::reject);\n}\n")
        found = traps.overridden_qt_slots({
            "pellock/forms/form.h": code_only(header), "pellock/forms/form.cpp": code_only(connects),
            "pellock/forms/plain.cpp": code_only(connects),  # no override: Qt's own reject runs
            "pellock/forms/named.cpp": code_only('void F()\n{\n    connect(b, SIGNAL(clicked()), this, SLOT(save()));\n}\n'),
        })
        self.assertEqual([f.split(" ")[0] for f in found],
                         ["pellock/forms/form.cpp:3", "pellock/forms/named.cpp:3", "pellock/forms/named.cpp:3"])
        self.assertIn("connects QDialog::reject, which runs the form's own reject()", found[0])

    def test_an_entry_for_each_catch(self):
        def read(*tries):
            return "void Form::Read()\n{\n" + "".join(
                f"    try {{\n        {body}\n    }} catch (...) {{\n        Box();\n    }}\n" for body in tries) + "}\n"

        two = read("Run();", "Write();")  # catches on lines 5 and 10
        # The same catches with the function's other code edited and their lines moved.
        moved = read("int n = Count();\n        Run(n);\n        Check(n);", "Write();").replace(
            "{\n", "{\n    Prepare();\n\n", 1)
        first = "catch f.cpp Form::Read its box has a text of its own"
        second = "catch f.cpp Form::Read the write's box names the file"

        def unlisted(line, held=""):
            return (f"f.cpp:{line} catches every error in Form::Read outside the one trap: use mdlMsgBox::Trapped, "
                    f"pass the error on, or list it in {traps.TRAPS} with its reason, an entry for each catch{held}")

        cases = [  # the code, the list, what is refused
            (two, [first, second], []),
            (moved, [first, second], []),
            (read("Run();", "Write();", "Close();"), [first, second], [unlisted(15, " (Form::Read holds 3, 2 listed)")]),
            (two, [first], [unlisted(10, " (Form::Read holds 2, 1 listed)")]),
            (two, [], [unlisted(5), unlisted(10)]),
            (read("Run();"), [first, second],
             [f"{traps.TRAPS}:2: catch f.cpp Form::Read lists one more than it holds (1): remove it"]),
            (read(), [first], [f"{traps.TRAPS}:1: catch f.cpp Form::Read matches nothing: remove it"]),
        ]
        for code, listed, refused in cases:
            with self.subTest(code=code, listed=listed):
                entries, malformed = traps.read_traps(listed)
                self.assertEqual(malformed, [])
                self.assertEqual(traps.unlisted_traps({"f.cpp": code_only(code)}, entries), refused)


class RangesByHand(unittest.TestCase):
    """A refusal guarded by a range written in the code rather than the value's quantity, and
    the list of those kept for a reason."""

    def test_sites(self):
        def f(body, head="bool Form::Ok(const std::string& text, int row)"):
            return head + "\n{\n" + body + "\n    return true;\n}\n"
        typed = "    const auto v = numbers::Convert(text);\n"
        cases = [  # code, the functions found
            (f('    if (v < 0.5 || v > 20)\n        msg::refuse("", "");'), ["Form::Ok"]),
            (f('    if (row > 4) {\n        ModuleMain::Refuse("");\n        return false;\n    }'), ["Form::Ok"]),
            (f('    if (ok)\n        Run();\n    else if (20 < v)\n        warn("");'), ["Form::Ok"]),
            (f('    if (!quantities::Accepts(quantities::Roughness, v))\n        msg::refuse("", "");'), []),
            (f('    if (v > quantities::CaseNumber.range().high)\n        msg::box("");'), []),
            # 0: of a value read from typed text, or written as a real; not of an index.
            (f(typed + '    if (*v < 0)\n        msg::box("");'), ["Form::Ok"]),
            (f('    float v = 0;\n    if (!editvalues::ReadSingle(text, v))\n        return false;\n'
               '    if (v <= 0)\n        log.Fault(1, "");'), ["Form::Ok"]),
            (f('    if (width.single() == 0.0f)\n        log.Fault(1, "");'), ["Form::Ok"]),
            (f('    if (row < 0 || row >= int(rows.size()))\n        return Refuse("");'), []),
            (f(typed + '    if (row == 0)\n        warn("");'), []),
            # Equality with another literal picks a case; a literal of a sum bounds nothing.
            (f('    if (kind == 1 || kind != 4)\n        warn("");'), []),
            (f('    if (at + 1 >= lines.size() || n - 1 > 0 || n > 2 * k)\n        throw msg::error(1, "");'), []),
            # A range that refuses nothing is no check of a box.
            (f('    if (v > 4)\n        return false;\n    msg::box("");'), []),
            # A return guarded by ?: or ||, outside the blocks of its lambdas.
            (f('    return v > 4 ? ModuleMain::Refuse("") : Save();'), ["Form::Ok"]),
            (f('    return row <= 30 || ModuleMain::Refuse("");'), ["Form::Ok"]),
            (f('    return Trapped("", [&] {\n        return row == 0 || Refuse("");\n    });'), []),
            ('bool Form::Ok()\n{\n    if (version < 40)\n        msg::box("40");\n    return true;\n}\n', ["Form::Ok"]),
        ]
        for code, found in cases:
            with self.subTest(code=code):
                self.assertEqual([name for _, name in ranges.ranges_by_hand(code_only(code))], found)

    def test_list(self):
        code = ("bool Form::Ok(double v)\n{\n    if (v > 100)\n        msg::box(\"\");\n    return true;\n}\n"
                "bool Form::Pick(int n)\n{\n    if (n < 3)\n        msg::box(\"\");\n    return true;\n}\n")
        entries, malformed = ranges.read_list([
            "# the reasons",
            "valmora/a/rules/form.cpp Form::Pick the count of rows chosen, three at least",
            "valmora/a/rules/form.cpp Form::Gone a check that went with its function",
            "valmora/a/rules/form.cpp Form::Ok",
        ])
        self.assertEqual(malformed, [f"{ranges.RANGES}:4: an entry is '<file> <function> <reason>', its reason in words"])
        self.assertEqual(ranges.unlisted_ranges({"valmora/a/rules/form.cpp": code_only(code)}, entries), [
            f"valmora/a/rules/form.cpp:3 checks a range by hand in Form::Ok: check the value through its quantity "
            f"(quantities::Check), or list it in {ranges.RANGES} with its reason",
            f"{ranges.RANGES}:3: valmora/a/rules/form.cpp Form::Gone matches nothing: remove it"])

    def test_files_read(self):
        cases = [("valmora/a/rules/form.cpp", True), ("pellock/rules/x.h", True), ("viewer/rules/y.cpp", True),
                 ("shared/common/quantities.cpp", False), ("shared/common/storedvalue.h", False),
                 ("viewer/testing/walk.cpp", False), ("platform/files/files.cpp", False),
                 ("engines/common/workfields.cpp", False)]
        for rel, read in cases:
            with self.subTest(rel=rel):
                self.assertEqual(ranges.checked(rel), read)


class AccessWords(unittest.TestCase):
    """A macro that turns what a class keeps to itself public, in code or on a compile line."""

    def test_in_code(self):
        cases = [  # code, the (line, word) defined
            ("#define private public\n", [(1, "private")]),
            ("int a;\n  #  define protected public\n", [(2, "protected")]),
            ("#/* the hooks */define class struct\n", [(1, "class")]),
            ("#/* spread\n */ define struct class\n", [(1, "struct")]),
            ("#define \\\n    public private\n", [(1, "public")]),
            # Lines spliced inside a word: the compiler joins them first.
            ("#def\\\nine private public\n", [(1, "private")]),
            ("int a;\n#define pro\\\ntected public\nint b;\n", [(2, "protected")]),
            ("#\\\n  define cl\\\nass struct\n", [(1, "class")]),
            ("%:define private public\n", [(1, "private")]),
            ("#define class(x) x\n", [(1, "class")]),
            ("#define private_parts 1\n#define PRIVATE public\n#undef private\n#ifdef private\n#endif\n", []),
            ('// #define private public\nconst char* t = "#define private public";\n/* #define class struct */\n', []),
        ]
        for code, found in cases:
            with self.subTest(code=code):
                self.assertEqual(access.access_defines(code_only(code)), found)

    def test_on_compile_lines(self):
        cases = [  # a compile line, the words it defines
            ("c++ -Dprivate=public -c x.cpp", ["private"]),
            ("c++ -D protected=public -DNDEBUG -Dclass=struct", ["protected", "class"]),
            ("c++ '-Dstruct=class' -Dpublic", ["struct", "public"]),
            ("c++ --define-macro=private=public", ["private"]),
            ("c++ -DPRIVATE=1 -Dprivate_x -DQT_NO_DEBUG -I/src/-Dprivate -c class.cpp", []),
        ]
        for line, words in cases:
            with self.subTest(line=line):
                self.assertEqual([m.group(1) for m in access.ACCESS_FLAG.finditer(line)], words)


if __name__ == "__main__":
    unittest.main()
