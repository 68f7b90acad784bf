#pragma once

class QWidget;

// A run that drives itself, for checks of an installed or cross-built program where nobody sits
// at the screen (offscreen, under Wine). Only when the environment variable ZV_SMOKE_LOG names a
// file: the program's version goes into it; every modal box goes into it and is dismissed as
// Escape would dismiss it; once `mainWindow` is shown with no box open, its caption goes into it
// and it is closed the normal way (FormClose runs). Without the variable this does nothing.
void startSmokeRunIfAsked(QWidget* mainWindow);
