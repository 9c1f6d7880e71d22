#include "level/xor_helper.h"

char XORHelper::XOR(char a, char b) {
    return static_cast<char>(static_cast<unsigned char>(a) ^ static_cast<unsigned char>(b));
}

std::string XORHelper::XOR(const std::string& text, char key) {
    return XOR(text, std::string(1, key));
}

std::string XORHelper::XOR(const std::string& text, const std::string& key) {
    if (key.empty()) {
        return text;
    }
    std::string result(text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        result[i] = XOR(text[i], key[i % key.size()]);
    }
    return result;
}
