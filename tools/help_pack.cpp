/*
 * Turns help text written in UTF-8 with @topic, @page and inline markup into a packed binary
 * block, and that block into C++ source. ParseHelpSource reads the lines twice: the first pass
 * registers topic numbers and names, the second converts each text line to CP437, expands its
 * markup into control codes and joins the lines into the topic's text. Errors are collected with
 * their line numbers and parsing goes on, so one run can report several. BuildHelpBlock then
 * encodes the texts in half-byte codes chosen by frequency and lays out header, names, offsets,
 * index and texts. HelpBlockSource prints the bytes as an array.
 */
#include "help_pack.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

#include "ui/cp437.h"
#include "ui/help_block_layout.h"

namespace {

using help_layout::kEnd;
using help_layout::kNewLine;
using help_layout::kNewPage;
using help_layout::kRefStart;
using help_layout::kRefText;

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Splits into lines, dropping a CR before each LF.
std::vector<std::string_view> SplitLines(std::string_view source) {
  // The views point into the source, which must outlive them. Empty lines are kept so that index +
  // 1 stays the line number, but a final LF adds no line: "a\n" gives one.
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < source.size()) {
    size_t end = source.find('\n', start);
    if (end == std::string_view::npos) end = source.size();
    std::string_view line = source.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// UTF-8 to CP437; nothing with a message when a character cannot be had.
std::optional<std::string> ToCp437(std::string_view utf8, std::string& problem) {
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    const auto b0 = static_cast<uint8_t>(utf8[i]);
    char32_t cp = 0;
    int extra = 0;
    if (b0 < 0x80) {
      cp = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
      cp = b0 & 0x1F;
      extra = 1;
    } else if ((b0 & 0xF0) == 0xE0) {
      cp = b0 & 0x0F;
      extra = 2;
    } else if ((b0 & 0xF8) == 0xF0) {
      cp = b0 & 0x07;
      extra = 3;
    } else {
      problem = "invalid UTF-8";
      return std::nullopt;
    }
    // The last continuation byte must lie inside the text. A lone 0xC3 at the end wants one more
    // byte, and 0 + 1 >= 1 rejects it before the loop reads past the end.
    if (i + static_cast<size_t>(extra) >= utf8.size() && extra > 0) {
      problem = "invalid UTF-8";
      return std::nullopt;
    }
    for (int k = 1; k <= extra; ++k) {
      const auto b = static_cast<uint8_t>(utf8[i + static_cast<size_t>(k)]);
      if ((b & 0xC0) != 0x80) {
        problem = "invalid UTF-8";
        return std::nullopt;
      }
      // Each continuation byte adds six bits: E2 86 92 starts as 0x02, becomes 0x86 and then
      // 0x2192.
      cp = (cp << 6) | (b & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    // The topic text uses low bytes as codes, 1 to 3 for highlights for instance, so a control
    // character from the source must not get in.
    if (cp < 0x20 || cp == 0x7F) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "control character 0x%02X (tabs are not allowed)", static_cast<unsigned>(cp));
      problem = buf;
      return std::nullopt;
    }
    std::optional<uint8_t> byte = ui::UnicodeToCp437(cp);
    if (!byte) {
      char buf[80];
      std::snprintf(buf, sizeof buf, "character U+%04X is not in the PC character set", static_cast<unsigned>(cp));
      problem = buf;
      return std::nullopt;
    }
    out += static_cast<char>(*byte);
  }
  return out;
}

struct TopicHead {
  uint16_t Number = 0;
  std::string Name;
};

// One source line after its markup is expanded. Lines are held back until the topic ends, because
// trailing empty ones are dropped only then.
struct TextLine {
  int Line = 0;
  std::string Bytes;
  bool PageBefore = false;
  int PageLine = 0;  // the @page line that put the break before it
};

// The state shared by both passes. The pointers refer to the caller's vectors and must be set
// before any method runs; Topics must hold TopicCount entries, with topic n at index n - 1.
struct Parser {
  uint16_t TopicCount = 0;
  std::vector<HelpSourceTopic>* Topics = nullptr;
  std::vector<HelpPackError>* Errors = nullptr;

  void Error(int line, std::string message) { Errors->push_back(HelpPackError{line, std::move(message)}); }

