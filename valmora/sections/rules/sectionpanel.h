#pragma once
// The attribute panel of a section editor: which text box shows which column, in what
// format, which fields the numeric check tests, and the bank structure codes.
#include "valmora/sections/rules/sectionstate.h"
#include "shared/common/quantities.h"
#include "shared/common/storedvalue.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sections {

struct Panel {
    std::vector<std::string> attributes;  // by field index: 24 present, 21 planned
    std::string interval;                 // 区間距離
    std::array<std::string, 2> structure;    // 構造区分 left and right (present only)
    std::string river, distance;             // the header labels
    std::string deepest;                     // 最深河床高さ
    std::string area;                        // 河積計算's result
};

// Real: a Single column shown as the shortest text that reads back as the stored value, so
// that a box left alone (or typed anew in another spelling) stores nothing new.
enum class FieldFormat { Text, Real, Year, Whole };

struct PanelField {
    int index;          // of the attributes, the form's Text1(index)
    const char* column; // of the section table; "" for a field with no column of its own
    FieldFormat format;
    bool saved;         // written back by 保存
};

const std::vector<PanelField>& PanelFields(SectionKind kind);
std::size_t PanelSize(SectionKind kind);

// "<field> 数値チェックエラー" checks in order: the fields tested, the field name shown and
// the quantity each is stored as (every field goes into a Single column).
struct PanelCheck {
    std::vector<int> indexes; // attribute indexes; -1 is 区間距離
    const char* field;
    const quantities::Quantity* quantity;
};
const std::vector<PanelCheck>& PanelChecks(SectionKind kind);

// The name of the panel box of an attribute index (-1: 区間距離) in the refusals of its value,
// the side named where a check covers both banks ("右岸堤防天端高"); "" for a box no check
// refuses.
std::string PanelBoxName(SectionKind kind, int index);
// The first failing check's message, "" when every field is a number (an empty text is 0)
// that its column holds and its kind allows; `shown` is the panel as opened. It names the box
// (PanelBoxName), and a value outside the range the range; `refused`, when given, takes the
// box's name.
std::string PanelCheckMessage(SectionKind kind, const Panel& panel, const Panel& shown, std::string* refused = nullptr);
// ChkGenDan / ChkKeiDan: shows the message in the check box and returns false.
[[nodiscard]] bool CheckPanel(SectionKind kind, const Panel& panel, const Panel& shown);
// The box of the section editors' input checks: the message, OK, a title of ten blanks; the
// box whose value it refuses, as the form names it, when it names one.
void CheckMessageBox(const std::string& message, const std::string& refused = {});

// The 構造区分 list's texts, codes 1 to 4.
const std::array<const char*, 4>& KouzouNames();
// 構造区分 code of a list text: 芝 1, 土 2, 石 3, ブロック 4, anything else 0.
std::int16_t GetKozo(const std::string& text);
std::string KouzouText(std::int64_t code);

} // namespace sections
