// Qt's own texts in Japanese: the buttons and labels of the windows Qt draws itself (the folder
// browser's "Look in" and "Choose", a message box's "Cancel", the context menus of the edits)
// come from Qt's translation catalogues (Debian's qt6-translations-l10n), loaded for Japanese
// whatever the user's locale, because every text of the program's own is Japanese.
#pragma once

class QCoreApplication;

// Installs the catalogue on app; false when it is not installed, and Qt's texts stay English.
bool QtTranslations_install(QCoreApplication* app);
