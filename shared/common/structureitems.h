#pragma once
// Which 項目 of which structure kind is which quantity: the one table the main program's
// record forms, the data program's editors and import, the case's structure file and the
// riverbed run's check read.
#include "shared/common/quantities.h"

#include <vector>

namespace structureitems {

// One item of a structure kind.
struct Item {
    int item;                              // 項目 n (1 .. 7) of 河川構造物テーブル
    const char* name;                      // what it is, as boxes and messages name it
    const quantities::Quantity* quantity;  // what its boxes and the import take
    int parameter;                         // the engines' PSTR(n) it fills
};

// The items of a structure kind (構造物フラグ 1 weir, 2 pier, 3 submerged bridge, 4 drop
// structure, 5 bed sill) in 項目 order, as the structure file writes them; none for another
// kind (an unclassified structure).
const std::vector<Item>& ItemsOf(int kind);

// The kind's name as its form and the save's messages give it: "堰", "橋脚", "潜水橋",
// "落差工", "床止め"; "" for another kind.
const char* KindName(int kind);

// Item n of a kind; nullptr when the kind has none such.
const Item* ItemOf(int kind, int item);

// The column of item n: "項目１" .. "項目７".
const char* ColumnOf(int item);

} // namespace structureitems
