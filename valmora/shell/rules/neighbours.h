#pragma once
// The start-up preparation of the forms of the section editors, the plan views and the
// feature forms: their fixed choices and reset state, kept here until those forms exist,
// and the work tables of the index database that they empty.
#include "platform/jet/jet.h"
#include "valmora/shell/rules/menus.h"

#include <array>
#include <string>
#include <vector>

struct ChoiceList {
    std::vector<std::string> items;
    std::string text;
};

struct NeighbourForms {
    // Form7 position search (its range is the shell state's reach)
    std::string form7DistanceText;
    // Form10 vegetation change
    ChoiceList form10Side, form10Density, form10TreeType;
    // fdlgDanmenGenkyoEdit bank structures, left and right
    std::array<ChoiceList, 2> genkyoBankStructure;
    // Form12 interpolated-section tool
    ChoiceList form12Direction;
    // Form13 and Form14 coordinate grids
    ChoiceList form13PointCode, form14PointCode;
    // Form15 structure kind selector
    int form15Option = -1;
    int form15Kind = -1;
    // Form18 bed material, Form19 vegetation
    ChoiceList form18Bank, form19Bank, form19Density, form19TreeType;
};

namespace NeighbourInit {
void Fm7_Init(NeighbourForms& forms, ShellState& state);
void Fm10_Init(NeighbourForms& forms);
void Fm8_Init(NeighbourForms& forms);
void Fm11_Init(NeighbourForms& forms);
void Fm18_Init(NeighbourForms& forms);
void Fm19_Init(NeighbourForms& forms);
void Fm15_Init(NeighbourForms& forms);
void Fm17_Init(jet::Database& index);
void Fm25_Init(jet::Database& index);
void Fm13_Init(NeighbourForms& forms, jet::Database& index);
void Fm14_Init(NeighbourForms& forms, jet::Database& index);
void Fm12_Init(NeighbourForms& forms);
} // namespace NeighbourInit
