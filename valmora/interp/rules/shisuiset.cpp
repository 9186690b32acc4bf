/*
 * Shows one chosen point in plan with its neighbouring sections and lets its dead-water zone be
 * switched. Display takes the point, load reads the neighbours, fit turns world coordinates into
 * picture ones and draw uses those; the order matters because each step reads members filled by
 * the one before. The section kind and the work database come from the list rules, which also
 * carry out the switch in Apply.
 */
#include "valmora/interp/rules/shisuiset.h"

#include "shared/common/numbers.h"
#include "shared/common/twips.h"

#include <algorithm>
#include <cmath>

namespace {

ShisuiSetSection ReadSlot(const jet::Recordset& rs)
{
    ShisuiSetSection s;
    s.Kyori = rs["距離標"].toDouble();
    s.RightPileX = rs["右岸杭座標(X)"].toDouble();
    s.RightPileY = rs["右岸杭座標(Y)"].toDouble();
    s.LeftPileX = rs["左岸杭座標(X)"].toDouble();
    s.LeftPileY = rs["左岸杭座標(Y)"].toDouble();
    return s;
}

surface::Point Whole(double x, double y) { return {std::round(x), std::round(y)}; }

surface::Point PicPile(const ShisuiSetSection& s, char bank)
{
    return bank == 'L' ? surface::Point{s.PicLeftX, s.PicLeftY} : surface::Point{s.PicRightX, s.PicRightY};
}

} // namespace

FormShisuiSetRules::FormShisuiSetRules(FormShisuiListRules& list) : list_(list) {}

bool FormShisuiSetRules::Display(const shisui::ChosenPoint& chosen)
{
    point = chosen;
    // Cuts the distance to three decimals. The small addend keeps a value just under its mark from
    // losing a step: 0.3999999 becomes 0.4, not 0.399.
    point.kyori = std::floor((point.kyori + 0.00001) * 1000) / 1000;
    const shisui::SectionTable t = shisui::SectionTableFor(list_.DanmenKind());
    jet::Database& work = list_.Work();
    auto at = work.openRecordset(shisui::SectionQuery(t, "TOP 1", "河川マスターテーブル.距離標 BETWEEN ? AND ?", " DESC"),
                                 jet::RecordsetType::Snapshot,
                                 {point.river, t.flag, point.kyori - 0.0001, point.kyori + 0.0001});
    if (at.isEOF())
        return false;
    Point = ReadSlot(at);
    Point.Kyori = point.kyori;
    load();
    fit();
    draw();
    shownRiver = point.river;
    shownDistance = numbers::Text(point.kyori);
    shownBank = point.bank == 'L' ? "左岸" : "右岸";
    setOptions();
    return true;
}

void FormShisuiSetRules::load()
{
    const shisui::SectionTable t = shisui::SectionTableFor(list_.DanmenKind());
    jet::Database& work = list_.Work();
    JyoryuList.clear();
    KaryuList.clear();
    // The margin of 0.0001 keeps the point's own section out of both lists. Rows come nearest
    // first, so the list above is turned round afterwards and its last entry is the nearest, which
    // RayEnd relies on.
    auto above = work.openRecordset(shisui::SectionQuery(t, "TOP 5", "河川マスターテーブル.距離標 > ?", ""),
                                    jet::RecordsetType::Snapshot, {point.river, t.flag, point.kyori + 0.0001});
    for (; !above.isEOF() && JyoryuList.size() < 5; above.MoveNext())
        JyoryuList.push_back(ReadSlot(above));
    std::reverse(JyoryuList.begin(), JyoryuList.end());
    auto below = work.openRecordset(shisui::SectionQuery(t, "TOP 5", "河川マスターテーブル.距離標 < ?", " DESC"),
                                    jet::RecordsetType::Snapshot, {point.river, t.flag, point.kyori - 0.0001});
    for (; !below.isEOF() && KaryuList.size() < 5; below.MoveNext())
        KaryuList.push_back(ReadSlot(below));
}

void FormShisuiSetRules::fit()
{
    maxX = std::max(Point.LeftPileX, Point.RightPileX);
    minX = std::min(Point.LeftPileX, Point.RightPileX);
    maxY = std::max(Point.LeftPileY, Point.RightPileY);
    minY = std::min(Point.LeftPileY, Point.RightPileY);
    for (const auto* list : {&JyoryuList, &KaryuList})
        for (const auto& s : *list) {
            maxX = std::max({maxX, s.RightPileX, s.LeftPileX});
            minX = std::min({minX, s.RightPileX, s.LeftPileX});
            maxY = std::max({maxY, s.RightPileY, s.LeftPileY});
            minY = std::min({minY, s.RightPileY, s.LeftPileY});
        }
    const double W = kPicWidth, H = kPicHeight;
    // The piles may fill 90 % of the picture, and the larger ratio wins so that both directions
    // fit. An extent 0.3 wide and 0.4 high gives about 0.000043 and 0.000056, so the height
    // decides.
    const double rx = (maxX - minX) / (W * 0.9), ry = (maxY - minY) / (H * 0.9);
    ShisuiSetScale = rx >= ry ? rx : ry;
    // Every pile in one place: no scale to divide by, so the place is centred.
    auto cnv = [&](ShisuiSetSection& s) {
        if (ShisuiSetScale == 0) {
            s.PicRightX = s.PicLeftX = W / 2;
            s.PicRightY = s.PicLeftY = H / 2;
            return;
        }
        s.PicRightX = W * 0.05 + (s.RightPileX - minX) / ShisuiSetScale;
        s.PicRightY = H * 0.95 - (s.RightPileY - minY) / ShisuiSetScale;
        s.PicLeftX = W * 0.05 + (s.LeftPileX - minX) / ShisuiSetScale;
        s.PicLeftY = H * 0.95 - (s.LeftPileY - minY) / ShisuiSetScale;
    };
    cnv(Point);
    for (auto* list : {&JyoryuList, &KaryuList})
        for (auto& s : *list)
            cnv(s);
}

