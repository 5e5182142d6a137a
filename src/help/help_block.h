// The built-in help block in the viewer's "TPH2" layout. The build packs it
// from data/help/topics.txt, so the program never reads a help file.
#pragma once
#include <cstdint>
#include <span>

std::span<const uint8_t> BuiltInHelpBlock();
