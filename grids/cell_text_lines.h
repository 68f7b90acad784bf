#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The width of a piece of text as the grid draws it, in pixels.
using TextAdvance = std::function<int(const QString&)>;

// The lines a cell's text is drawn in, left-aligned within `width` pixels: it breaks at the
// text's own line ends (CR LF, LF or a lone CR) and, within a line, at blanks only, so that
// "р/счет" or "ИНН/КПП" are never split at the slash. The blanks at a break are dropped; those
// that begin a line of the text are kept. A word wider than the whole width stands alone on its
// line and runs past the width (the cell cuts it off there).
// An empty text has no lines.
QStringList cellTextLines(const QString& text, int width, const TextAdvance& advance);
