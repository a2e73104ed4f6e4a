#pragma once
// The web update command (Help > Web Update, and the Pay Period command when a check is
// due): asks the update server for a newer version, offers it, downloads and verifies it,
// hands it to the desktop and closes the main window. Download failures raise
// EDownloadException, which the event loop shows.

namespace qx {

// True when the program goes on as before: the version is up to date. False when the user
// declined, or the update was started and the main window closed.
bool MnuWebUpdateClick();

// At shutdown: removes from the program folder the version file and the program file that
// this run's web updates made, where they are still the files made. Whatever else stands at
// their names (another clerk's, or one of an earlier run of this user's) stays.
void RemoveWebUpdateFiles();

} // namespace qx
