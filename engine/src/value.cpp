/*
 * Reads a stored value as whichever type the caller wants. The number getters share one visitor,
 * while asBool and asString treat text and fractions specially. Null and text without a leading
 * number read as zero rather than failing.
 */
#include "engine/value.h"

#include <cstdlib>
#include <sstream>

namespace engine {

namespace {

template <class Result>
struct NumberOf {
    Result operator()(std::monostate) const { return 0; }
    Result operator()(int v) const { return static_cast<Result>(v); }
    Result operator()(float v) const { return static_cast<Result>(v); }
    Result operator()(double v) const { return static_cast<Result>(v); }
    Result operator()(bool v) const { return v ? 1 : 0; }
    Result operator()(const std::string& v) const {
        // Whole-number results stop at the first character that is not a digit: "3.7" gives 3, and
        // "1e3" gives 1 as an int but 1000 as a float.
        if constexpr (std::is_integral_v<Result>) {
            return static_cast<Result>(std::atoi(v.c_str()));
        } else {
            return static_cast<Result>(std::atof(v.c_str()));
        }
    }
};

// Shortest text that reads back as the same number.
template <class Float>
std::string floatText(Float v) {
    std::ostringstream out;
    // Nine significant digits always identify a float and 17 a double, so this text is the
    // fallback when no shorter one matches, as for 0.1 + 0.2. NaN ends here too, since it never
    // equals itself.
    out.precision(std::is_same_v<Float, float> ? 9 : 17);
    out << v;
    std::string shortest = out.str();
    for (int precision = 1; precision < 17; ++precision) {
        std::ostringstream attempt;
        attempt.precision(precision);
        attempt << v;
        std::istringstream back(attempt.str());
        Float read = 0;
        back >> read;
        if (read == v) {
            return attempt.str();
        }
    }
    return shortest;
}

}  // namespace

int Value::asInt() const {
    return std::visit(NumberOf<int>{}, data_);
}

float Value::asFloat() const {
    return std::visit(NumberOf<float>{}, data_);
}

double Value::asDouble() const {
    return std::visit(NumberOf<double>{}, data_);
}

bool Value::asBool() const {
    if (const auto* text = std::get_if<std::string>(&data_)) {
        // Only the exact word "true" or a nonzero number counts: "0.5" is true, "yes" is false.
        return *text == "true" || std::atof(text->c_str()) != 0;
    }
    // Goes through double so that 0.5 is not cut to 0.
    return std::visit(NumberOf<double>{}, data_) != 0;
}

std::string Value::asString() const {
    switch (getType()) {
        case Type::Null:
            return "";
        case Type::Int:
            return std::to_string(std::get<int>(data_));
        case Type::Float:
            return floatText(std::get<float>(data_));
        case Type::Double:
            return floatText(std::get<double>(data_));
        case Type::Bool:
            return std::get<bool>(data_) ? "true" : "false";
        case Type::String:
            return std::get<std::string>(data_);
    }
    return "";
}

}  // namespace engine
