// The editor's status row (row 3): line, column, free space, insert mode,
// file name and whether the letter changed.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/crt.h"
#include "ui/memo.h"

inline constexpr int kStatusRow = 3;

// What the editor reports for the line: position, text length (bytes up to
// and including the end mark), buffer size, insert mode, modified.
using StatusInfo = ui::MemoStatus;

// The full 80-column line.
std::string StatusLineText(const StatusInfo& info, std::string_view file_name);
// Draws the status row; the short form (outside the editor) shows only
// "V01" and the file part of the line.
void DrawStatusLine(ui::Crt& crt, const StatusInfo& info, std::string_view file_name, bool short_form, uint8_t attr);
// The status row attribute by display type.
inline uint8_t StatusAttr(bool monochrome) { return monochrome ? 0x70 : 0x1F; }
