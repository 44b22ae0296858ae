// The help movies: "scplayer.exe" in the folder the registry names under
// Directory/screencam plays "<folder>/<movie>" (movie: "dezudez/<name>.scm"). The player is started
// directly with the movie as its one argument, never through a shell or the
// search path, only from an absolute folder and only for a movie file inside
// that folder; when it cannot start the user is told so.
#pragma once

#include <QString>

// True when the player started.
bool PlayScreencamMovie(const QString& movie);
