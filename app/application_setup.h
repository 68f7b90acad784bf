#pragma once

// The application-wide settings of the program's process, made once right after the
// QApplication exists: its name (which also names the settings) and the font of its windows.
//
// No display name is set: the toolkit would append it to every window title, and each window
// and box carries exactly the caption it is given.
void setUpApplication();
