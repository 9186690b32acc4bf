#pragma once
// What the survey conversion's steps report to its dialog: the error list's rows
// (location and message) and the progress text.
#include <functional>
#include <string>
#include <vector>

namespace pellock::convert {

struct ErrorRow {
    std::string location; // a file path, or a distance mark "0.000 (km)"
    std::string message;
};

class ConvertReport {
public:
    // Called with each progress text, so that the dialog can show it at once.
    std::function<void(const std::string&)> onProgress;

    void Add(const std::string& location, const std::string& message) { rows_.push_back({location, message}); }
    const std::vector<ErrorRow>& Rows() const { return rows_; }
    void Clear() { rows_.clear(); }
    // "処理中... " and the file or directory a step works on.
    void Working(const std::string& what) const
    {
        if (onProgress)
            onProgress("処理中... " + what);
    }

private:
    std::vector<ErrorRow> rows_;
};

// The distance mark as the error list shows it: "0.000" followed by " (km)".
std::string DistanceLocation(double distance);

} // namespace pellock::convert
