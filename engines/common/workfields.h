#pragma once
// The numeric fields of the files one engine writes for another (and of the result files the
// programs read back), declared once: their width and the decimals of their layout, and the
// decimals a stored value carries where the width has room. The writers write through them and
// the quantities of the programs' boxes check a value against every field it reaches.
#include "engines/common/fixed.h"

namespace eng {

struct WorkField {
    const char* where; // the file and its field, for messages and tests
    int width;
    int decimals; // the layout's own
    int most;     // carried where the width has room: the stored value's own decimals

    // The widest values the field holds, with no decimals at all ("999999." in seven columns).
    constexpr double highest() const { return power(width - 1) - 1; }
    constexpr double lowest() const { return -(power(width - 2) - 1); }

private:
    static constexpr double power(int n) { return n <= 0 ? 1 : 10 * power(n - 1); }
};

// The value in its field: up to `most` decimals, as many as it has, never fewer than the
// field's own where they fit, and fewer where the width has no room for them; asterisks only
// for a value whose whole number does not fit.
inline Formatted write(const WorkField& field, double value)
{
    return fmtFFitted(value, field.width, field.decimals, field.most);
}

// Whether the field carries the value: its text fits, and a value that is not 0 is not
// written as 0.
bool carries(const WorkField& field, double value);

namespace fields {
// table.wrk, a calculation section's row.
inline constexpr WorkField TableDischarge{"table.wrk 流量", 8, 1, 3};
inline constexpr WorkField TableLevel{"table.wrk 出発水位", 8, 3, 3};
inline constexpr WorkField TableWidth{"table.wrk 水路幅", 7, 1, 3};
inline constexpr WorkField TableAngle{"table.wrk 合流角度", 6, 1, 3};
// pavlek.wrk: the coefficients, a section's header and its stage table.
inline constexpr WorkField PavlekCoefficient{"pavlek.wrk 係数", 8, 3, 3};
inline constexpr WorkField PavlekInterval{"pavlek.wrk 区間距離, 杭座標", 10, 3, 3};
inline constexpr WorkField PavlekHeaderLevel{"pavlek.wrk 計画高水位, 堤防天端高, 余裕高, 低水路幅", 7, 2, 3};
inline constexpr WorkField PavlekLevel{"pavlek.wrk 平均河床高, 水位, 左潤, 右潤, 樹高", 8, 3, 3};
inline constexpr WorkField PavlekArea{"pavlek.wrk 河積", 8, 2, 2};
inline constexpr WorkField PavlekLength{"pavlek.wrk 径深, 潤辺, 川幅", 8, 3, 3};
inline constexpr WorkField PavlekRoughness{"pavlek.wrk 粗度", 6, 3, 5};
// oudan.wrk, written by Ruvane and Wendar for the section plots.
inline constexpr WorkField OudanLevel{"oudan.wrk 計画高水位, 堤防天端高, 余裕高, 河床高, 死水域幅, 川幅", 8, 3, 3};
inline constexpr WorkField OudanPoint{"oudan.wrk 距離, 高さ", 7, 2, 3};
// data7311.dat, the flow engine's result list.
inline constexpr WorkField ResultDischarge{"data7311.dat 流量", 10, 1, 3};
// dbinf.dat, Wendar's list of the sections.
inline constexpr WorkField ListValue{"dbinf.dat 杭座標, 計画高水位, 余裕高, 堤防天端高, 川幅, 河床高", 10, 3, 3};
inline constexpr WorkField ListArea{"dbinf.dat 川積", 10, 1, 3};
} // namespace fields

} // namespace eng