void FormShisuiSetRules::draw()
{
    picture.Clear();
    picture.mapping = {};
    // Runs from the farthest section above to the farthest below, so that each section is joined
    // to the one before it and the bank lines pass through the point.
    std::vector<const ShisuiSetSection*> order;
    for (const auto& s : JyoryuList)
        order.push_back(&s);
    order.push_back(&Point);
    for (const auto& s : KaryuList)
        order.push_back(&s);
    const surface::Pen thin{surface::kBlack, TwipsPerPixel}, wide{surface::kBlack, 2 * TwipsPerPixel};
    const ShisuiSetSection* before = nullptr;
    for (const ShisuiSetSection* s : order) {
        if (before) {
            picture.Add(surface::Line{Whole(before->PicRightX, before->PicRightY), Whole(s->PicRightX, s->PicRightY), thin});
            picture.Add(surface::Line{Whole(before->PicLeftX, before->PicLeftY), Whole(s->PicLeftX, s->PicLeftY), thin});
        }
        picture.Add(surface::Line{Whole(s->PicRightX, s->PicRightY), Whole(s->PicLeftX, s->PicLeftY), s == &Point ? wide : thin});
        surface::Text label;
        label.at = {s->PicLeftX + 100, s->PicLeftY - 100};
        // Labels are cut, not rounded, to two decimals: 12.345 shows as 12.34. The addend saves a
        // stored single such as 12.1999998, which would otherwise show as 12.19.
        label.text = numbers::Text(std::floor((s->Kyori + 0.0001) * 100) / 100);
        picture.Add(label);
        before = s;
    }
    if (const auto end = RayEnd()) {
        const surface::Pen red{surface::Rgb(255, 0, 0), TwipsPerPixel};
        const surface::Point p = PicPile(Point, point.bank);
        picture.Add(surface::Line{Whole(p.x, p.y), *end, red});
        picture.Add(surface::Circle{p, 100, red, {}});
    }
}

std::optional<surface::Point> FormShisuiSetRules::RayEnd() const
{
    const bool expansion = point.kind == 'K';
    // The neighbour whose bank line the ray continues: the nearest section above for an
    // expansion, below for a contraction. Without one there is no ray to show.
    const std::vector<ShisuiSetSection>& side = expansion ? JyoryuList : KaryuList;
    if (side.empty())
        return std::nullopt;
    const ShisuiSetSection& neighbour = expansion ? side.back() : side.front();
    const surface::Point p = PicPile(Point, point.bank), n = PicPile(neighbour, point.bank);
    // The sign of y is turned so that positive angles run counterclockwise; the return turns it
    // back.
    double dx = p.x - n.x, dy = -(p.y - n.y);
    const double length = std::hypot(dx, dy);
    if (length == 0)
        return std::nullopt;
    dx *= 1000 / length;
    dy *= 1000 / length;
    // Left and right banks mirror each other. For a left-bank expansion with the neighbour
    // straight above, the direction (0, -1000) turned by 5 degrees is about (87, -996), so the ray
    // ends 87 twips right of the pile and 996 below it.
    const double degrees = point.bank == 'L' ? (expansion ? 5 : -26) : (expansion ? -5 : 26);
    const double b = degrees * 3.14159 / 180;
    const double rx = dx * std::cos(b) - dy * std::sin(b), ry = dx * std::sin(b) + dy * std::cos(b);
    return Whole(p.x + rx, p.y - ry);
}

void FormShisuiSetRules::setOptions()
{
    options = {};
    if (point.kind == 'S') {
        options.upstreamSide = true;
        options.upstreamDeadZone = point.shisui;
        options.upstreamNoDeadZone = !point.shisui;
    } else {
        options.downstreamSide = true;
        options.downstreamDeadZone = point.shisui;
        options.downstreamNoDeadZone = !point.shisui;
    }
}

bool FormShisuiSetRules::Apply(bool newState)
{
    if (newState == point.shisui)
        return false;
    // The switch goes to the point the list rules keep, not to `point`, so the two must be the
    // same one. It comes before SetList because the lines are read from the table it changes.
    list_.ChangeShisuiValue(newState);
    list_.SetList();
    point.shisui = newState;
    return true;
}
