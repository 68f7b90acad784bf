#pragma once

#include <QChar>

// The one-character mark that every grid row carries beside its cells.
// A null QChar means the row was never given a mark (it is drawn like an untagged row).

// Contracts grid.
inline constexpr QChar kMarkUntagged{u'0'};
inline constexpr QChar kMarkTagged{u'1'};
inline constexpr QChar kMarkTransferred{u'2'};

// Import log.
inline constexpr QChar kMarkLogSuccess{u'0'};
inline constexpr QChar kMarkLogFailure{u'1'};