  // The topic a reference names: 0 when there is none (the error is noted).
  uint16_t ResolveTarget(int line, const std::string& target) {
    if (!target.empty() && target[0] == '#') {
      int n = 0;
      // Five digits at most after the '#', so n stays at or below 99999 and cannot overflow.
      bool digits = target.size() > 1 && target.size() <= 6;
      for (size_t i = 1; i < target.size() && digits; ++i) {
        if (target[i] < '0' || target[i] > '9') digits = false;
        else n = n * 10 + (target[i] - '0');
      }
      if (!digits) {
        Error(line, "bad topic number in cross-reference " + Quoted(target));
        return 0;
      }
      // The range is tested first, as n - 1 is then used as an index. Present is already final
      // here because the heads were read in the first pass.
      if (n < 1 || n > TopicCount || !(*Topics)[static_cast<size_t>(n - 1)].Present) {
        Error(line, "cross-reference to topic " + std::to_string(n) + ", which does not exist");
        return 0;
      }
      return static_cast<uint16_t>(n);
    }
    // Names are compared exactly, case included, and both sides are CP437 by now. The first match
    // is kept even when more follow, to suggest a number in the message.
    uint16_t found = 0;
    int matches = 0;
    for (uint16_t k = 1; k <= TopicCount; ++k) {
      const HelpSourceTopic& t = (*Topics)[k - 1];
      if (t.Present && t.Name == target) {
        if (matches++ == 0) found = k;
      }
    }
    if (matches == 0) {
      Error(line, "cross-reference to " + Quoted(target) + ": no topic has that name");
      return 0;
    }
    if (matches > 1) {
      Error(line, "cross-reference to " + Quoted(target) + ": several topics have that name; give the number, {text|#" +
                      std::to_string(found) + "}");
      return 0;
    }
    return found;
  }

  // One text line into its unpacked bytes; false after an error.
  bool ParseTextLine(int line, const std::string& text, std::string& bytes, int& refs) {
    // Works on CP437 bytes in a single scan. Errors that make the rest of the line ambiguous
    // return at once; a bad reference only clears ok, so later mistakes on the line are still
    // reported.
    bytes.clear();
    std::vector<char> open;  // highlight characters, innermost last
    bool in_ref = false, in_target = false;
    std::string shown, target;
    size_t keep = 0;  // bytes up to the last one that is not an unescaped trailing blank
    int visible = 0, visible_kept = 0;
    bool ok = true;
    // Only an unescaped blank leaves keep where it was. "ab" with two blanks after it keeps 2
    // bytes, while "ab" followed by an escaped blank keeps 3.
    auto emit_visible = [&](char c, bool escaped) {
      bytes += c;
      ++visible;
      if (c != ' ' || escaped) {
        keep = bytes.size();
        visible_kept = visible;
      }
    };
    // A code protects the blanks before it, so the blank in "*a *" stays. Codes take no column and
    // leave visible alone.
    auto emit_code = [&](uint8_t c) {
      bytes += static_cast<char>(c);
      keep = bytes.size();
      visible_kept = visible;
    };
    for (size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      bool escaped = false;
      // The escaped byte is taken literally below, since each markup test asks for !escaped.
      if (c == '\\') {
        if (i + 1 >= text.size()) {
          Error(line, "a backslash at the end of the line (write \\\\ for a backslash)");
          return false;
        }
        c = text[++i];
        escaped = true;
      }
      if (in_ref) {
        if (!escaped && c == '}') {
          in_ref = false;
          // Without a '|' the collected text was the target itself, so it moves over and shown is
          // filled in once the topic is known.
          if (!in_target) {
            target = shown;
            shown.clear();
          }
          if (target.empty()) {
            Error(line, "cross-reference without a topic");
            ok = false;
            continue;
          }
          const uint16_t to = ResolveTarget(line, target);
          if (to == 0) {
            ok = false;
            continue;
          }
          // {#3} shows the name of topic 3 and {Name} shows the name as written. With a '|' the
          // given text stands, and an empty one is an error.
          if (!in_target) shown = target[0] == '#' ? (*Topics)[to - 1].Name : target;
          if (shown.empty()) {
            Error(line, "cross-reference with no shown text");
            ok = false;
            continue;
          }
          // The count runs over the whole topic, as the caller passes the same refs for each line.
          // Testing for exactly one past the limit reports it once.
          if (++refs == kHelpPackMaxRefs + 1)
            Error(line, "more than " + std::to_string(kHelpPackMaxRefs) + " cross-references in one topic");
          emit_code(kRefStart);
          // The topic number goes low byte first: topic 300 becomes 0x2C, 0x01.
          emit_code(static_cast<uint8_t>(to & 0xFF));
          emit_code(static_cast<uint8_t>(to >> 8));
          emit_code(kRefText);
          // Passed as escaped, so blanks in the shown text are never taken for trailing ones.
          for (char s : shown) emit_visible(s, true);
          emit_code(kRefText);
        } else if (!escaped && c == '|' && !in_target) {
          in_target = true;
        } else if (!escaped && (c == '{' || c == '*' || c == '^' || c == '~')) {
          Error(line, std::string("'") + c + "' inside a cross-reference (escape it with a backslash)");
          return false;
        } else {
          (in_target ? target : shown) += c;
        }
        continue;
      }
      if (!escaped && (c == '*' || c == '^' || c == '~')) {
        // The same code opens and closes a highlight, so the bytes alone do not tell which it is;
        // the open stack enforces the pairing.
        const uint8_t code = c == '*' ? 1 : c == '^' ? 2 : 3;
        if (!open.empty() && open.back() == c) {
          // Highlights must close innermost first: in "*a^b*" the second '*' meets '^' on top of
          // the stack and is an error.
          open.pop_back();
        } else if (std::find(open.begin(), open.end(), c) != open.end()) {
          Error(line, std::string("highlight '") + c + "' closes while '" + open.back() + "' inside it is still open");
          return false;
        } else {
          open.push_back(c);
        }
        emit_code(code);
      } else if (!escaped && c == '{') {
        in_ref = true;
        in_target = false;
        shown.clear();
        target.clear();
      } else if (!escaped && c == '}') {
        Error(line, "'}' without '{' (escape it with a backslash)");
        return false;
      } else {
        emit_visible(c, escaped);
      }
    }
    if (in_ref) {
      Error(line, "cross-reference not closed with '}' on its line");
      return false;
    }
    if (!open.empty()) {
      Error(line, std::string("highlight '") + open.back() + "' not closed on its line");
      return false;
    }
    // Cuts the unescaped trailing blanks and takes the width as it was at that point. "*ab*" with
    // two blanks after it keeps 4 bytes and counts 2 visible characters.
    bytes.resize(keep);
    visible = visible_kept;
    if (visible > kHelpPackLineWidth) {
      Error(line, "line has " + std::to_string(visible) + " visible characters; at most " +
                      std::to_string(kHelpPackLineWidth) + " fit");
      ok = false;
    }
    return ok;
  }

