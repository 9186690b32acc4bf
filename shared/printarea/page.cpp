/*
 * Writes the ranges of a case's rivers to a numbered page file and finds a page's range in it.
 * FileOut takes the rows from the case database and replaces the file; Search scans that file line
 * by line. In both, an exception ends in the error box and a return of 1, so callers go by the
 * result and need no handler.
 */
#include "shared/printarea/page.h"

#include "shared/common/apppaths.h"
#include "shared/common/basString2.h"
#include "platform/msg/errors.h"
#include "platform/files/files.h"
#include "platform/jet/jet.h"
#include "platform/files/lines.h"
#include "shared/common/messages.h"
#include "shared/common/numbers.h"
#include "shared/printarea/prnarea.h"

#include <fstream>
#include <vector>

clsPage::clsPage(const std::string& rootDir) : rootDir_(rootDir), path_(rootDir + "/simulate/page") {}

std::int16_t clsPage::Search(std::int16_t page, float& begin, float& end) const
{
    try {
        std::ifstream in(files::resolve(path_), std::ios::binary);
        if (!in)
            throw msg::error(msg::ErrFileNotFound, " " + path_);
        std::string line;
        // Lines are checked as they are reached: a faulty line before the wanted page ends the
        // search with 1, while one after it is not seen.
        while (files::ReadLine(in, line)) {
            if (basString2::IsEmptyText(line))
                continue;
            const std::vector<std::string> items = basString2::SplitToArray(line, ",");
            if (items.size() < 3 || !numbers::IsNumeric(items[0]) || !numbers::IsNumeric(items[1]) ||
                !numbers::IsNumeric(items[2]))
                throw msg::error(msg::ErrTypeMismatch, " " + line);
            if (numbers::Val(items[0]) == page) {
                begin = float(numbers::Val(items[1]));
                end = float(numbers::Val(items[2]));
                return 0;
            }
        }
        // Reached only when the whole file was read without a match; begin and end have not been
        // assigned.
        return 2;
    } catch (...) {
        clszvErr().MsgBox_ErrMsg("clsPage.PageFile");
        return 1;
    }
}

std::int16_t clsPage::FileOut(std::int16_t caseNo) const
{
    try {
        const std::string mdb = apppaths::GetCaseMdbPath(rootDir_, caseNo);
        auto db = jet::Database::open(mdb);
        // The lines are gathered in full before the file is touched, so a failing query leaves the
        // old file in place.
        std::vector<std::string> lines;
        {
            // The block ends the recordset's life before the file is written. The page number
            // comes from the loop and not from a column, so the row order decides which river is
            // which page.
            auto rs = db->openRecordset("select 区間始点, 区間終点 from 支流条件テーブル ORDER BY rowid",
                                        jet::RecordsetType::Snapshot);
            for (int page = 1; !rs.isEOF(); rs.MoveNext(), ++page)
                lines.push_back(std::to_string(page) + "," + numbers::SingleText(rs["区間始点"].toSingle()) + "," +
                                numbers::SingleText(rs["区間終点"].toSingle()));
        }
        printfiles::ReplaceLines(path_, lines);
        return 0;
    } catch (...) {
        clszvErr().MsgBox_ErrMsg("clsPage.PageFile");
        return 1;
    }
}
