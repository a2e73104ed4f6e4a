#pragma once
// The program entry: screen check, theme, title, the main window and the data module,
// then the event loop.

namespace qx {

class TApplication;

// The smallest screen the program runs on: narrower than this and also lower is refused.
constexpr int MinScreenWidth = 1280;
constexpr int MinScreenHeight = 800;

bool ScreenTooSmall(int width, int height);

// The layers below register the windows and commands the menus run, and the preview's
// exports; the program does this at start-up, before the main window exists.
void RegisterProgramCommands();

// Runs the program on the given application object; returns the exit code.
int RunProgram(TApplication& app);

} // namespace qx
