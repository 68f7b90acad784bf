#pragma once

#include <QIcon>

// Small drawn pictures of the window's buttons; Qt greys them itself for the disabled state.
QIcon keyPicture();            // the logon button: a yellow key, 16 x 16
QIcon refreshPicture();        // the refresh button: two green arrows in a circle, 18 x 18
QIcon tickPicture();           // the transfer button: a green tick, 18 x 18