  // Joins a topic's lines and checks its pages.
  void FinishTopic(HelpSourceTopic& topic, std::vector<TextLine>& lines) {
    // Empty lines at the end are dropped so that they add no page. A page break attached to one of
    // them would vanish silently, so it is reported here.
    while (!lines.empty() && lines.back().Bytes.empty()) {
      if (lines.back().PageBefore) Error(lines.back().PageLine, "@page with no text after it in its topic");
      lines.pop_back();
    }
    if (lines.empty()) {
      Error(topic.Line, "topic has no text");
      return;
    }
    int pages = 1, page_lines = 0;
    bool reported = false;
    for (size_t i = 0; i < lines.size(); ++i) {
      const TextLine& l = lines[i];
      if (i > 0) {
        // A full page turns by count alone and still gets kNewLine; kNewPage is written just for
        // an explicit @page. At 9 lines a page, the tenth line starts page 2 either way.
        if (l.PageBefore || page_lines == kHelpPackPageLines) {
          ++pages;
          page_lines = 0;
        }
        topic.Text += static_cast<char>(l.PageBefore ? kNewPage : kNewLine);
      }
      ++page_lines;
      // Reported at the first line past the limit, once a topic.
      if (pages > kHelpPackMaxPages && !reported) {
        Error(l.Line, "topic runs past " + std::to_string(kHelpPackMaxPages) + " pages (9 lines a page)");
        reported = true;
      }
      topic.Text += l.Bytes;
    }
  }
};

// First pass: the @topic lines, so references may point forward.
void ReadTopicHeads(Parser& p, const std::vector<std::string_view>& lines, HelpRequiredName required_name) {
  for (size_t i = 0; i < lines.size(); ++i) {
    const int line = static_cast<int>(i + 1);
    std::string_view l = lines[i];
    // "@topics" is not a head, but a bare "@topic" is, so that it gets an error. The second pass
    // must recognise the same lines, or text would be attached to the wrong topic.
    if (l.substr(0, 6) != "@topic" || (l.size() > 6 && l[6] != ' ')) continue;
    // For a bare "@topic" the offset is held to 6, because substr throws when it starts beyond the
    // end.
    std::string_view rest = l.substr(std::min<size_t>(7, l.size()));
    size_t space = rest.find(' ');
    std::string_view number_text = rest.substr(0, space);
    std::string_view name_text = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
    while (!name_text.empty() && name_text.back() == ' ') name_text.remove_suffix(1);
    int n = 0;
    // The length limit keeps n from overflowing. A second blank after "@topic" leaves number_text
    // empty, which fails here too.
    bool digits = !number_text.empty() && number_text.size() <= 5;
    for (char c : number_text) {
      if (c < '0' || c > '9') digits = false;
      else n = n * 10 + (c - '0');
    }
    if (!digits || name_text.empty()) {
      p.Error(line, "@topic needs a number and a name: @topic N Name");
      continue;
    }
    if (n < 1 || n > p.TopicCount) {
      p.Error(line, "topic number " + std::to_string(n) + " is outside 1 to " + std::to_string(p.TopicCount));
      continue;
    }
    HelpSourceTopic& t = (*p.Topics)[static_cast<size_t>(n - 1)];
    // The first head with a number wins; the text under a repeated one is skipped in the second
    // pass.
    if (t.Present) {
      p.Error(line, "topic " + std::to_string(n) + " already starts at line " + std::to_string(t.Line));
      continue;
    }
    std::string problem;
    std::optional<std::string> name = ToCp437(name_text, problem);
    if (!name) {
      p.Error(line, problem);
      continue;
    }
    // One byte of the fixed-size name entry holds the length, so the name gets one less.
    if (static_cast<int>(name->size()) > kHelpPackNameSize - 1) {
      p.Error(line, "topic name has " + std::to_string(name->size()) + " characters; at most " +
                        std::to_string(kHelpPackNameSize - 1) + " fit");
      continue;
    }
    // The callback may be null, and an empty answer accepts any name. The comparison is with the
    // CP437 form of the name.
    if (required_name) {
      std::string_view want = required_name(static_cast<uint16_t>(n));
      if (!want.empty() && *name != want) {
        p.Error(line, "topic " + std::to_string(n) + " must be named " + Quoted(want));
        continue;
      }
    }
    // Set only after every check has passed. Line is what the second pass uses to match a head
    // with its topic.
    t.Present = true;
    t.Line = line;
    t.Name = *name;
  }
}

}  // namespace

