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
  int fd = -1;
  std::array<uint8_t, 4096> buffer{};
  size_t pos = 0;
  size_t len = 0;
  bool ended = false;
};

bool NextFileByte(PictureFile& file, uint8_t& byte) {
  while (file.pos == file.len) {
    if (file.ended) return false;
    ssize_t n = read(file.fd, file.buffer.data(), file.buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A read error ends the picture as the end of the file does.
      file.ended = true;
      return false;
    }
    file.pos = 0;
    file.len = static_cast<size_t>(n);
  }
  byte = file.buffer[file.pos++];
  return true;
}

// Only a key ends the picture. It is read from the backend itself: the
// screen unit would show the text screen over the picture before waiting.
void WaitForPictureKey(ui::Crt& crt) {
  if (crt.pending) {
    // Typed before the picture came: it still ends it, as a key waiting
    // in the PC's keyboard buffer would.
    bool key = !ui::IsMouseKey(crt.pending->key);
    crt.pending.reset();
    if (key) return;
  }
  ui::InputEvent event;
  for (;;) {
    if (crt.backend->ReadEvent(-1, event) && !ui::IsMouseKey(event.key)) return;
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
  // Non-blocking, so a pipe or device by that name cannot hold up start-up;
  // only a regular file is taken.
  PictureFile file;
  file.fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (file.fd < 0) return false;
  struct stat info {};
  if (fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(file.fd);
    return false;
  }
  // The header is skipped unread: nothing in it is used.
  if (lseek(file.fd, kTitlePictureHeaderSize, SEEK_SET) < 0) file.ended = true;
  ui::Picture decoded;
  DecodeTitlePicture([&file](uint8_t& byte) { return NextFileByte(file, byte); }, decoded);
  close(file.fd);
  picture = std::move(decoded);
  return true;
}

void ShowTitlePicture(ui::Crt& crt, const char* path) {
  if (!crt.backend->ColorDisplay()) return;
  ui::Picture picture;
  if (!LoadTitlePicture(path, picture)) return;
  if (crt.backend->ShowPicture(picture)) WaitForPictureKey(crt);
  // As the PC's return to text mode did: a clear screen, shown at once.
  ui::ClearScreen(crt);
  ui::Present(crt);
}

bool LocateTitlePicture(const std::string& program_directory, std::string& path) {
  return platform::LocateDataFile(kTitlePictureName, program_directory, path);
}

void ShowTitlePicture(ui::Crt& crt) {
  // Without a colour display the picture is never shown: no search then.
  if (!crt.backend->ColorDisplay()) return;
  std::string path;
  if (!LocateTitlePicture(platform::ProgramDirectory(), path)) return;
  ShowTitlePicture(crt, path.c_str());
}
