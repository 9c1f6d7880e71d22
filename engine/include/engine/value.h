// A variant value: null, int, float, double, bool or string.
#pragma once

#include <string>
#include <variant>

namespace engine {

class Value {
public:
    enum class Type { Null, Int, Float, Double, Bool, String };

    Value() = default;
    Value(int v) : data_(v) {}
    Value(float v) : data_(v) {}
    Value(double v) : data_(v) {}
    Value(bool v) : data_(v) {}
    Value(const char* v) : data_(std::string(v)) {}
    Value(std::string v) : data_(std::move(v)) {}

    Type getType() const { return static_cast<Type>(data_.index()); }
    bool isNull() const { return getType() == Type::Null; }

    // Conversions never fail: text converts as atoi/atof would, null gives 0 / "".
    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    bool asBool() const;
    std::string asString() const;

    bool operator==(const Value& o) const { return data_ == o.data_; }
    bool operator!=(const Value& o) const { return data_ != o.data_; }

private:
    std::variant<std::monostate, int, float, double, bool, std::string> data_;
};

}  // namespace engine
