// Host paths that reach the Linux host's windows: a folder typed as /home/..., a dropped file,
// a folder picked in the chooser. The program names files by their Windows paths only, so each
// goes through the drive table into its Windows form. One that no drive holds, whose Windows
// form would pass 259 bytes, or that the code page cannot hold, cannot be named at all: the user
// is told so, with the path, instead of the program quietly taking something else.
#pragma once
#include <QString>
#include <string>

class QWidget;

// The Windows path (active code page, at most 259 bytes) of a host path; false when none.
bool QtHostPaths_toWindows(const QString& hostPath, std::string* winPath);
// A text typed where a folder goes is a host path when it starts at the host's root or home
// (/..., ~ or ~/...); it comes back as the host path it names, else empty.
QString QtHostPaths_typedHostPath(const QString& typed);
// The message box that says why hostPath cannot be used, captioned with the application title.
void QtHostPaths_tellUnusable(QWidget* owner, const QString& hostPath);
