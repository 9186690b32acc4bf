#include "shared/common/quantities.h"

#include "shared/common/numbers.h"

namespace quantities {

const Quantity Roughness{"粗度係数", storedvalue::Range::Between(0, 0.2), false, "0 ≦ (粗度係数) ≦ 0.2"};
const Quantity MixingCoefficient{"混合係数", storedvalue::Range::Between(0, 999999), false, "0 ≦ (混合係数) ≦ 999999"};
const Quantity ReductionRate{"割引率", storedvalue::Range::Between(-100, 0), false, "-100 ≦ (割引率) ≦ 0"};
const Quantity Porosity{"空隙率", storedvalue::Range::Inside(0, 1), false, "0 < (空隙率) < 1"};
const Quantity ExchangeLayer{"交換層厚", {0, 999999, true}, false, "0 < (交換層厚) ≦ 999999 (m)"};
const Quantity GrainSize{"粒径", storedvalue::Range::Between(0, 10000), true, "0 ≦ (粒径) ≦ 10000 (mm)"};
const Quantity GrainClass{"粒径範囲", GrainSize.range, false, "0 ≦ (粒径範囲) ≦ 10000 (mm)"};
const Quantity Density{"密度", storedvalue::Range::Between(0, 100000), true, "0 ≦ (密度) ≦ 100000"};
const Quantity Discharge{"流量", storedvalue::Range::Between(0.1, 999999), true, "0.1 ≦ (流量) ≦ 999999"};
const Quantity Interval{"インターバル", storedvalue::Range::Between(1, 999999), true, "1 ≦ (インターバル) ≦ 999999"};
const Quantity Distance{"距離標", storedvalue::Range::Between(-1000, 1000), false, "-1000 ≦ (距離標) ≦ 1000 (km)"};
const Quantity Level{"高さ", storedvalue::Range::Between(-1000, 10000), false, "-1000 ≦ (高さ) ≦ 10000 (m)"};
const Quantity TimeStep{"dt", storedvalue::Range::Between(60, 2147483647), false, "dt ≧ 60"};
const Quantity RunYears{"計算年", storedvalue::Range::Between(1, 32767), false, "1 ≦ (計算年) ≦ 32767"};
const Quantity Year{"年度", storedvalue::Range::Between(1900, 32767), true, "1900 ≦ (年度) ≦ 32767"};

storedvalue::Fault Check(const Quantity& quantity, double value, storedvalue::Column column)
{
    const storedvalue::Fault fault = storedvalue::Check(value, column, quantity.range);
    if (fault != storedvalue::Fault::OutOfRange || column != storedvalue::Column::Single)
        return fault;
    // A single is compared as stored, so that 0.2 read back from its column is 0.2 again.
    const storedvalue::Range& range = quantity.range;
    const float v = float(value), low = float(range.low), high = float(range.high);
    return (range.aboveLow ? v > low : v >= low) && (range.belowHigh ? v < high : v <= high) ? storedvalue::Fault::None : fault;
}

bool Accepts(const Quantity& quantity, double value, storedvalue::Column column)
{
    return Check(quantity, value, column) == storedvalue::Fault::None;
}

storedvalue::Range RangeIfEdited(const Quantity& quantity, const std::string& typed, const std::string& shown)
{
    return numbers::BoxEdited(typed, shown) ? quantity.range : storedvalue::Range::Any();
}

} // namespace quantities
