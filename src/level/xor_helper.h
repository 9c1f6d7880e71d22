// XORHelper: the byte-wise scrambling of level packs.
#pragma once

#include <string>

class XORHelper {
public:
    static char XOR(char a, char b);
    // Every byte of `text` XOR `key`.
    static std::string XOR(const std::string& text, char key);
    // Byte i of `text` XOR byte (i mod key length) of `key`; an empty key leaves the text as is.
    static std::string XOR(const std::string& text, const std::string& key);
};
