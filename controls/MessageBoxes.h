#pragma once

// Sends ShowError, AskYesNo, AskYesNoCancel and the error report (model/CorvantaLib.h) to the platform's modal message
// boxes, and the choosers, browser hand-off and notices (controls/Choosers.h) to the platform's. Needs a
// QApplication; the window's program calls it at start-up.
void InstallMessageBoxes();
