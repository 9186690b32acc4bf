/*
 * Keeps one constant table of the items of each structure kind and answers lookups in it. ItemOf
 * searches the list that ItemsOf gives, while KindName and ColumnOf turn a number into its text. A
 * number outside the tables gives an empty list, a null pointer or an empty text.
 */
#include "shared/common/structureitems.h"

#include <array>

namespace structureitems {

const std::vector<Item>& ItemsOf(int kind)
{
    using namespace quantities;
    // The kind is the index, so entry 0 stays empty. An item's number need not equal its
    // parameter: kind 2 goes from item 4 to item 7, which fills parameter 5.
    static const std::array<std::vector<Item>, 6> kinds = {{
        {},
        {{1, "堰天端高", &Level, 1},
         {2, "堰天端幅", &Offset, 2},
         {3, "上流側勾配", &StructureCoefficient, 3},
         {4, "下流側勾配", &StructureCoefficient, 4},
         {5, "堰幅", &StructureWidth, 5}},
        {{1, "抗力係数", &StructureCoefficient, 1},
         {2, "ピアの上流側の水路幅", &Offset, 2},
         {3, "全水路幅からピア幅の総計を削除した幅", &Offset, 3},
         {4, "ピア１基の幅", &Offset, 4},
         {7, "ピア本数", &Count, 5}},
        {{1, "橋脚１基の投影幅", &Offset, 1},
         {2, "橋脚の抗力係数", &StructureCoefficient, 2},
         {3, "橋脚の長さ", &Offset, 3},
         {4, "桁の厚さ", &StructureHeight, 4},
         {5, "桁の長さ", &Offset, 5},
         {6, "桁の抗力係数", &StructureCoefficient, 6},
         {7, "橋脚基数", &Count, 7}},
        {{1, "段差", &StructureHeight, 1}, {2, "幅", &StructureWidth, 2}},
        // A bed sill's one item has no name: the structure file carries it, no engine reads it.
        {{1, "項目１", &Offset, 1}},
    }};
    // Static, because the function returns a reference that must outlive the call.
    static const std::vector<Item> none;
    return kind >= 1 && kind <= 5 ? kinds[std::size_t(kind)] : none;
}

const char* KindName(int kind)
{
    static const char* const names[] = {"", "堰", "橋脚", "潜水橋", "落差工", "床止め"};
    return kind >= 1 && kind <= 5 ? names[kind] : "";
}

const Item* ItemOf(int kind, int item)
{
    // Searched by number and not by position: item 7 of kind 2 is the fifth entry. The pointer
    // stays valid because the table is static.
    for (const Item& i : ItemsOf(kind))
        if (i.item == item)
            return &i;
    return nullptr;
}

const char* ColumnOf(int item)
{
    static const char* const columns[] = {"項目１", "項目２", "項目３", "項目４", "項目５", "項目６", "項目７"};
    return item >= 1 && item <= 7 ? columns[item - 1] : "";
}

} // namespace structureitems
