/*
 * Checks the plot window's rules without any widget, through the Window fixture, which joins a
 * scratch root, a settings object and the rules working on both. Most tests type values, call
 * Redraw and then compare what is drawn or printed with what was typed. Refusals and silence are
 * checked through ScriptedMessages, created before the call concerned.
 */
#include "viewer/rules/plotwindow.h"

#include "platform/msg/testing/msg_script.h"
#include "platform/testing/scratch.h"

#include <gtest/gtest.h>

namespace {

// The members are initialised in this order, and rules needs the other two: it keeps a reference
// to settings and takes its path from root. No page file exists until a test writes one.
struct Window {
    testsupport::ScratchDir root{"plotwin"};
    viewer::DisplaySettings settings;
    viewer::PlotWindowRules rules{settings, root.str()};
    Window(std::int16_t kind = 2)
    {
        settings.gintPlotFileKind = kind;
        settings.gstrTitle = "河道縦断図";
        settings.gstrPath_Plot = "/root/fig1.plt";
        rules.Form_Init();
    }
};

} // namespace

TEST(PlotWindow, StartsOnPageOneAtRateOne)
{
    Window w;
    EXPECT_EQ(w.rules.PageText(), "1");
    EXPECT_EQ(w.rules.RateText(), "1.0");
    EXPECT_EQ(w.rules.ScrollMaximum(), 0);
    const viewer::DrawRequest d = w.rules.ScreenDrawing(0, 0);
    EXPECT_EQ(d.pages, std::vector<std::int16_t>{1});
    EXPECT_FLOAT_EQ(d.scale, 6);
    EXPECT_EQ(w.rules.Caption(), "河道縦断図 - /root/fig1.plt");
}

TEST(PlotWindow, RateGivesScrollRangeScaleAndOffsets)
{
    struct Case {
        const char* rate;
        int scrollMax;
        float screenScale;
        int h, v;
        float x, y;
    } cases[] = {
        {"2.0", 100, 12, 50, 50, 1000, float(-1000.0 * 7755 / 11505)},
        {"1.0", 0, 6, 50, 50, 0, 0},
        {"0.5", 0, 3, 0, 0, 0, 0},
        {"1.256", 26, 7.536f, 10, 0, 200, 0},
        {"1000", 32767, 6000, 0, 0, 0, 0}, // the scroll range stays within 16 bits
    };
    // In the 1.256 row the scroll range is 25.6 rounded to 26, the scale 1.256 x 6 = 7.536 and the
    // offset 10 x 20 = 200. In the 1.0 row the positions of 50 are ignored, since nothing pans at
    // rate 1 or below.
    for (const Case& c : cases) {
        Window w;
        msg::ScriptedMessages messages;
        w.rules.RateChanged(c.rate);
        // Typing alone changes nothing drawn.
        EXPECT_FLOAT_EQ(w.rules.AppliedRate(), 1) << c.rate;
        ASSERT_TRUE(w.rules.Redraw()) << c.rate;
        EXPECT_EQ(w.rules.ScrollMaximum(), c.scrollMax) << c.rate;
        const viewer::DrawRequest d = w.rules.ScreenDrawing(c.h, c.v);
        EXPECT_FLOAT_EQ(d.scale, c.screenScale) << c.rate;
        EXPECT_FLOAT_EQ(d.offsetX, c.x) << c.rate;
        EXPECT_FLOAT_EQ(d.offsetY, c.y) << c.rate;
        // The paper always takes the whole page at the plot's own scale.
        EXPECT_FLOAT_EQ(w.rules.Printing(1).scale, 10) << c.rate;
        EXPECT_FLOAT_EQ(w.rules.Printing(-1).offsetX, 0) << c.rate;
    }
}

TEST(PlotWindow, ARateOfZeroOrBelowIsRefused)
{
    for (const char* rate : {"0", "-1", "abc"}) {
        Window w(3);
        // A valid rate of 2 is applied first, so that an unchanged rate can be told from the
        // starting value of 1.
        w.rules.RateChanged("2");
        ASSERT_TRUE(w.rules.Redraw());
        msg::ScriptedMessages messages;
        // A new page is typed along with the bad rate, to show that the refusal holds back both.
        // "abc" is refused because it converts to 0.
        w.rules.PageChanged("3");
        w.rules.RateChanged(rate);
        EXPECT_FALSE(w.rules.Redraw()) << rate;
        EXPECT_EQ(messages.last().prompt, "倍率が不正です。");
        EXPECT_FLOAT_EQ(w.rules.AppliedRate(), 2) << rate;
        EXPECT_EQ(w.rules.CurrentPage(), 1) << rate;
    }
}

TEST(PlotWindow, PagesSpinAndPrinting)
{
    Window w(3);
    EXPECT_EQ(w.rules.SpinDown(), std::nullopt); // nothing below page 1
    EXPECT_EQ(w.rules.SpinUp(), "2");
    ASSERT_TRUE(w.rules.Redraw());
    EXPECT_EQ(w.rules.CurrentPage(), 2);
    // Only the typed page goes back to 1; the drawn page stays 2, as the next check relies on.
    EXPECT_EQ(w.rules.SpinDown(), "1");

    // A typed page prints nothing new until it is drawn.
    w.rules.PageChanged("7");
    EXPECT_EQ(w.rules.Printing(w.rules.CurrentPage()).pages, std::vector<std::int16_t>{2});
    EXPECT_TRUE(w.rules.Printing(-1).pages.empty()); // every page

    // Page numbers stay within 16 bits.
    w.rules.PageChanged("99999");
    // 99999 is already cut to 32767, and the spin stops there instead of wrapping to a negative
    // page.
    EXPECT_EQ(w.rules.SpinUp(), "32767");
    w.rules.PageChanged("-70000");
    EXPECT_EQ(w.rules.SpinDown(), std::nullopt);
}

TEST(PlotWindow, AProfilePageTakesItsRangeFromThePageFile)
{
    Window w(5);
    testsupport::WriteFile(w.root / "simulate" / "page", "1,0,12.6\r\n2,10,15.5\r\n");
    msg::ScriptedMessages messages;
    w.rules.PageChanged("2");
    ASSERT_TRUE(w.rules.Redraw());
    const viewer::DisplaySettings& s = w.settings;
    // The line for page 2 supplies 10 to all three begin values and 15.5 to all three end values.
    for (float v : {s.gsngDistBeginMin, s.gsngDistEndMin, s.gsngDistBegin})
        EXPECT_FLOAT_EQ(v, 10);
    for (float v : {s.gsngDistBeginMax, s.gsngDistEndMax, s.gsngDistEnd})
        EXPECT_FLOAT_EQ(v, 15.5f);

    // A page the file lacks: every range 0.
    w.rules.PageChanged("4");
    ASSERT_TRUE(w.rules.Redraw());
    for (float v : {s.gsngDistBeginMin, s.gsngDistEndMin, s.gsngDistBegin, s.gsngDistBeginMax, s.gsngDistEndMax,
                    s.gsngDistEnd})
        EXPECT_EQ(v, 0);
    // The missing page 4 was handled without a message box.
    EXPECT_TRUE(messages.shown().empty());

    // Other kinds keep their ranges.
    Window cross(3);
    cross.settings.gsngDistEnd = 7;
    // The file does hold page 1, so the 7 survives because of the plot kind and not because the
    // search failed.
    testsupport::WriteFile(cross.root / "simulate" / "page", "1,0,12.6\r\n");
    ASSERT_TRUE(cross.rules.Redraw());
    EXPECT_FLOAT_EQ(cross.settings.gsngDistEnd, 7);
}
