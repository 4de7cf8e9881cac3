#pragma once

// Qt's own texts (the standard file dialogs, the buttons of message boxes) follow the interface
// language: a Russian interface loads Qt's Russian translation (qtbase_ru.qm from Qt's translations
// folder; on Debian the package qt6-translations-l10n), any other shows Qt's English texts.

// Installs or removes the translation; false when a Russian one was asked for and is not there
// (the dialogs then stay English).
bool ApplyQtTranslations(bool russian);

// Whether the interface language in force is Russian: the built-in texts, or rus.lng.
bool InterfaceIsRussian();

// Keeps Qt's texts in line with every language applied from now on (a language group that runs
// before the windows' own); the returned id unregisters it.
int FollowInterfaceLanguage();
