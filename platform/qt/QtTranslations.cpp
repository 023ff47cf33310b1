// "qt_ja" is the catalogue that pulls in its modules' own ("qtbase_ja" and the rest) from the
// folder Qt was built to look in (QLibraryInfo::TranslationsPath). The translator lives as long
// as the program: Qt keeps only a pointer to it.
#include "platform/qt/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool QtTranslations_install(QCoreApplication* app)
{
    static QTranslator translator;
    if (translator.isEmpty() &&
        !translator.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qt"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return app->installTranslator(&translator);
}
