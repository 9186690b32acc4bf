#include "form12.h"
#include "surfacewidget.h"

#include "interptest.h"
#include "msg_script.h"
#include "river.h"
#include "testapp.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>

namespace {

class NaisoForms : public interptest::InterpDbs {
protected:
    void SetUp() override
    {
        testapp::Application();
        InterpDbs::SetUp();
        fixture::buildRiverSystem(*work);
    }
    NaisoTool::Databases databases()
    {
        return {[this]() -> jet::Database& { return *work; }, [this]() -> jet::Database& { return *result; }};
    }
};

// True when the picture holds something besides its background.
bool Drawn(const QImage& image)
{
    const QRgb background = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                return true;
    return false;
}

} // namespace

TEST_F(NaisoForms, InterpolatedSectionToolShowsThePlanAndCreatesASection)
{
    NaisoTool rules(databases(), [] { return 1; });
    bool closed = false;
    Form12 form(rules, [&] { closed = true; });
    ASSERT_TRUE(rules.Open({"計画河道断面テーブル", 2, "内挿断面－計画河道"}, fixture::kMainRiver, "5"));
    EXPECT_EQ(form.windowTitle(), "内挿断面－計画河道");
    EXPECT_EQ(form.Text2->text(), QString::fromStdString(fixture::kMainRiver));
    EXPECT_EQ(form.Text3->text(), "5");
    EXPECT_EQ(form.Combo1->currentText(), "上流");
    form.show();
    QApplication::processEvents();
    EXPECT_TRUE(Drawn(form.Pic1->grab().toImage()));
    form.grab().toImage().save("naiso_tool.png");

    msg::ScriptedMessages boxes;
    form.Text1->setText("250");
    form.Command1->click();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(form.Text1->text(), "");
    const auto& list = rules.view.PlanSectionList;
    EXPECT_TRUE(std::any_of(list.begin(), list.end(), [](const plan::PlanSection& s) { return std::abs(s.Kyori - 5.25) < 1e-4; }));
    EXPECT_NEAR(5.0, list[rules.view.PlanTargetIndex].Kyori, 1e-6);
    form.Command2->click();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(form.isVisible());
}
