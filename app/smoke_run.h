#pragma once

class QWidget;

// A run that drives itself, for checks of an installed or cross-built program where nobody sits
// at the screen (offscreen, under Wine). Only when the environment variable ZV_SMOKE_LOG names a
// file: the program's version goes into it; every modal box goes into it and is dismissed as
// Escape would dismiss it; once `mainWindow` is shown with no box open, its caption goes into it
// and it is closed the normal way (FormClose runs). Without the variable this does nothing.
//
// ZV_SMOKE_STEPS may name, between ';', what a user does first, in order, before the window is
// closed; each step's outcome goes into the log:
//   logon <user> <password>   "Подключиться", the logon dialog filled in and confirmed
//   refresh                   "Обновить"
//   tag <n>                   the first n contracts tagged («Отметить выделенные»)
//   transfer                  "Перенос отмеченных записей"
void startSmokeRunIfAsked(QWidget* mainWindow);
