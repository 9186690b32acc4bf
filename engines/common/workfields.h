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
    int decimals; // the layout's own, written wherever the width has room for them
    int most;     // carried where the width has room: the stored value's own decimals
    int fewest;   // where the width has no room for `decimals`: the layout's own unless a field says

    constexpr WorkField(const char* where, int width, int decimals, int most, int fewest = -1)
        : where(where), width(width), decimals(decimals), most(most), fewest(fewest < 0 ? decimals : fewest)
    {
    }

    // The widest values the field holds, with its fewest decimals ("9999.99" in seven columns
    // with two).
    constexpr double highest() const { return power(width - 1 - fewest) - 1 / power(fewest); }
    constexpr double lowest() const { return -(power(width - 2 - fewest) - 1 / power(fewest)); }

private:
    static constexpr double power(int n) { return n <= 0 ? 1 : 10 * power(n - 1); }
};

// The value in its field: up to `most` decimals, as many as it has, never fewer than the
// field's own where they fit, and no fewer than `fewest` where they do not; asterisks for a
// value the field cannot hold.
inline Formatted write(const WorkField& field, double value)
{
    return fmtFFitted(value, field.width, field.decimals, field.most, field.fewest);
}

// Whether the field carries the value: its text fits, and a value that is not 0 is not
// written as 0.
bool carries(const WorkField& field, double value);

namespace fields {
// selmar.wrk and Tobrin.Wrk, a river section's record.
inline constexpr WorkField NetworkDischarge{"selmar.wrk, Tobrin.Wrk 流量", 8, 1, 3};
inline constexpr WorkField NetworkLevel{"selmar.wrk, Tobrin.Wrk 出発水位", 8, 3, 3};
// The distance marks' range reaches -1000 km, which eight columns hold with two decimals.
inline constexpr WorkField NetworkDistance{"selmar.wrk, Tobrin.Wrk 距離標", 8, 3, 3, 2};
inline constexpr WorkField NetworkWidth{"selmar.wrk, Tobrin.Wrk 水路幅", 7, 1, 3};
inline constexpr WorkField NetworkAngle{"selmar.wrk, Tobrin.Wrk 合流角度", 7, 1, 3};
// table.wrk, a calculation section's row.
inline constexpr WorkField TableDischarge{"table.wrk 流量", 8, 1, 3};
inline constexpr WorkField TableLevel{"table.wrk 出発水位", 8, 3, 3};
inline constexpr WorkField TableWidth{"table.wrk 水路幅", 7, 1, 3};
inline constexpr WorkField TableAngle{"table.wrk 合流角度", 6, 1, 3};
// pavlek.wrk: the coefficients, a section's header and its stage table. A coefficient row
// carries Manning's n of the tree tops as a point's roughness is carried.
inline constexpr WorkField PavlekCoefficient{"pavlek.wrk 係数", 8, 3, 5};
inline constexpr WorkField PavlekInterval{"pavlek.wrk 区間距離", 10, 3, 3};
// A plane coordinate of a zone lies up to hundreds of km from its origin (-150000.00): its
// ten columns keep centimetres there rather than refuse a real pile.
inline constexpr WorkField PavlekPile{"pavlek.wrk 杭座標", 10, 3, 3, 1};
inline constexpr WorkField PavlekHeaderLevel{"pavlek.wrk 計画高水位, 堤防天端高, 余裕高, 低水路幅", 7, 2, 3};
inline constexpr WorkField PavlekLevel{"pavlek.wrk 平均河床高, 左潤, 右潤, 樹高", 8, 3, 3};
// The stage table's levels are computed up to 100 m above a section's highest point, which the
// section may put at 9999.99 m: they keep as many decimals as the width leaves them.
inline constexpr WorkField PavlekStage{"pavlek.wrk 水位", 8, 3, 3, 0};
inline constexpr WorkField PavlekArea{"pavlek.wrk 河積", 8, 2, 2};
inline constexpr WorkField PavlekLength{"pavlek.wrk 径深, 潤辺, 川幅", 8, 3, 3};
inline constexpr WorkField PavlekRoughness{"pavlek.wrk 粗度", 6, 3, 5};
// oudan.wrk, written by Ruvane and Wendar for the section plots.
inline constexpr WorkField OudanLevel{"oudan.wrk 計画高水位, 堤防天端高, 余裕高, 河床高, 死水域幅, 川幅", 8, 3, 3};
inline constexpr WorkField OudanPoint{"oudan.wrk 距離, 高さ", 7, 2, 3};
// flow.dsk, written by Pavlek and Wendar for the profile plot.
inline constexpr WorkField ProfileLevel{"flow.dsk 水位, 計画高水位, 堤防天端高, 余裕高, 河床高", 10, 3, 3};
// data7311.dat, data7312.dat and data7313.dat, the flow engine's result lists, which the main
// program's list edits (a radius, a sandbar and the bend and level they give).
inline constexpr WorkField ResultLevel{"data7311.dat 計画高水位, 堤防天端高, 余裕高, 湾曲, 砂州, 計算水位", 10, 3, 3};
inline constexpr WorkField ResultRadius{"data7312.dat 曲率半径", 10, 3, 3};
inline constexpr WorkField ResultDischarge{"data7311.dat 流量", 10, 1, 3};
inline constexpr WorkField StripResult{"data7313.dat 河床高, 流量", 10, 3, 3};
// dbinf.dat, Wendar's list of the sections.
inline constexpr WorkField ListValue{"dbinf.dat 計画高水位, 余裕高, 堤防天端高, 川幅, 河床高", 10, 3, 3};
inline constexpr WorkField ListPile{"dbinf.dat 杭座標", 10, 3, 3, 1};
inline constexpr WorkField ListArea{"dbinf.dat 川積", 10, 1, 3};
} // namespace fields

} // namespace eng
