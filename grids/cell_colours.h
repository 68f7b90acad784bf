#pragma once

#include "grids/grid_model.h"

#include <QtGlobal>

#include <optional>

class ContractPresence;

// Colours as 0xRRGGBB.
inline constexpr quint32 kRgbBlack = 0x000000;
inline constexpr quint32 kRgbWhite = 0xFFFFFF;
inline constexpr quint32 kRgbSilver = 0xC0C0C0;     // selection
inline constexpr quint32 kRgbLightGreen = 0x54FF95; // a tagged contract
inline constexpr quint32 kRgbGreen = 0x008000;      // a success entry, SuccessCnt
inline constexpr quint32 kRgbRed = 0xFF0000;        // a failure entry, FailCnt

// The colours of one cell; an empty value keeps the colour the grid itself uses for that cell
// (window colour for data cells, button face for the title row, window text for text).
struct CellColours {
    std::optional<quint32> text;
    std::optional<quint32> background;
    bool italic = false;
};

// Text of a contract that the database already holds (grey, drawn in italics), and of one that
// it may hold after a commit whose answer was lost (brown, italics). The background stays.
inline constexpr quint32 kRgbInZorvText = 0x707070;
inline constexpr quint32 kRgbInDoubtText = 0xA04000;

// Contracts grid: black text; data and blank rows light green when tagged (selected or not),
// silver when selected, white otherwise. A contract that `presence` marks has the grey or brown
// italic text of its mark over that background.
CellColours contractsCellColours(const GridModel& grid, int row, bool selected,
                                 const ContractPresence* presence = nullptr);

// Import log: green text for success entries, red for failures; silver behind a selected cell.
CellColours logCellColours(const GridModel& grid, int row, bool selected);

// Text is drawn this many pixels inside the cell on every side.
inline constexpr int kCellTextInset = 2;

// The height a row needs for text lines `textHeight` pixels high.
inline constexpr int rowHeightForText(int textHeight) { return textHeight + kCellTextInset; }
