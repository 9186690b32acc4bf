// The check of a number before it is stored: finite, within its column's type and within
// its kind's range, named in each program's words.
#include "shared/common/storedvalue.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace storedvalue;

TEST(StoredValue, RefusesWhatTheColumnOrTheKindCannotHold)
{
    struct Case {
        double value;
        Column column;
        Range range;
        Fault fault;
    };
    const Case cases[] = {
        {1e99, Column::Single, Range::Any(), Fault::BeyondColumn},
        {3.4e38, Column::Single, Range::Any(), Fault::None},
        // A single would hold it as 0.
        {1e-50, Column::Single, Range::Any(), Fault::BeyondColumn},
        {-1e-50, Column::Single, Range::Any(), Fault::BeyondColumn},
        {1e-38, Column::Single, Range::Any(), Fault::None},
        {1e-50, Column::Double, Range::Any(), Fault::None},
        {-3.5e38, Column::Single, Range::Any(), Fault::BeyondColumn},
        {1e99, Column::Double, Range::Any(), Fault::None},
        {INFINITY, Column::Double, Range::Any(), Fault::BeyondColumn},
        {NAN, Column::Single, Range::Any(), Fault::NotNumber},
        {32767, Column::Integer, Range::Any(), Fault::None},
        {32768, Column::Integer, Range::Any(), Fault::BeyondColumn},
        {-32769, Column::Integer, Range::Any(), Fault::BeyondColumn},
        {2147483648.0, Column::Long, Range::Any(), Fault::BeyondColumn},
        {255, Column::Byte, Range::Any(), Fault::None},
        {256, Column::Byte, Range::Any(), Fault::BeyondColumn},
        {-1, Column::Byte, Range::Any(), Fault::BeyondColumn},
        {-200, Column::Single, Range::FromZero(), Fault::Negative},
        {0, Column::Single, Range::FromZero(), Fault::None},
        {0, Column::Single, Range::AboveZero(), Fault::OutOfRange},
        {-5, Column::Single, Range::AboveZero(), Fault::Negative},
        {0.001, Column::Single, Range::AboveZero(), Fault::None},
        {99, Column::Single, Range::Between(0, 20), Fault::OutOfRange},
        {-0.5, Column::Single, Range::Between(0, 20), Fault::Negative},
        {-0.5, Column::Single, Range::Between(-1, 20), Fault::None},
        {20, Column::Single, Range::Between(0, 20), Fault::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Check(c.value, c.column, c.range), c.fault) << c.value;
}

TEST(StoredValue, NamesTheFirstRefusedFieldInTheProgramsWords)
{
    EXPECT_EQ(FirstFault(Style::Valmora, {{"区間距離", 200, Column::Single, Range::FromZero()},
                                          {"計画河床勾配", 1e99, Column::Single},
                                          {"幅", -5, Column::Single, Range::AboveZero()}}),
              "計画河床勾配 数値チェックエラー");
    EXPECT_EQ(FirstFault(Style::Valmora, {{"距離", 99, Column::Single, Range::Between(0, 20)}}), "距離 数値有効範囲エラー");
    // A number its column cannot hold is a number all the same: the message says what is wrong.
    EXPECT_EQ(FirstFault(Style::Pellock, {{"植生幅", 1e99, Column::Single}}), "植生幅が保存できる範囲を超えています");
    EXPECT_EQ(FirstFault(Style::Pellock, {{"ピア本数", 40000, Column::Integer}}), "ピア本数が保存できる範囲を超えています");
    EXPECT_EQ(FirstFault(Style::Pellock, {{"植生幅", NAN, Column::Single}}), "植生幅が数値ではありません");
    EXPECT_EQ(FirstFault(Style::Pellock, {{"区間距離", -200, Column::Single, Range::FromZero()}}), "区間距離が負の値です");
    EXPECT_EQ(FirstFault(Style::Pellock, {{"距離標", 99, Column::Single, Range::Between(0, 20)}}), "距離標が有効範囲外です");
    EXPECT_EQ(FirstFault(Style::Pellock, {{"距離標", 12.3, Column::Single, Range::Between(0, 20)}}), "");
}
