/*
 * Looks up the text of an error number in one fixed table and joins it with the caller's detail
 * into an error value.
 */
#include "platform/msg/errors.h"

#include <utility>

namespace msg {

namespace {

constexpr std::pair<std::int32_t, const char*> Table[] = {
    {ErrInvalidCall, "プロシージャの呼び出し、または引数が不正です。"},
    {ErrOverflow, "オーバーフローしました。"},
    {ErrSubscriptRange, "インデックスが有効範囲にありません。"},
    {ErrTypeMismatch, "型が一致しません。"},
    {ErrFileNotFound, "ファイルが見つかりません。"},
    {ErrDeviceIO, "デバイス I/O エラーです。"},
    {ErrFileExists, "ファイルは既に存在します。"},
    {ErrInputPastEnd, "ファイルにこれ以上データがありません。"},
    {ErrPathFileAccess, "パス名が無効です。"},
    {ErrPathNotFound, "パスが見つかりません。"},
    {ErrObjectNotSet, "オブジェクト変数または With ブロック変数が設定されていません。"},
    {ErrInvalidUseOfNull, "Null の使い方が不正です。"},
    {ErrKeyInUse, "このキーは既にこのコレクションの要素に割り当てられています。"},
    {ErrPrinter, "プリンタ エラーです。"},
    {3021, "カレント レコードがありません。"},
    {ErrBadRowNumber, "行番号が不正です。"},
};

} // namespace

const char* errorText(std::int32_t number)
{
    // A linear search; the first row with the number wins.
    for (const auto& [n, text] : Table)
        if (n == number)
            return text;
    // Empty rather than null, because error() appends to the result: an unlisted number with the
    // detail "x" gives just "x".
    return "";
}

NumberedError error(std::int32_t number, const std::string& detail)
{
    return NumberedError(number, errorText(number) + detail);
}

} // namespace msg
