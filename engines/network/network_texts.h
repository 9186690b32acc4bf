#pragma once
// Every message text of the network engines, in one place.
#include <string>

namespace network::text {

// Limits of the tributary conditions and of the section table.
inline const char* const kRiverLimitHead = " 河川数が制限数";
inline const char* const kRowLimitHead = " 河川区間が制限数";
inline const char* const kSectionLimitHead = " 河川区間総が制限数";
inline const char* const kLimitTail = "を越えています。";

// Report blocks of the input checks.
inline const char* const kNotAscending = " 区間設定が昇順でない ";
inline const char* const kNotContinuous = " 区間設定が連続でない";
inline const char* const kDischarge = " 流量が不定";
inline const char* const kDownstreamBoundary = " 下流位置が接続河川で区間分割されていない";
inline const char* const kUpstreamBoundary = " 上流位置が接続河川で区間分割されていない";
inline const char* const kMissingRiver = "  接続する河川がない、D/Bから設定して下さい ";
inline const char* const kTargetRiver = " 対象河川 : ";
inline const char* const kConnectedRiver = " 接続河川 : ";

// Warnings of the network construction.
inline const char* const kSideChannelWarning = "  WARNING  SUB. NETSET ";
inline const char* const kLookupWarning = "  WARNING SUB. RNKGET";
// Rivers that no ranking pass can reach (a branch of a river other than the trunk, two
// rivers joining each other): the order cannot be built, so the run fails.
inline const char* const kUnrankable = " 計算順序を決められない河川がある";

// Failure notice; Tobrin replaces the third line by the check file's path.
inline const char* const kNoticeFrame = " ************************************************";
inline const char* const kNoticeError = " 計算条件にエラーがあります。";
inline const char* const kNoticeSelmarLog = " メインメニューの[ヘルプ]－[ログ表示]－[Selmar.log］";
inline const char* const kNoticeAdvice = " の内容を見て計算条件を設定して下さい。";

// Unreadable tributary conditions (the main program never writes such a file).
inline std::string fileEndsInBlock(const std::string& path, int lastLine, int river, const std::string& expected)
{
    return path + " " + std::to_string(lastLine) + " 行目: 河川 " + std::to_string(river) + " のブロックの途中でファイルが終わっています (" +
           expected + "がありません)";
}
inline std::string negativeRowCount(const std::string& where, int count)
{
    return where + ": 流量配分行数 " + std::to_string(count) + " が負です";
}
inline std::string negativeWidth(const std::string& where, const std::string& name)
{
    return where + ": 合流部の川幅 (" + name + ") が負です";
}

} // namespace network::text
