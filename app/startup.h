// The steps of start-up that set the application up, in the order the program runs them.
#pragma once

#include <QStringList>

namespace quillmark {

/// The application's title; it names the program to the desktop and captions the error
/// display.
inline constexpr const char* kApplicationTitle = "Quillmark";

/// The application's title, the first thing start-up sets, before the application object
/// exists. Set as the application's name: a display name would be appended to every window
/// caption.
void SetApplicationTitle();

/// What start-up sets once the splash has closed, before the main window is made: version,
/// maker, desktop entry name and icon.
void InitialiseApplication();

/// The files named on the program's command line `arguments` (the program's own name first,
/// Qt's options already taken out), as a file manager's "Open with" gives them: each a path,
/// made absolute against the working folder, or a `file:` address. A first "--" is dropped,
/// so that a name may begin with a dash.
[[nodiscard]] QStringList GivenFiles(const QStringList& arguments);

}  // namespace quillmark
