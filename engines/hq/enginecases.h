#pragma once
// Whole-engine tests from folder-per-case fixtures: fixtures/<engine>/<case>/ holds the
// input files and folders (control file included) and expected/ the files the run must leave, byte
// for byte; expected/console.txt is what the run shows (UTF-8), expected/absent.txt names
// files that the run must not leave (one a line). An optional stdin.txt
// answers the pauses. Shared by the engine tests of the auxiliary engines.
#include "runframe.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace enginecases {

// The case folders of fixtures/<engine>, sorted by name.
std::vector<std::filesystem::path> Cases(const std::string& engine);

// Runs the engine body on a copy of the case's inputs and checks every expected file.
void RunCase(const std::filesystem::path& caseDir, const eng::EngineTraits& traits,
             const std::function<void(eng::RunFrame&)>& body);

// A file's whole content.
std::string Slurp(const std::filesystem::path& p);

} // namespace enginecases
