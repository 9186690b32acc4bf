/*
 * Sets the application's font, then loads and installs Qt's Japanese base texts; the font stays
 * set even when the load fails.
 */
#include "valmora/ground/widgets/japanese.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

namespace japanese {

bool Use(QApplication& app)
{
    app.setFont(QFont("IPAPGothic", 10));
    auto* translator = new QTranslator(&app);
    if (!translator->load("qtbase_ja", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QApplication::installTranslator(translator);
}

} // namespace japanese
