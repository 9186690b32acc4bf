#pragma once
// The page file of the profile plots, <root>/simulate/page: one line per river of the
// case, "<page>,<range start>,<range end>", pages counted from 1. The main program writes
// it before a profile plot; the viewer looks a page's distance range up in it.
#include <cstdint>
#include <string>

// The page file of the profile plots (simulate/page).
class clsPage {
public:
    explicit clsPage(const std::string& rootDir);

    const std::string& Path() const { return path_; }

    // The range of the first line with that page number: 0 found, 2 not found (begin and
    // end unchanged), 1 when the file cannot be read (after the error box "clsPage.PageFile").
    [[nodiscard]] std::int16_t Search(std::int16_t page, float& begin, float& end) const;

    // Writes one line per row of the case's 支流条件テーブル in stored order; 0, or 1 after
    // the error box (the file is then left as it was).
    [[nodiscard]] std::int16_t FileOut(std::int16_t caseNo) const;

private:
    std::string rootDir_;
    std::string path_;
};