bool ParseHelpSource(std::string_view source, uint16_t topic_count, HelpRequiredName required_name,
                     std::vector<HelpSourceTopic>& topics, std::vector<HelpPackError>& errors) {
  // Earlier contents are dropped. The vector is not resized after this, so the pointers p.Topics
  // and current stay valid.
  topics.assign(topic_count, HelpSourceTopic{});
  // The caller's vector may already hold errors, so only those added here decide the result.
  const size_t errors_before = errors.size();
  Parser p;
  p.TopicCount = topic_count;
  p.Topics = &topics;
  p.Errors = &errors;
  const std::vector<std::string_view> lines = SplitLines(source);
  ReadTopicHeads(p, lines, required_name);

  HelpSourceTopic* current = nullptr;
  bool in_bad_topic = false;  // after a bad @topic line, its text is skipped
  std::vector<TextLine> text_lines;
  bool page_pending = false;
  int page_line = 0;
  int refs = 0;
  // Runs at each @topic line and once after the last line, since nothing else marks the end of a
  // topic. It also resets the page break and the reference count, so neither carries over into the
  // next topic.
  auto finish = [&] {
    if (current) {
      if (page_pending) p.Error(page_line, "@page with no text after it in its topic");
      p.FinishTopic(*current, text_lines);
    }
    current = nullptr;
    text_lines.clear();
    page_pending = false;
    refs = 0;
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    const int line = static_cast<int>(i + 1);
    std::string_view l = lines[i];
    // A '#' in the first column makes the line a comment, which is not even an empty text line.
    // Text that starts with one needs a backslash before it.
    if (!l.empty() && l[0] == '#') continue;
    if (l.substr(0, 6) == "@topic" && (l.size() == 6 || l[6] == ' ')) {
      finish();
      in_bad_topic = true;
      // Finds the topic whose head was accepted on this line. If there is none, the first pass has
      // already reported why, and in_bad_topic stays set.
      for (HelpSourceTopic& t : topics)
        if (t.Present && t.Line == line) {
          current = &t;
          in_bad_topic = false;
        }
      continue;
    }
    if (in_bad_topic) continue;
    std::string_view trimmed = l;
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
    if (!current) {
      if (!trimmed.empty()) p.Error(line, "text before the first @topic");
      continue;
    }
    if (trimmed == "@page") {
      if (text_lines.empty()) p.Error(line, "@page before the first line of its topic");
      else if (page_pending) p.Error(line, "@page twice in a row");
      page_pending = true;
      page_line = line;
      continue;
    }
    if (!l.empty() && l[0] == '@') {
      p.Error(line, "unknown line " + Quoted(l) + " (write \\@ for an @ that starts a text line)");
      continue;
    }
    std::string problem;
    // Converting before the markup is parsed lets ParseTextLine count one byte as one column.
    std::optional<std::string> cp437 = ToCp437(l, problem);
    if (!cp437) {
      p.Error(line, problem);
      continue;
    }
    TextLine tl;
    tl.Line = line;
    tl.PageBefore = page_pending;
    tl.PageLine = page_line;
    page_pending = false;
    // The result can be ignored because a failure has added an error. The line is still appended,
    // so the page count stays right for later messages.
    p.ParseTextLine(line, *cp437, tl.Bytes, refs);
    text_lines.push_back(std::move(tl));
  }
  finish();
  for (uint16_t k = 1; k <= topic_count; ++k)
    if (!topics[k - 1].Present) {
      std::string message = "topic " + std::to_string(k);
      if (required_name && !required_name(k).empty()) message += " " + Quoted(required_name(k));
      p.Error(0, message + " is missing");
    }
  return errors.size() == errors_before;
}

