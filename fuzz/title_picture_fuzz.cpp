// The title-picture decoder over any file. The input is the file, header
// and all. Checked against a plain second decoder written from the file's
// layout: the same pixels, the same count of completed plane lines, no
// byte taken after the last plane line, planes not reached left as they
// were, and the streamed and whole-file forms agreeing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "shell/title_picture.h"
#include "ui/backend.h"

namespace {

void Fail() { __builtin_trap(); }

struct Reference {
  std::vector<uint8_t> PlaneBytes;  // the plane lines' bytes in file order
  size_t Consumed = 0;              // data bytes taken
};

// Runs of 0xC1-0xFF repeat the next byte (count in the low six bits); any
// other byte is itself. Reading stops once every plane line is full.
Reference DecodeReference(std::span<const uint8_t> data) {
  const size_t total = static_cast<size_t>(kTitlePicturePlaneLines) * kTitlePictureBytesPerLine;
  Reference r;
  size_t i = 0;
  while (r.PlaneBytes.size() < total && i < data.size()) {
    const uint8_t first = data[i++];
    if (first >= 0xC1) {
      if (i == data.size()) break;
      const uint8_t value = data[i++];
      for (int n = 0; n < (first & 0x3F) && r.PlaneBytes.size() < total; ++n) r.PlaneBytes.push_back(value);
    } else {
      r.PlaneBytes.push_back(first);
    }
  }
  r.Consumed = i;
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  // A picture with something in it already, to see that what is not
  // reached stays.
  const uint8_t fill = size > 0 ? static_cast<uint8_t>(data[size - 1] & 0x0F) : 5;
  ui::Picture before;
  for (int y = 0; y < ui::Picture::kHeight; ++y) {
    const auto row = before.Pixels.begin() + y * ui::Picture::kWidth;
    std::fill(row, row + ui::Picture::kWidth, static_cast<uint8_t>((fill + y) & 0x0F));
  }

  ui::Picture whole = before;
  const int whole_lines = DecodeTitlePicture(file, whole);

  const std::span<const uint8_t> body = size > static_cast<size_t>(kTitlePictureHeaderSize)
                                            ? file.subspan(kTitlePictureHeaderSize)
                                            : std::span<const uint8_t>();
  size_t taken = 0;
  ui::Picture streamed = before;
  const int streamed_lines = DecodeTitlePicture(
      [&](uint8_t& byte) {
        if (taken == body.size()) return false;
        byte = body[taken++];
        return true;
      },
      streamed);

  const Reference ref = DecodeReference(body);
  const int ref_lines = static_cast<int>(ref.PlaneBytes.size() / kTitlePictureBytesPerLine);
  if (whole_lines != ref_lines || streamed_lines != ref_lines) Fail();
  if (taken != ref.Consumed) Fail();
  if (!(whole == streamed)) Fail();

  // Straight over the pixel array: this loop runs for every pixel of every
  // input, beside the decoder's own.
  ui::Picture expected = before;
  uint8_t* pixels = expected.Pixels.data();
  for (int line = 0; line < ref_lines; ++line) {
    const uint8_t mask = static_cast<uint8_t>(1u << (line % 4));
    const uint8_t* bytes = ref.PlaneBytes.data() + static_cast<size_t>(line) * kTitlePictureBytesPerLine;
    uint8_t* row = pixels + static_cast<size_t>(line / 4) * ui::Picture::kWidth;
    for (int x = 0; x < ui::Picture::kWidth; ++x) {
      const bool set = (bytes[x / 8] >> (7 - x % 8)) & 1;
      row[x] = static_cast<uint8_t>(set ? (row[x] | mask) : (row[x] & ~mask));
    }
  }
  if (!(whole == expected)) Fail();
  return 0;
}
