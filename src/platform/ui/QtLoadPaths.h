#pragma once
// Keeps Qt from loading anything from the program's folder, which every clerk of an office may
// write (the shared tax tables are made there). The qt.conf built into the program
// (ui/qt.conf) stands in for any qt.conf beside the program file; this keeps the folder off
// the folders Qt loads plugins from.

namespace qx {

// Takes the folder of the executable out of Qt's plugin folders, for the Qt application object
// made next and for the rest of its life: called just before that object is made.
void KeepPluginsOutOfProgramFolder();

} // namespace qx
