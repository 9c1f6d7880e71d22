// JsonWriter: compact JSON text built in order (engine-private; state dumps).
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/value.h"

namespace engine {

// Commas are placed by separate(), which runs before each key, value and opening bracket and looks
// at the innermost open container. Nesting is the caller's duty: each begin needs its end, and
// inside an object each value needs a key first. Key "a", value 1, key "b", value 2 inside an
// object gives {"a": 1, "b": 2}.
class JsonWriter {
public:
    JsonWriter& beginObject() { return open('{'); }
    JsonWriter& endObject() { return close('}'); }
    JsonWriter& beginArray() { return open('['); }
    JsonWriter& endArray() { return close(']'); }

    JsonWriter& key(const std::string& name) {
        separate();
        quote(name);
        text_ += ": ";
        afterKey_ = true;
        return *this;
    }
    JsonWriter& value(const std::string& s) {
        separate();
        quote(s);
        return *this;
    }
    // Without this overload a string literal would pick value(bool), since pointer to bool is a
    // built-in conversion and std::string is not.
    JsonWriter& value(const char* s) { return value(std::string(s)); }
    JsonWriter& value(bool b) { return raw(b ? "true" : "false"); }
    JsonWriter& value(int n) { return raw(std::to_string(n)); }
    JsonWriter& value(long long n) { return raw(std::to_string(n)); }
    // Rounded to 1/1000 so float noise (7.69999981) reads as 7.7.
    JsonWriter& value(double d) {
        // JSON has no spelling for NaN or infinity.
        if (!std::isfinite(d)) {
            return null();
        }
        char buffer[64];
        double rounded = std::round(d * 1000) / 1000;
        // The zero test drops the sign of negative zero: -0.0001 would otherwise print as -0.000.
        std::snprintf(buffer, sizeof buffer, "%.3f", rounded == 0 ? 0.0 : rounded);
        std::string number = buffer;
        // Trailing zeros go, but one digit stays after the point: 7.700 becomes 7.7, and 3.000
        // becomes "3." and then 3.0.
        number.erase(number.find_last_not_of('0') + 1);
        if (number.back() == '.') {
            number += '0';
        }
        return raw(number);
    }
    JsonWriter& value(float f) { return value(static_cast<double>(f)); }
    JsonWriter& value(const Value& v) {
        switch (v.getType()) {
            case Value::Type::Null:
                return null();
            case Value::Type::Int:
                return value(v.asInt());
            case Value::Type::Float:
            case Value::Type::Double:
                return value(v.asDouble());
            case Value::Type::Bool:
                return value(v.asBool());
            case Value::Type::String:
                return value(v.asString());
        }
        return null();
    }
    JsonWriter& null() { return raw("null"); }
    // Text that is already JSON.
    JsonWriter& raw(const std::string& json) {
        separate();
        text_ += json;
        return *this;
    }

    const std::string& text() const { return text_; }

private:
    JsonWriter& open(char bracket) {
        // The comma belongs to the enclosing container, so it is settled before the new level is
        // pushed.
        separate();
        text_ += bracket;
        first_.push_back(true);
        return *this;
    }
    JsonWriter& close(char bracket) {
        text_ += bracket;
        // The enclosing level was already marked as non-empty when this bracket opened, so the
        // next item there gets its comma.
        first_.pop_back();
        return *this;
    }
    void separate() {
        // A value following its key takes no comma; the flag is used up here so that the next key
        // gets one.
        if (afterKey_) {
            afterKey_ = false;
            return;
        }
        // At the top level there is no container, and nothing is inserted.
        if (!first_.empty()) {
            if (!first_.back()) {
                text_ += ", ";
            }
            first_.back() = false;
        }
    }
    void quote(const std::string& s) {
        text_ += '"';
        // Unsigned, so UTF-8 bytes above 0x7F are not negative, miss the control-character test
        // and pass through unchanged.
        for (unsigned char c : s) {
            switch (c) {
                case '"':
                    text_ += "\\\"";
                    break;
                case '\\':
                    text_ += "\\\\";
                    break;
                case '\n':
                    text_ += "\\n";
                    break;
                case '\r':
                    text_ += "\\r";
                    break;
                case '\t':
                    text_ += "\\t";
                    break;
                default:
                    if (c < 0x20) {
                        char escaped[8];
                        std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                        text_ += escaped;
                    } else {
                        text_ += static_cast<char>(c);
                    }
            }
        }
        text_ += '"';
    }

    std::string text_;
    // One entry per open container, innermost last; true until something is written in it.
    std::vector<bool> first_;
    bool afterKey_ = false;
};

}  // namespace engine