// Topics that are not Present get a name entry and an index entry but no text. The block is
// written front to back, so each part's size must agree with help_layout.
std::vector<uint8_t> BuildHelpBlock(const std::vector<HelpSourceTopic>& topics) {
  const size_t count = topics.size();
  std::vector<std::string> unpacked(count);
  std::array<size_t, 256> frequency{};
  for (size_t k = 0; k < count; ++k) {
    if (!topics[k].Present) continue;
    unpacked[k] = topics[k].Text;
    // The end byte is counted and encoded like the text, so it can earn a short code of its own.
    unpacked[k] += static_cast<char>(kEnd);
    for (char c : unpacked[k]) ++frequency[static_cast<uint8_t>(c)];
  }
  // The most frequent bytes, ties by byte value; unused slots get bytes
  // that never occur.
  std::array<int, 256> order{};
  for (int b = 0; b < 256; ++b) order[static_cast<size_t>(b)] = b;
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return frequency[static_cast<size_t>(a)] > frequency[static_cast<size_t>(b)]; });
  std::array<uint8_t, help_layout::kCharTableSize> table{};
  std::array<int, 256> code_of;
  code_of.fill(-1);
  // A byte in the table costs one half-byte code, its slot number. Bytes that never occur may fill
  // slots but keep -1 in code_of.
  for (int i = 0; i < static_cast<int>(table.size()); ++i) {
    table[static_cast<size_t>(i)] = static_cast<uint8_t>(order[static_cast<size_t>(i)]);
    if (frequency[static_cast<size_t>(order[static_cast<size_t>(i)])] > 0)
      code_of[static_cast<size_t>(order[static_cast<size_t>(i)])] = i;
  }

  std::vector<std::vector<uint8_t>> packed(count);
  size_t unpack_size = 0;
  for (size_t k = 0; k < count; ++k) {
    if (!topics[k].Present) continue;
    std::vector<uint8_t> codes;
    for (char ch : unpacked[k]) {
      const auto b = static_cast<uint8_t>(ch);
      const int code = code_of[b];
      if (code >= 0) {
        codes.push_back(static_cast<uint8_t>(code));
      } else {
        // A byte outside the table takes three half bytes: the escape, then its low half, then its
        // high half. 0xD5 becomes the escape, 5, 13.
        codes.push_back(help_layout::kEscapeCode);
        codes.push_back(b & 0x0F);
        codes.push_back(static_cast<uint8_t>(b >> 4));
      }
    }
    // An odd count leaves a high half over: code 0, one blank after the end byte.
    size_t decoded = unpacked[k].size();
    if (codes.size() % 2 != 0) {
      codes.push_back(0);
      ++decoded;
    }
    // The largest decoded size goes into the header, padding included, so a buffer of that size
    // holds any topic.
    unpack_size = std::max(unpack_size, decoded);
    // The earlier code goes into the low half: codes 3 and 5 make the byte 0x53.
    for (size_t i = 0; i < codes.size(); i += 2)
      packed[k].push_back(static_cast<uint8_t>(codes[i] | (codes[i + 1] << 4)));
  }

  std::vector<uint8_t> block;
  auto put16 = [&](size_t v) {
    block.push_back(static_cast<uint8_t>(v & 0xFF));
    block.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  };
  // Low word first, and put16 writes the low byte first, so 0x00012345 is stored as 45 23 01 00.
  auto put32 = [&](size_t v) {
    put16(v & 0xFFFF);
    put16((v >> 16) & 0xFFFF);
  };
  block.insert(block.end(), help_layout::kMagic, help_layout::kMagic + help_layout::kMagicSize);
  put16(count);
  put16(unpack_size);
  put16(count);  // every topic is in the index
  block.push_back(kHelpPackNameSize);
  block.push_back(kHelpPackWindowWidth);
  block.insert(block.end(), table.begin(), table.end());
  // Last byte of the header. The size is then checked against the layout, and a mismatch yields an
  // empty block.
  block.push_back(kNewLine);
  // The names follow the header.
  if (block.size() != help_layout::NameTableAt()) return {};
  for (size_t k = 0; k < count; ++k) {
    // Each entry has the same size: a length byte, the name, and zeros to the end.
    std::array<uint8_t, kHelpPackNameSize> entry{};
    const std::string& name = topics[k].Name;
    const size_t n = std::min<size_t>(name.size(), kHelpPackNameSize - 1);
    entry[0] = static_cast<uint8_t>(n);
    std::copy_n(name.begin(), n, entry.begin() + 1);
    block.insert(block.end(), entry.begin(), entry.end());
  }
  // The first text starts after the names, the offset table and the index. Offsets then grow by
  // each packed size, so the texts must be appended below in this same topic order.
  size_t offset = help_layout::TextsAt(count, kHelpPackNameSize, count);
  for (size_t k = 0; k < count; ++k) {
    if (!topics[k].Present) {
      put32(help_layout::kNoText);
      put16(0);
      continue;
    }
    put32(offset);
    put16(packed[k].size());
    offset += packed[k].size();
  }
  std::vector<uint16_t> index(count);
  for (size_t k = 0; k < count; ++k) index[k] = static_cast<uint16_t>(k + 1);
  // Sorting ignores case, and the stable sort leaves equal names in topic order. Topics 1 "beta"
  // and 2 "Alpha" give the index 2, 1.
  auto folded = [&](uint16_t topic) {
    std::string s = topics[topic - 1].Name;
    for (char& c : s) c = static_cast<char>(ui::UpperCaseCp437(static_cast<uint8_t>(c)));
    return s;
  };
  std::stable_sort(index.begin(), index.end(), [&](uint16_t a, uint16_t b) { return folded(a) < folded(b); });
  for (uint16_t t : index) put16(t);
  for (size_t k = 0; k < count; ++k) block.insert(block.end(), packed[k].begin(), packed[k].end());
  return block;
}

std::string HelpBlockSource(std::span<const uint8_t> block, std::string_view origin) {
  std::string out;
  out += "// Made by inkpost_helppack from " + std::string(origin) + " at build time; not to be edited.\n";
  out += "#include \"help/help_block.h\"\n\n";
  out += "namespace {\n\n";
  out += "const uint8_t kBlock[" + std::to_string(block.size()) + "] = {\n";
  // Room for the longest piece, " 255," and its terminating zero, which is 6 bytes.
  char buf[8];
  for (size_t i = 0; i < block.size(); ++i) {
    if (i % 16 == 0) out += "   ";
    std::snprintf(buf, sizeof buf, " %u,", static_cast<unsigned>(block[i]));
    out += buf;
    // A row ends after 16 numbers or at the last byte, so a short final row is closed as well.
    if (i % 16 == 15 || i + 1 == block.size()) out += "\n";
  }
  out += "};\n\n}  // namespace\n\n";
  // The generated function returns a view of a static array, so the span stays valid for the whole
  // run.
  out += "std::span<const uint8_t> BuiltInHelpBlock() { return {kBlock, sizeof kBlock}; }\n";
  return out;
}
