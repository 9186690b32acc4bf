#include "shared/widgets/formcallback.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

// Rules keep a form's callbacks after the form went: once it is gone they reach nothing and
// answer with nothing, whatever the callback's type.
TEST(FormCallback, EndsWithTheForm)
{
    auto form = std::make_unique<QObject>();
    int shown = 0;
    std::function<void(int)> show = formcallback::EndingWith(*form, [&shown](int value) { shown += value; });
    std::function<std::optional<int>()> ask = formcallback::EndingWith(*form, [] { return std::optional<int>(7); });
    show(2);
    EXPECT_EQ(ask(), 7);
    form.reset();
    show(3);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(ask(), std::nullopt);
}
