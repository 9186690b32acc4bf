#include "shared/store/recordids.h"

#include "platform/msg/msg.h"

#include <algorithm>
#include <filesystem>
#include <limits>

namespace store {

std::int32_t HighestRecordId(IdSpace space)
{
    // The one maximum of the database: 河川マスターテーブル and, in the same statement, every
    // table that keeps master ids after their master row went (kind, save, not-yet-inserted
    // and output tables). Above the master table alone, a removed section's id would come
    // back and pick up the rows those tables still hold for it.
    std::string maxima;
    for (const auto& t : tableLayouts(space.kind)) {
        const bool hasId = std::any_of(t.columns.begin(), t.columns.end(), [](const jet::ColumnDef& c) { return c.name == "レコード情報"; });
        if (!hasId || !space.db.tableExists(t.name))
            continue;
        maxima += (maxima.empty() ? "SELECT MAX(レコード情報) AS id FROM " : " UNION ALL SELECT MAX(レコード情報) FROM ") +
                  jet::quoteName(t.name);
    }
    if (maxima.empty())
        return 0;
    const jet::Value highest = space.db.scalar("SELECT MAX(id) FROM (" + maxima + ")");
    return highest.isNull() ? 0 : std::int32_t(highest.toLong());
}

std::int32_t NextRecordId(std::initializer_list<IdSpace> spaces)
{
    std::int32_t highest = 0;
    for (const IdSpace& s : spaces)
        highest = std::max(highest, HighestRecordId(s));
    if (highest == std::numeric_limits<std::int32_t>::max())
        throw jet::Error(jet::ErrEngine, "空いているレコード情報がありません。");
    return highest + 1;
}

std::vector<std::int32_t> DuplicateRecordIds(jet::Database& db)
{
    std::vector<std::int32_t> ids;
    if (!db.tableExists(kMasterTable))
        return ids;
    for (auto c = db.openCursor(std::string("SELECT レコード情報 FROM ") + kMasterTable +
                                " GROUP BY レコード情報 HAVING COUNT(*) > 1 ORDER BY レコード情報");
         c.next();)
        ids.push_back(std::int32_t(c.value(0).toLong()));
    return ids;
}

void WarnOfDuplicateRecordIds(const std::vector<jet::Database*>& databases)
{
    std::string found;
    for (jet::Database* db : databases) {
        if (!db || !db->isOpen())
            continue;
        const auto ids = DuplicateRecordIds(*db);
        if (ids.empty())
            continue;
        found += "\r\n" + std::filesystem::path(db->path()).filename().string() + "：";
        for (std::size_t i = 0; i < ids.size(); ++i)
            found += (i ? ", " : "") + std::to_string(ids[i]);
    }
    if (!found.empty())
        msg::box(std::string(kMasterTable) + "に、同じレコード情報を持つ行があります。" + found +
                     "\r\n\r\nこれらの行は変更していません。データを確認してください。",
                 msg::Exclamation | msg::OkOnly, std::string("警告"));
}

} // namespace store
