// The help block's layout, written by the help packer (tools/help_pack.cpp)
// and read by the viewer (help_viewer.cpp). All numbers are little-endian.
//
//   header      kHeaderSize bytes: kMagic, the topic count, the size of the
//               largest unpacked topic, the index count, the name size, the
//               window width, the character table, the line-end byte
//   names       topic count x name size: a length byte, then the name
//   topics      topic count x kTopicEntrySize: the text's offset in the
//               block (32 bits, kNoText for a topic without text), then
//               its packed length in bytes (16 bits)
//   index       index count x 16 bits: topic numbers sorted by name
//   texts       each topic's text, packed two codes a byte (low half
//               first): code k < kEscapeCode stands for the table's byte
//               k; kEscapeCode is followed by a literal byte's low and
//               high half
//
// An unpacked text is PC characters and the control bytes below, ending in
// kEnd.
#pragma once
#include <cstddef>
#include <cstdint>

namespace help_layout {

inline constexpr char kMagic[] = "TPH2";  // the first four bytes
inline constexpr size_t kMagicSize = 4;
inline constexpr size_t kTopicCountAt = 4;
inline constexpr size_t kUnpackSizeAt = 6;
inline constexpr size_t kIndexCountAt = 8;
inline constexpr size_t kNameSizeAt = 10;
inline constexpr size_t kWidthAt = 11;
inline constexpr size_t kCharTableAt = 12;
inline constexpr size_t kCharTableSize = 15;
inline constexpr size_t kLineEndAt = kCharTableAt + kCharTableSize;  // holds kNewLine
inline constexpr size_t kHeaderSize = 28;
static_assert(kLineEndAt + 1 == kHeaderSize);

inline constexpr size_t kTopicEntrySize = 6;
inline constexpr size_t kIndexEntrySize = 2;
inline constexpr uint32_t kNoText = 0xFFFFFFFFu;

inline constexpr uint8_t kEscapeCode = 15;
static_assert(kEscapeCode == kCharTableSize);

// Control bytes of an unpacked text.
inline constexpr uint8_t kEnd = 0;
inline constexpr uint8_t kRefStart = 4;  // then the target topic, 16 bits
inline constexpr uint8_t kRefText = 5;   // around the reference's shown text
inline constexpr uint8_t kNewPage = 12;
inline constexpr uint8_t kNewLine = 13;
// Bytes 1 to 3 switch the highlights 1 to 3 on and off.

// What the viewer lays out of a topic, and so what the packer lets a topic
// hold: pages of its text and selectable cross-references.
inline constexpr int kMaxPages = 20;
inline constexpr int kMaxRefs = 50;

inline constexpr size_t NameTableAt() { return kHeaderSize; }
inline constexpr size_t TopicTableAt(size_t topic_count, size_t name_size) {
  return kHeaderSize + topic_count * name_size;
}
inline constexpr size_t IndexAt(size_t topic_count, size_t name_size) {
  return TopicTableAt(topic_count, name_size) + topic_count * kTopicEntrySize;
}
inline constexpr size_t TextsAt(size_t topic_count, size_t name_size, size_t index_count) {
  return IndexAt(topic_count, name_size) + index_count * kIndexEntrySize;
}

}  // namespace help_layout
