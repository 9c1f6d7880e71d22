// Text: splitting and trimming, shared by the pack reader, the level tool and every screen.
#pragma once

#include <string>
#include <vector>

namespace text {

// Every piece between separators, empty ones included; an empty separator gives the whole text.
void split(const std::string& text, const std::string& separator, std::vector<std::string>& pieces);
std::vector<std::string> split(const std::string& text, const std::string& separator);

// White space off the start, the end or both, in place.
std::string& ltrim(std::string& text);
std::string& rtrim(std::string& text);
std::string& trim(std::string& text);

}  // namespace text
