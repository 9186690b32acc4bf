/*
 * Builds the Japanese texts of the section program's errors, notices and progress lines. The
 * functions only return text, either one string or the lines of a box between rows of asterisks;
 * showing it and stopping the run are left to the caller. Numbers mostly go through fixed-width
 * fields so that columns line up. Many lines pass through one helper that adds the leading blank,
 * while others carry their own blank or start directly with the place concerned.
 */
#include "engines/sections/files/messages.h"

#include "engines/common/fixed.h"

namespace sect::msg {

const char* const kHeader = " RUVANE.EXE のエラー情報";

namespace {

// `n` must not be negative: the cast to an unsigned size would turn it into an enormous length.
std::string stars(int n)
{
    return std::string(static_cast<std::size_t>(n), '*');
}

// Free-form output starts every line with one blank column; a value too wide for its field
// shows as its asterisks.
std::string ff(const eng::Formatted& text)
{
    return " " + text.text();
}

} // namespace

Lines sectionLimit()
{
    return {ff(" " + stars(35)), ff(kHeader), ff(" 断面数の制限は" + eng::fmtI(1500, 5) + "です。"),
            ff(" " + stars(35))};
}

// Bypasses ff, so the literals hold their own blank and the count line has only its field padding:
// 412 and 300 give "  412 ==>   300".
Lines compressionNote(const std::string& km, int raw, int kept)
{
    return {" " + stars(40), " 横断座標の近似点を圧縮しました。 " + km,
            (eng::fmtI(raw, 5) + " ==> " + eng::fmtI(kept, 5)).text(), " " + stars(40)};
}

Lines pointLimit(const std::string& river, const std::string& km, int kept)
{
    return {ff(" " + stars(40)), ff(" 横断座標数が制限を越えています。MAX=" + eng::fmtI(300, 4)),
            ff(eng::fmtA(river, 19) + km + eng::fmtI(kept, 5)), ff(" " + stars(40))};
}

// Has no kHeader line, unlike the error boxes; an interval of 200 appears as "   200.000".
Lines intervalNotice(const std::string& river, const std::string& km, float interval)
{
    return {ff(stars(21)),          ff(" 区間距離が未定義です"), ff(" 河川 "), ff(eng::fmtA(river, 19)),
            ff(" 距離 "),           ff(km),
            ff(" 区間距離：" + eng::fmtF(interval, 10, 3)), ff(stars(21))};
}

Lines treeGroupLimit()
{
    return {ff(stars(38)), ff(kHeader), ff("樹木群の数が制限を越えました。MAX=1000 "), ff(stars(38))};
}

Lines missingRoughness(const std::string& river, const std::string& km)
{
    return {ff(stars(34)),        ff(kHeader), ff(" 河川名：" + eng::fmtA(river, 19)), ff(" 距離  ：" + km),
            ff(" 粗度係数が設定されていません。"), ff(stars(34))};
}

// The strip count is written at its natural length, so it cannot turn into asterisks however large
// it is.
Lines stripLimit(const std::string& km, int strips)
{
    return {ff(stars(28)), ff("断面の分割数が制限を越えた。"), ff("断面距離" + km),
            ff("分割数  " + std::to_string(strips)), ff(stars(28))};
}

std::string badStripRoughness(const std::string& km, int strip)
{
    return ff("粗度係数の設定が正しくありません" + km + " (km) " + std::to_string(strip) + " 断面");
}

std::string cross1Log()
{
    return " SUB. CROSS1 ERR 内挿出来ない。";
}

// Extends the log line instead of repeating its text, so the two stay alike; the count has three
// columns, and 1000 would already show as asterisks.
std::string cross1Console(int count)
{
    return (cross1Log() + eng::fmtI(count, 3)).text();
}

std::string progress(const std::string& river, const std::string& firstKm, const std::string& lastKm)
{
    return " " + eng::fmtA(river, 10) + eng::fmtA(firstKm, 10) + eng::fmtA(lastKm, 10);
}

std::string noSectionForCalc(const std::string& river, float km)
{
    return ff(" 定義した計算区間に対応する断面データがない。" + eng::fmtA(river, 19) + eng::fmtF(km, 10, 4));
}

// `file` and `line` are put in the closing parentheses to point the user to the input entry.
std::string noCalcEndingAt(const std::string& river, float km, const std::string& file, int line)
{
    return ff(" 下流端の接続先になる計算区間がない。" + eng::fmtA(river, 19) + eng::fmtF(km, 10, 4) +
              " で終わる計算区間がない。(" + file + " " + std::to_string(line) + " 行目)");
}

std::string mouthLevelNotEntered(const std::string& river, const std::string& km, double lowest)
{
    return ff(" 出発水位が未入力です (0.000 は断面の最深河床高以下) 河川=" + eng::fmtA(river, 19) + " 距離標=" + km +
              " 最深河床高=" + eng::fmtF(lowest, 10, 3));
}

// Quotes the field as text, so the user sees the characters as passed in, not a converted number.
std::string pileOverflow(const std::string& where, const std::string& field)
{
    return where + ": \"" + field + "\" は杭座標として大きすぎます (杭間距離が桁あふれします)";
}

std::string sectionOverflow(const std::string& input, int line, const std::string& river, const std::string& km,
                            const std::string& overflow)
{
    // Strips the blanks of fixed-width fields, "  12.400 " becoming "12.400". An all-blank field
    // has to return early, because substr throws when given npos as its start.
    const auto trimmed = [](const std::string& text) {
        const std::size_t first = text.find_first_not_of(' ');
        return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') + 1 - first);
    };
    const std::string section = "(河川 " + trimmed(river) + " 距離標 " + trimmed(km) + ")";
    // A line number of 0 or less marks a section interpolated between input sections: it has no
    // line of its own, so the message names only the input.
    return (line > 0 ? input + " " + std::to_string(line) + " 行目の断面 " + section
                     : input + " の断面の間に内挿した断面 " + section) +
           " の値が出力の欄に収まりません: " + overflow;
}

// General box for limits without a function of their own; `what` should fit about 40 columns to
// stay within the frame.
Lines limitBox(const std::string& what)
{
    return {ff(stars(40)), ff(kHeader), ff(what), ff(stars(40))};
}

} // namespace sect::msg
