/*
 * Puts the neighbouring forms into their starting state: choice lists with their first selection,
 * reset numbers, and emptied edit tables in the index database. The procedures do not call one
 * another, and each touches only its own form's fields, the shared state or one table.
 */
#include "valmora/shell/rules/neighbours.h"

#include "shared/store/dbaccess.h"
#include "shared/common/numbers.h"
#include "valmora/shell/rules/shell.h"

namespace {
// Each text begins with its own position in the list, 0 to 4, so a new code belongs at the end.
const std::vector<std::string> PointCodes = {"0不明", "1左岸杭", "2低水路開始", "3低水路終了", "4右岸杭"};
const std::vector<std::string> Densities = {"疎", "密"};
const std::vector<std::string> TreeTypes = {"低木", "中木", "高木"};
const std::vector<std::string> Banks = {"左岸", "右岸"};
} // namespace

namespace NeighbourInit {

void Fm7_Init(NeighbourForms& forms, ShellState& state)
{
    state.reachBegin = 0;
    state.reachEnd = 0;
    forms.form7DistanceText = numbers::Format(0, "####0.0");
    state.SectionEditMode = -1;
}

void Fm10_Init(NeighbourForms& forms)
{
    forms.form10Side = {{"左", "右"}, "左"};
    forms.form10Density = {Densities, ""};
    forms.form10TreeType = {TreeTypes, ""};
}

void Fm8_Init(NeighbourForms&) {}

void Fm11_Init(NeighbourForms& forms)
{
    // Taken by reference; with a copy the forms would keep their old lists.
    for (auto& list : forms.genkyoBankStructure)
        list = {{"芝", "土", "石", "ブロック"}, ""};
}

void Fm18_Init(NeighbourForms& forms) { forms.form18Bank = {Banks, "左岸"}; }

void Fm19_Init(NeighbourForms& forms)
{
    forms.form19Bank = {Banks, "左岸"};
    forms.form19Density = {Densities, ""};
    forms.form19TreeType = {TreeTypes, ""};
}

void Fm15_Init(NeighbourForms& forms)
{
    forms.form15Option = 0;
    forms.form15Kind = 0;
}

// Without a WHERE clause all rows go. Fm25_Init uses the same query name for another table, so the
// name alone does not tell which one is emptied.
void Fm17_Init(jet::Database& index) { mdlDb::ExecuteNamedQuery(index, "Delete Grid1", "DELETE * FROM 一覧表テーブル"); }

void Fm25_Init(jet::Database& index) { mdlDb::ExecuteNamedQuery(index, "Delete Grid1", "DELETE * FROM 水位編集テーブル"); }

void Fm13_Init(NeighbourForms& forms, jet::Database& index)
{
    mdlDb::ExecuteNamedQuery(index, "Delete Grid2", "DELETE * FROM 計画座標編集テーブル");
    forms.form13PointCode = {PointCodes, ""};
}

void Fm14_Init(NeighbourForms& forms, jet::Database& index)
{
    mdlDb::ExecuteNamedQuery(index, "Delete Grid2", "DELETE * FROM 現況座標編集テーブル");
    forms.form14PointCode = {PointCodes, ""};
}

void Fm12_Init(NeighbourForms& forms) { forms.form12Direction = {{"上流", "下流"}, "上流"}; }

} // namespace NeighbourInit
