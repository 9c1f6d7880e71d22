/*
 * XORs text with a repeating key; since XOR is its own inverse, the same call both scrambles and
 * unscrambles. Lengths are kept and zero bytes are treated like others.
 */
#include "level/xor_helper.h"

#include <algorithm>

char XORHelper::XOR(char a, char b) {
    return static_cast<char>(static_cast<unsigned char>(a) ^ static_cast<unsigned char>(b));
}

std::string XORHelper::XOR(const std::string& text, char key) {
    return XOR(text, std::string(1, key));
}

std::string XORHelper::XOR(const std::string& text, const std::string& key) {
    // Needed for more than the result: with a key length of 0 the block loop would never advance.
    if (key.empty()) {
        return text;
    }
    std::string result(text.size(), '\0');
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const auto* pad = reinterpret_cast<const unsigned char*>(key.data());
    auto* out = reinterpret_cast<unsigned char*>(result.data());
    // Key-length blocks instead of i % key.size(): no division per byte, and the inner loop
    // vectorises.
    for (size_t start = 0; start < text.size(); start += key.size()) {
        // The last block may be shorter: 10 bytes with a 4-byte key run as 4, 4 and 2.
        size_t length = std::min(key.size(), text.size() - start);
        for (size_t j = 0; j < length; ++j) {
            out[start + j] = in[start + j] ^ pad[j];
        }
    }
    return result;
}
