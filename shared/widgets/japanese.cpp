#include "shared/widgets/japanese.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <utility>

namespace japanese {

namespace {

// The file kinds of Qt's file dialog, which the installed Japanese translation lacks.
class FileKinds : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        static const std::pair<const char*, const char*> texts[] = {
            {"Folder", "フォルダー"}, {"Drive", "ドライブ"}, {"Shortcut", "ショートカット"}, {"Unknown", "不明"}};
        for (const auto& [english, japanese] : texts)
            if (qstrcmp(source, english) == 0)
                return QString::fromUtf8(japanese);
        return {};
    }
    bool isEmpty() const override { return false; }
};

} // namespace

void BeforeApplication()
{
    // Qt's file dialog writes dates in the system locale, which Qt reads from the environment
    // once, as the application starts; an explicit LC_ALL is the user's to keep.
    if (qEnvironmentVariableIsEmpty("LC_ALL") && !qgetenv("LC_TIME").startsWith("ja"))
        qputenv("LC_TIME", "ja_JP.UTF-8");
}

bool Use(QApplication& app)
{
    app.setFont(QFont("IPAPGothic", 10));
    // Dates and numbers in Qt's own dialogs, whatever the locale the program was started in.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    auto* translator = new QTranslator(&app);
    if (!translator->load("qtbase_ja", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QApplication::installTranslator(new FileKinds(&app));
    return QApplication::installTranslator(translator);
}

} // namespace japanese
