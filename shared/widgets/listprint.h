#pragma once
// A result list printed as pages of plain text lines on the print target: A4 landscape,
// "ＭＳ 明朝" 10.5 pt, the lines from the top of the page and the page mark at 90 % of the
// page's width and height.
#include <string>
#include <vector>

namespace listPrint {

// The mark of page `page` (from 1): "- 1-".
std::string PageMark(int page);

// Prints the pages under the wait cursor. Without a printer only the warning box, and the
// answer is false; a printer that does not start throws the printer error.
[[nodiscard]] bool PrintPages(const std::vector<std::vector<std::string>>& pages);

} // namespace listPrint
