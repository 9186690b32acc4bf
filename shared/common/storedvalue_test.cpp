// The check of a number before it is stored: finite and within its column's type; each fault
// named in each program's words.
#include "shared/common/storedvalue.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace storedvalue;

// The cases sit on both sides of a type's ends: 32767 fits Integer and 32768 does not, and
// 2147483648 is one past the largest Long. For Single, 3.4e38 fits below the largest value of
// about 3.4028e38, and 1e-38 passes because a single still holds it as something other than 0. The
// -200 passes since a column check knows the type and not the sign a quantity allows.
TEST(StoredValue, RefusesWhatTheColumnCannotHold)
{
    struct Case {
        double value;
        Column column;
        Fault fault;
    };
    const Case cases[] = {
        {1e99, Column::Single, Fault::BeyondColumn},
        {3.4e38, Column::Single, Fault::None},
        // A single would hold it as 0.
        {1e-50, Column::Single, Fault::BeyondColumn},
        {-1e-50, Column::Single, Fault::BeyondColumn},
        {1e-38, Column::Single, Fault::None},
        {1e-50, Column::Double, Fault::None},
        {-3.5e38, Column::Single, Fault::BeyondColumn},
        {1e99, Column::Double, Fault::None},
        {INFINITY, Column::Double, Fault::BeyondColumn},
        {NAN, Column::Single, Fault::NotNumber},
        {32767, Column::Integer, Fault::None},
        {32768, Column::Integer, Fault::BeyondColumn},
        {-32769, Column::Integer, Fault::BeyondColumn},
        {2147483648.0, Column::Long, Fault::BeyondColumn},
        {255, Column::Byte, Fault::None},
        {256, Column::Byte, Fault::BeyondColumn},
        {-1, Column::Byte, Fault::BeyondColumn},
        {-200, Column::Single, Fault::None},
    };
    // The value is streamed because the cases share one EXPECT_EQ line; a failure does not stop
    // the loop, so one run shows each case that fails.
    for (const Case& c : cases)
        EXPECT_EQ(Check(c.value, c.column), c.fault) << c.value;
}

// Valmora has fewer texts than there are faults: BeyondColumn and NotWhole share one, and
// Negative, NotAboveZero and OutOfRange share another. Pellock words each of its listed faults
// differently, so merging two of them fails here.
TEST(StoredValue, NamesEachFaultInTheProgramsWords)
{
    const struct {
        Style style;
        Fault fault;
        const char* message;
    } cases[] = {
        {Style::Valmora, Fault::None, ""},
        {Style::Valmora, Fault::BeyondColumn, "幅 数値チェックエラー"},
        {Style::Valmora, Fault::NotWhole, "幅 数値チェックエラー"},
        {Style::Valmora, Fault::Negative, "幅 数値有効範囲エラー"},
        {Style::Valmora, Fault::NotAboveZero, "幅 数値有効範囲エラー"},
        {Style::Valmora, Fault::OutOfRange, "幅 数値有効範囲エラー"},
        {Style::Valmora, Fault::WrittenAsZero, "幅 数値桁数エラー (0 と書かれます)"},
        // A number its column cannot hold is a number all the same: the message says what is wrong.
        {Style::Pellock, Fault::BeyondColumn, "幅が保存できる範囲を超えています"},
        {Style::Pellock, Fault::NotNumber, "幅が数値ではありません"},
        {Style::Pellock, Fault::Negative, "幅が負の値です"},
        {Style::Pellock, Fault::NotAboveZero, "幅が０以下です"},
        {Style::Pellock, Fault::OutOfRange, "幅が有効範囲外です"},
        {Style::Pellock, Fault::NotWhole, "幅が整数ではありません"},
        {Style::Pellock, Fault::WrittenAsZero, "幅が小さすぎて 0 と書かれます"},
    };
    // Fault is an enum class with no stream output of its own, so its number is what names the
    // failing case.
    for (const auto& c : cases)
        EXPECT_EQ(Message(c.style, "幅", c.fault), c.message) << int(c.fault);
}
