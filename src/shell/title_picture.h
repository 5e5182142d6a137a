// The title picture shown once at start-up: INKPO.PIC, a 640 x 350,
// 16-colour picture in the PCX layout (a 128-byte header, then run-length
// coded bit-plane lines), shown full screen until a key is pressed.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "ui/backend.h"
#include "ui/crt.h"

// Bare name: start-up looks for it as for the data files.
inline constexpr const char* kTitlePictureName = "INKPO.PIC";
inline constexpr int kTitlePictureHeaderSize = 128;
inline constexpr int kTitlePictureBytesPerLine = ui::Picture::kWidth / 8;
// Four plane lines (blue, green, red, intensity) to each scan line.
inline constexpr int kTitlePicturePlaneLines = 4 * ui::Picture::kHeight;

// Gives the next byte of the picture's data; false at its end or on an error.
using PictureByteSource = std::function<bool(uint8_t& byte)>;

// Decodes the coded plane lines that follow the header (next starts at byte
// 128) into picture. A run may carry on over plane and scan lines; no byte
// is taken after the last plane line is complete, and what is left of a run
// then is dropped. Returns the plane lines completed, kTitlePicturePlaneLines
// for a whole picture; when the data ends early, the planes not reached stay
// as they were (black in a new Picture).
int DecodeTitlePicture(const PictureByteSource& next, ui::Picture& picture);
// The same over a whole file's bytes, header included.
int DecodeTitlePicture(std::span<const uint8_t> file, ui::Picture& picture);

// Reads and decodes the picture file at path, streamed: never more of it is
// read than the picture needs (give or take one read buffer). False, with
// picture untouched, when it cannot be opened as a regular file.
bool LoadTitlePicture(const char* path, ui::Picture& picture);
// The same, with the plane lines the file completed (kTitlePicturePlaneLines
// for a whole picture).
bool LoadTitlePicture(const char* path, ui::Picture& picture, int& plane_lines);

// On a colour display with a picture file at path: shows the picture, waits
// for one key (used up whole; mouse buttons do not end it), then clears the
// screen in crt.TextAttr and shows it. On a monochrome display, without the
// file, or with a file that ends before the picture's last line, it returns
// at once and the screen is left as it was.
void ShowTitlePicture(ui::Crt& crt, const char* path);
// Finds INKPO.PIC where the data files are looked for (the current
// directory, program_directory, ../share/inkpost/ beside it, then PATH; see
// platform/search_path.h), so an installed program shows it from anywhere.
// path gets its full name; false, path unchanged, when it is nowhere.
bool LocateTitlePicture(const std::string& program_directory, std::string& path);
// Start-up's call: the picture found from the running program's directory.
void ShowTitlePicture(ui::Crt& crt);
