#pragma once
// The retained drawing of a picture box: what was drawn, in order, in the box's own
// coordinates. Forms draw into a list; one widget paints it, printing replays it, and tests
// compare it. No Qt here.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace surface {

// Red, green and blue in the lowest, second and third byte (the stored colour form).
using Colour = std::uint32_t;
constexpr Colour Rgb(int r, int g, int b)
{
    return static_cast<Colour>(r & 0xff) | static_cast<Colour>(g & 0xff) << 8 | static_cast<Colour>(b & 0xff) << 16;
}
constexpr Colour kBlack = 0;
constexpr Colour kWhite = Rgb(255, 255, 255);

enum class LineStyle { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4 };

struct Pen {
    Colour colour = kBlack;
    double width = 0; // in the list's units; 0 is the thinnest line the device draws
    LineStyle style = LineStyle::Solid;
    bool operator==(const Pen&) const = default;
};

// A fill; `filled` false leaves the inside transparent.
struct Brush {
    Colour colour = kWhite;
    bool filled = false;
    bool operator==(const Brush&) const = default;
};

// A font by its stored face name ("ＭＳ 明朝"); the painter maps it to an installed one.
struct Font {
    std::string name = "ＭＳ Ｐゴシック";
    double size = 9; // points
    bool operator==(const Font&) const = default;
};

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

// How the list's coordinates reach the device. Twips: 1440 to the inch from the device's
// top left corner. User: the rectangle (left, top, width, height) stretched over the whole
// device; a negative height makes y grow upward.
struct Mapping {
    enum class Kind { Twips, User } kind = Kind::Twips;
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    bool operator==(const Mapping&) const = default;
};

// The affine map x' = sx * x + dx, y' = sy * y + dy from list units to device pixels.
struct Transform {
    double sx = 1, sy = 1, dx = 0, dy = 0;
    Point apply(Point p) const { return {sx * p.x + dx, sy * p.y + dy}; }
};
// The map of `mapping` onto a device of the given size in pixels and resolution (dots per
// inch); a user mapping of zero width or height maps nothing (scale 0).
Transform TransformFor(const Mapping& mapping, double deviceWidth, double deviceHeight, double dpiX, double dpiY);

struct Line {
    Point from, to;
    Pen pen;
    bool operator==(const Line&) const = default;
};
// An open polyline, or a closed polygon filled with its brush (rectangles are polygons).
struct Polyline {
    std::vector<Point> points;
    Pen pen;
    bool closed = false;
    Brush brush;
    bool operator==(const Polyline&) const = default;
};
struct Circle {
    Point centre;
    double radius = 0;
    Pen pen;
    Brush brush;
    bool operator==(const Circle&) const = default;
};
// A text whose top left corner stands at `at`, turned `angle` degrees counter-clockwise
// about that point; CR LF or LF start a new line below. Right-aligned, each line ends at `at`
// instead: a label that must stop before a line, however wide the font draws it.
struct Text {
    Point at;
    std::string text;
    Font font;
    double angle = 0;
    Colour colour = kBlack;
    bool rightAligned = false;
    bool operator==(const Text&) const = default;
};

using Item = std::variant<Line, Polyline, Circle, Text>;

class DisplayList {
public:
    Mapping mapping;
    std::vector<Item> items;

    void Clear() { items.clear(); }
    void Add(Item item) { items.push_back(std::move(item)); }
    // A rectangle with corners a and b, outlined with the pen and filled with the brush.
    void AddRectangle(Point a, Point b, const Pen& pen, const Brush& brush);

    // The items of one kind, in order (for tests and replays that need one kind).
    template <class T>
    std::vector<T> Of() const
    {
        std::vector<T> out;
        for (const auto& item : items)
            if (const T* t = std::get_if<T>(&item))
                out.push_back(*t);
        return out;
    }
};

} // namespace surface
