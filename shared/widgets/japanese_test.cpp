/*
 * Checks that after japanese::Use the standard buttons show no English and the Japanese font is
 * set; it stops early if the translation does not load.
 */
#include "shared/widgets/japanese.h"
#include "shared/testing/testapp.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(Japanese, QtsOwnButtonsSpeakJapanese)
{
    QApplication& app = testapp::Application();
    ASSERT_TRUE(japanese::Use(app));
    QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
    for (auto which : {QDialogButtonBox::Yes, QDialogButtonBox::No, QDialogButtonBox::Cancel}) {
        const QString text = box.button(which)->text();
        // Looks for English words, not exact Japanese, so a mnemonic letter passes.
        EXPECT_FALSE(text.contains("Yes") || text.contains("No") || text.contains("Cancel")) << text.toStdString();
    }
    EXPECT_EQ(app.font().family(), "IPAPGothic");
}
