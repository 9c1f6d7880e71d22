/*
 * Cuts strings at a separator and strips white space from their ends. The splitter that returns a
 * vector fills a new one through the other splitter, which appends without clearing. The trims
 * edit the caller's string and return that same string, so they can be chained.
 */
#include "common/text.h"

#include <cctype>

namespace text {

namespace {

bool isSpace(char c) {
    // isspace is undefined for negative values other than EOF, and a plain char may be negative.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

void split(const std::string& text, const std::string& separator,
           std::vector<std::string>& pieces) {
    // find would match an empty separator at the same position forever.
    if (separator.empty()) {
        pieces.push_back(text);
        return;
    }
    size_t position = 0;
    for (;;) {
        size_t found = text.find(separator, position);
        if (found == std::string::npos) {
            // The rest is a piece even when empty: "a,,b," at "," gives "a", "", "b" and "", and
            // an empty text gives one empty piece.
            pieces.push_back(text.substr(position));
            return;
        }
        pieces.push_back(text.substr(position, found - position));
        position = found + separator.size();
    }
}

std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> pieces;
    split(text, separator, pieces);
    return pieces;
}

std::string& ltrim(std::string& text) {
    size_t start = 0;
    while (start < text.size() && isSpace(text[start])) {
        ++start;
    }
    text.erase(0, start);
    return text;
}

std::string& rtrim(std::string& text) {
    size_t end = text.size();
    while (end > 0 && isSpace(text[end - 1])) {
        --end;
    }
    text.erase(end);
    return text;
}

std::string& trim(std::string& text) {
    return ltrim(rtrim(text));
}

}  // namespace text
