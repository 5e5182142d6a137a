// Packs data/help/topics.txt into the help block and writes it as a C++
// source for the build: inkpost_helppack TOPICS.TXT OUTPUT.CPP
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "help/help_topics.h"
#include "help_pack.h"

// Exits with 2 for a wrong argument count and 1 when reading, parsing or writing fails. The output
// is opened only after parsing succeeds, so a rejected source leaves an earlier output untouched.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: inkpost_helppack TOPICS.TXT OUTPUT.CPP\n";
    return 2;
  }
  const std::string input = argv[1];
  const std::string output = argv[2];
  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::cerr << input << ": cannot be read\n";
    return 1;
  }
  std::stringstream source;
  source << in.rdbuf();

  std::vector<HelpSourceTopic> topics;
  std::vector<HelpPackError> errors;
  if (!ParseHelpSource(source.str(), kHelpTopicCount, HelpTopicName, topics, errors)) {
    for (const HelpPackError& e : errors) {
      std::cerr << input;
      if (e.Line > 0) std::cerr << ":" << e.Line;
      std::cerr << ": " << e.Message << "\n";
    }
    return 1;
  }
  const std::vector<uint8_t> block = BuildHelpBlock(topics);
  // The origin is a fixed string, so the generated text doesn't vary with the input path.
  const std::string text = HelpBlockSource(block, "data/help/topics.txt");

  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out << text;
  // A failed open also leaves the stream in a failed state, so this test covers it too.
  if (!out) {
    std::cerr << output << ": cannot be written\n";
    return 1;
  }
  return 0;
}
