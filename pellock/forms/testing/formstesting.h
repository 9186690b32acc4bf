#pragma once
// The forms' tests: the data program's main window on a data root with the shared river
// system, every record under the main river, and a list line picked by its text.
#include "pellock/forms/MdiDuzozMain.h"
#include "pellock/testing/pellockroot.h"
#include "fixtures/river/river.h"
#include "shared/testing/testapp.h"

#include <QListWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace pellockformstest {

inline void pick(QListWidget* list, const std::string& text)
{
    auto found = list->findItems(QString::fromStdString(text), Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << text;
    list->setCurrentItem(found.front());
}

struct Program {
    struct AppReady {
        AppReady() { testapp::Application(); }
    } app;
    Program() : r(true)
    {
        r.open();
        r.state.gdbMaster->execute("UPDATE 河川マスターテーブル SET 本流名 = ?", {fixture::kMainRiver});
    }
    pellocktest::PellockRoot r;
    MdiDuzozMain window{r.state};
    std::int64_t count(const std::string& sql) { return r.state.gdbMaster->scalar(sql).toLong(); }
};

} // namespace pellockformstest
