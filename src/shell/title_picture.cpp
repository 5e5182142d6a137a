#include "shell/title_picture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <utility>

#include "platform/search_path.h"
#include "ui/keys.h"

namespace {

using PlaneLine = std::array<uint8_t, kTitlePictureBytesPerLine>;

// One plane line into its bit of each pixel, leftmost pixel in the high bit;
// the other planes' bits stay, as the EGA's map mask keeps them.
void WritePlaneLine(ui::Picture& picture, int scan_line, int plane, const PlaneLine& line) {
  const uint8_t mask = static_cast<uint8_t>(1u << plane);
  for (int i = 0; i < kTitlePictureBytesPerLine; ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      int x = i * 8 + bit;
      uint8_t pixel = picture.At(x, scan_line) & static_cast<uint8_t>(~mask);
      if (line[static_cast<size_t>(i)] & (0x80 >> bit)) pixel |= mask;
      picture.Set(x, scan_line, pixel);
    }
  }
}

// The file after its header, through a buffer of its own.
struct PictureFile {
  int Fd = -1;
  std::array<uint8_t, 4096> Buffer{};
  size_t Pos = 0;
  size_t Len = 0;
  bool Ended = false;
};

bool NextFileByte(PictureFile& file, uint8_t& byte) {
  while (file.Pos == file.Len) {
    if (file.Ended) return false;
    ssize_t n = read(file.Fd, file.Buffer.data(), file.Buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A read error ends the picture as the end of the file does.
      file.Ended = true;
      return false;
    }
    file.Pos = 0;
    file.Len = static_cast<size_t>(n);
  }
  byte = file.Buffer[file.Pos++];
  return true;
}

// Only a key ends the picture. It is read from the backend itself: the
// screen unit would show the text screen over the picture before waiting.
void WaitForPictureKey(ui::Crt& crt) {
  if (crt.Pending) {
    // Typed before the picture came: it still ends it, as a key waiting
    // in the PC's keyboard buffer would.
    bool key = !ui::IsMouseKey(crt.Pending->Key);
    crt.Pending.reset();
    if (key) return;
  }
  ui::InputEvent event;
  for (;;) {
    if (crt.Backend->ReadEvent(-1, event) && !ui::IsMouseKey(event.Key)) return;
  }
}

}  // namespace

int DecodeTitlePicture(const PictureByteSource& next, ui::Picture& picture) {
  PlaneLine line{};
  int column = 0;
  int plane = 0;
  int scan_line = 0;
  int completed = 0;
  auto store = [&](uint8_t value) {
    // The rest of a run past the last plane line is dropped.
    if (scan_line >= ui::Picture::kHeight) return;
    line[static_cast<size_t>(column++)] = value;
    if (column < kTitlePictureBytesPerLine) return;
    WritePlaneLine(picture, scan_line, plane, line);
    ++completed;
    column = 0;
    if (++plane == 4) {
      plane = 0;
      ++scan_line;
    }
  };
  // The end is tested only before each read, so a run carries on over
  // plane and scan lines.
  while (scan_line < ui::Picture::kHeight) {
    uint8_t first = 0;
    if (!next(first)) break;
    if (first >= 0xC1) {
      uint8_t value = 0;
      if (!next(value)) break;
      for (int i = 0; i < (first & 0x3F); ++i) store(value);
    } else {
      // 0xC0, a run of none, is a pixel byte like the others.
      store(first);
    }
  }
  return completed;
}

int DecodeTitlePicture(std::span<const uint8_t> file, ui::Picture& picture) {
  if (file.size() <= static_cast<size_t>(kTitlePictureHeaderSize)) return 0;
  std::span<const uint8_t> data = file.subspan(static_cast<size_t>(kTitlePictureHeaderSize));
  size_t pos = 0;
  return DecodeTitlePicture(
      [&](uint8_t& byte) {
        if (pos == data.size()) return false;
        byte = data[pos++];
        return true;
      },
      picture);
}

bool LoadTitlePicture(const char* path, ui::Picture& picture) {
  int plane_lines = 0;
  return LoadTitlePicture(path, picture, plane_lines);
}

bool LoadTitlePicture(const char* path, ui::Picture& picture, int& plane_lines) {
  // Non-blocking, so a pipe or device by that name cannot hold up start-up;
  // only a regular file is taken.
  PictureFile file;
  file.Fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (file.Fd < 0) return false;
  struct stat info {};
  if (fstat(file.Fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(file.Fd);
    return false;
  }
  // The header is skipped unread: nothing in it is used.
  if (lseek(file.Fd, kTitlePictureHeaderSize, SEEK_SET) < 0) file.Ended = true;
  ui::Picture decoded;
  plane_lines = DecodeTitlePicture([&file](uint8_t& byte) { return NextFileByte(file, byte); }, decoded);
  close(file.Fd);
  picture = std::move(decoded);
  return true;
}

void ShowTitlePicture(ui::Crt& crt, const char* path) {
  if (!crt.Backend->ColorDisplay()) return;
  ui::Picture picture;
  int plane_lines = 0;
  // A picture that ends before its last line (an empty or cut file) would be
  // a black or partial screen waiting for a key: it is passed over.
  if (!LoadTitlePicture(path, picture, plane_lines) || plane_lines < kTitlePicturePlaneLines) return;
  if (crt.Backend->ShowPicture(picture)) WaitForPictureKey(crt);
  // As the PC's return to text mode did: a clear screen, shown at once.
  ui::ClearScreen(crt);
  ui::Present(crt);
}

bool LocateTitlePicture(const std::string& program_directory, std::string& path) {
  return platform::LocateDataFile(kTitlePictureName, program_directory, path);
}

void ShowTitlePicture(ui::Crt& crt) {
  // Without a colour display the picture is never shown: no search then.
  if (!crt.Backend->ColorDisplay()) return;
  std::string path;
  if (!LocateTitlePicture(platform::ProgramDirectory(), path)) return;
  ShowTitlePicture(crt, path.c_str());
}
