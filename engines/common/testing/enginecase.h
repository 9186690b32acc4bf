#pragma once
// Whole-engine tests on folder-per-case fixtures. fixtures/<engine>/<case>/ holds the inputs
// (files and folders; in an input/ folder where the engine's tests say so), an optional
// stdin.txt answering the pauses, and expected/ with
//   console.txt  what the run shows (UTF-8), where the case checks it,
//   exit         the exit status when it is not 0,
//   absent.txt   names the run must not leave, one a line,
//   and every other file, compared with the file of that name after the run: byte for byte
//   unless the engine's tests compare it their own way.
#include "engines/common/runframe.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace enginecase {

// fixtures/<engine> in the source tree.
std::filesystem::path FixtureDir(const std::string& engine);

// The case folders of fixtures/<engine>, sorted by name.
std::vector<std::filesystem::path> Cases(const std::string& engine);

// A case's folder name as a test name: characters other than letters and digits become '_'.
std::string CaseName(const ::testing::TestParamInfo<std::filesystem::path>& info);

struct Outcome {
    std::string console;
    int status = 0;
};

// Runs an engine in the folder `work` with `input` as its standard input.
using Engine = std::function<Outcome(const std::filesystem::path& work, const std::string& input)>;

// The program of `engine` in `programs`, "name=path|name=path..." as a test target's build
// writes the engines it depends on.
std::filesystem::path ProgramOf(const std::string& programs, const std::string& engine);

// The engine body on the run frame, in this process.
Engine InProcess(const eng::EngineTraits& traits, std::function<void(eng::RunFrame&)> body);

// A built program, as a process; its console is standard output and error together.
Engine Program(const std::filesystem::path& exe);

// Engines one after the other in one folder, as a batch runs them: the first that does not end
// normally (a status other than 0, or an error marker it left) ends the turn and tells.
Engine InTurn(std::vector<Engine> engines);

struct Options {
    // The case's folder that holds the inputs; empty: the case folder itself.
    std::string inputs;
    // Checks one expected file against the run's folder; by default byte for byte.
    std::function<void(const std::filesystem::path& expected, const std::filesystem::path& work)> compare;
    // Called after the run, before the checks.
    std::function<void(const std::filesystem::path& caseDir, const Outcome& outcome,
                       const std::filesystem::path& work)>
        afterRun;
};

// The file of the expected file's name in `work` exists and has the same bytes.
void ExpectSameBytes(const std::filesystem::path& expected, const std::filesystem::path& work);

// A field of an input file as a test sets it: the file (in the run's folder), its line and
// columns (1-based, in bytes), and the text written there, right-aligned in the field.
struct Field {
    std::string file;
    int line = 0, col = 0, width = 0;
    std::string value;
};

// Runs the engine on a scratch copy of the input folders (copied in order, a later one's file
// replacing an earlier one's) with `field` set, and checks that the run stops (a status other
// than 0, or an error marker left behind) and that its console shows `message`. The copy is
// kept (and named in the failure) when a check fails.
void ExpectRefused(const std::vector<std::filesystem::path>& inputs, const Engine& engine, const Field& field,
                   const std::string& message);
// The same with several fields set, the refused value and what it needs beside it.
void ExpectRefused(const std::vector<std::filesystem::path>& inputs, const Engine& engine,
                   const std::vector<Field>& fields, const std::string& message);

// Runs the engine on a scratch copy of the input folders with `fields` set, and checks that it
// ends normally (status 0, no error marker left); then `check`, when given, looks at the run's
// folder. The copy is kept (and named in the failure) when a check fails.
void ExpectRuns(const std::vector<std::filesystem::path>& inputs, const Engine& engine, const std::vector<Field>& fields,
                const std::function<void(const std::filesystem::path& work)>& check = {});

// Runs the engine on a scratch copy of the case's inputs and checks everything in expected/.
// The copy is kept (and named in the failure) when a check fails.
void RunCase(const std::filesystem::path& caseDir, const Engine& engine, const Options& options = {});

} // namespace enginecase
