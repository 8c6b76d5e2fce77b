#pragma once
// The engine's modal dialogs on this platform: an SDL message box over the game
// window when one exists, and a scripted provider otherwise (headless runs, tests,
// before the window is made). The scripted error dialog writes its text to the
// standard error stream and answers Abort; a scripted message box writes its text
// there too.

// The error dialog. continueAllowed offers the choice to go on (OK) besides Abort.
// True when the user chose OK; the scripted provider always chooses Abort.
// headless forces the scripted provider even when a window exists.
bool Host_ShowErrorDialog(const char* text, bool continueAllowed, bool headless);

// A plain message box with an OK button, captioned with the window's title.
void Host_ShowMessageBox(const char* text, bool headless);

// A Yes/No box captioned with the given title. 1 for Yes, 0 for No, -1 when no box
// could be shown (no window, headless, or a driver without message boxes).
int Host_ShowQuestionBox(const char* caption, const char* text, bool headless);
// A message box with an OK button captioned with the given title; false when none
// could be shown.
bool Host_ShowCaptionedMessage(const char* caption, const char* text, bool headless);
