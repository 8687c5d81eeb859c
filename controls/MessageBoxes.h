#pragma once

// Sends ShowError, AskYesNo, AskYesNoCancel and the error report (model/CorvantaLib.h) to the platform's modal message
// boxes. Needs a QApplication; the window's program calls it at start-up.
void InstallMessageBoxes();
