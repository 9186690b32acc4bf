#pragma once
// The point editors of plan and present sections: the section's points in 順序 order,
// the selected one, and update, insert and delete. 順序 stays 1..n without gaps and the
// section's 座標数 equal to the number of points: an insert or delete renumbers, writes
// the point and sets 座標数 in one transaction.
#include "pellock/rules/sections/sectionfile.h"

namespace pellock::sections {

// ComboCode, TextKyori, TextTakasa, TextKeisuu.
struct PointBoxes {
    std::string code;
    std::string distance;
    std::string height;
    std::string roughness;
};

class PointEditor {
public:
    PointEditor(PellockState& state, SectionKind kind, std::int32_t recordId);

    // Reads the points and selects line 0 when there are any.
    void Open();
    // ListAllInfo: one line a point (Zahyostr).
    std::vector<std::string> ListLines() const;
    static std::string Zahyostr(const SectionPoint& point);
    long Count() const { return long(points_.size()); }
    // The selected line, -1 for none.
    long Selected() const { return selected_; }
    void Select(long line);
    // The selected point's stored values; empty boxes without one. Showing them again is
    // how unsaved input is discarded.
    PointBoxes Boxes() const;

    // 更新, 挿入, 削除: true when the database changed; refusals show their box.
    [[nodiscard]] bool Update(const PointBoxes& boxes);
    [[nodiscard]] bool Insert(const PointBoxes& boxes);
    [[nodiscard]] bool Delete();

private:
    // Tests 2 and 3 of 更新 (code and distance); the point when they pass. With `shown`, the
    // boxes of an update: one left as shown keeps its stored value, unchecked, so that a value
    // no box would take never blocks a change of another.
    std::optional<SectionPoint> codeAndDistance(const PointBoxes& boxes, const PointBoxes* shown) const;
    // Tests 5 and 6 (height and roughness) into the point.
    bool heightAndRoughness(const PointBoxes& boxes, const PointBoxes* shown, SectionPoint& point) const;
    void setCount(jet::Database& master, int count);
    void reload(long select);

    PellockState& state_;
    SectionKind kind_;
    std::int32_t id_;
    std::vector<SectionPoint> points_;
    long selected_ = -1;
};

} // namespace pellock::sections
