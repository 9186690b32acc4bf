#pragma once
// The automatic insertion dialog's rules without widgets: the river list, the range boxes,
// the registered intervals, the input check and the placing of the preview sections.
#include "valmora/interp/rules/autodanmen.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The section insertion without widgets.
class frmInsertDanmenRules {
public:
    // `insertMode` and `naisoDone` are the program's DanmenInsertMode and gintNaisoDone.
    frmInsertDanmenRules(AutoDanmen::Databases db, jet::Database& index, SectionKind kind, std::int16_t& insertMode,
                         std::int16_t& naisoDone);

    // The boxes of the form, read and written by it.
    std::string txtStartKukan, txtEndKukan, txtKyori;
    int deadZone = 1; // 死水域を考慮する: 1 or 0
    // The registered intervals of the chosen river: From, To, 内挿距離, 死水域を考慮する.
    std::vector<std::array<std::string, 4>> grid;

    // The rivers of the reach (支流河川名 of 計算区間測量年度テーブル, in stored order).
    std::vector<std::string> Rivers();
    // Empties the boxes and ticks the check box, as the dialog opens.
    void Show2();
    // A river chosen in the list: its range into the boxes, its intervals into the grid.
    void dblstRiver_Click(const std::string& river);

    [[nodiscard]] bool App_CheckInputData();
    // 内挿実行: checks, the sections' data check, the interval's registration and the
    // preview sections; then the river is chosen again. Nothing without a river.
    void cmdOK_Click();
    // The preview sections of the chosen interval (c: the check box), all in one
    // transaction; false after its message.
    [[nodiscard]] bool App_NoInsertDanmen(int c);

    float gsngKukanMin = 0, gsngKukanMax = 0;
    float gsngInsStart = 0, gsngInsEnd = 0, gsngInsKyori = 0;
    std::string gstrInsKasen;

private:
    bool sectionsUsable();
    [[nodiscard]] bool registerInterval();
    [[nodiscard]] bool place(int c);

    AutoDanmen::Databases db_;
    jet::Database& index_;
    SectionKind kind_;
    std::int16_t& insertMode_;
    std::int16_t& naisoDone_;
    std::string river_;
};
