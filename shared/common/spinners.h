#pragma once
// The value logic behind spin buttons: a text box's value between limits, stepped by one.
#include <cstdint>
#include <string>

// Integer spinner: whole numbers kept as reals between limits.
class clsZvSpbInt {
public:
    float gintMax = 0, gintMin = 0, gintValue = 0;
    std::string Up();
    std::string Down();
    // -1 when the text converted to a 16-bit integer within the limits was taken, else 0.
    std::int16_t SetValue(const std::string& value);
    bool InRange(const std::string& value, std::int16_t& converted) const;
};

// Real spinner: a single between limits, shown in its shortest text.
class clsZvSpbSng {
public:
    // A typed number outside the limits: the main program's dialogs leave the value, the
    // viewer's take it (stepping goes on from it); both answer 0.
    enum class OutOfRange { Refused, Taken };
    explicit clsZvSpbSng(OutOfRange outOfRange = OutOfRange::Refused) : outOfRange_(outOfRange) {}

    float psngMax = 0, psngMin = 0, psngValue = 0;
    std::string Up();
    std::string Down();
    // -1 when the text converted to a single within the limits was taken, else 0; a text
    // that is not a number leaves the value.
    std::int16_t SetValue(const std::string& value);
    bool InRange(const std::string& value, float& converted) const;

private:
    OutOfRange outOfRange_;
};
