// What the terminal shows: the frames, the request to enlarge a terminal too
// small, pictures and the bell; and the terminal's size, read at the start
// and at each resize.
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "ui/terminal_backend.h"
#include "ui/terminal_shared.h"

namespace ui {
namespace terminal {

void WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd out{fd, POLLOUT, 0};
      if (poll(&out, 1, -1) < 0 && errno != EINTR) return;
    } else {
      return;
    }
  }
}

}  // namespace terminal

using terminal::WriteAll;

void TerminalBackend::Write(const std::string& bytes) {
  if (!active_ || restored_ || suspended_) return;
  WriteAll(STDOUT_FILENO, bytes.data(), bytes.size());
}

void TerminalBackend::QuerySize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    cols_ = size.ws_col;
    rows_ = size.ws_row;
  }
}

void TerminalBackend::Draw() {
  if (TooSmall()) {
    // The program's screen is kept; it comes back whole once there is room.
    if (!request_shown_) Write(EncodeSizeRequest(output_, cols_, rows_));
    request_shown_ = true;
    return;
  }
  request_shown_ = false;
  if (has_screen_) Write(EncodeFrame(output_, screen_));
}

void TerminalBackend::Present(const Screen& screen) {
  picture_.reset();
  screen_ = screen;
  has_screen_ = true;
  Draw();
}

void TerminalBackend::Repaint() {
  ForgetTerminal(output_);
  request_shown_ = false;
  if (picture_) {
    DrawPicture();
  } else {
    Draw();
  }
}

// Whatever the size: a picture is never too big, only smaller.
void TerminalBackend::DrawPicture() {
  Write(EncodePicture(*picture_, cols_, rows_, true_colour_ ? PictureColours::TrueColour : PictureColours::Sixteen));
  // The picture covers every cell: the next frame must repaint them all.
  ForgetTerminal(output_);
  request_shown_ = false;
}

bool TerminalBackend::ShowPicture(const Picture& picture) {
  // The half blocks are UTF-8's alone; a cell a pixel, as coloured blanks,
  // leaves the lettering unreadable: outside UTF-8 no picture is shown.
  if (!color_ || output_.Charset) return false;
  picture_ = picture;
  DrawPicture();
  return true;
}

void TerminalBackend::Bell() { Write("\a"); }

// A terminal has only its bell; the tone's length is kept as a pause, as the
// PC's speaker held the program for it.
void TerminalBackend::Beep(int /*frequency_hz*/, int duration_ms) {
  Bell();
  if (duration_ms > 0) Sleep(duration_ms);
}

}  // namespace ui
