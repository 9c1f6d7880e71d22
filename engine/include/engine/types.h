// Geometry and colour values shared by every engine class.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace engine {

// Small value types for points, boxes, sizes, colours and 2D transforms; they own no memory, and
// nearly all their operations can be used in constant expressions. A default-constructed value is
// neutral: zeros for geometry, opaque white for colours, the identity for Affine. Equality
// compares members exactly, floats included, so results computed by different routes may differ by
// rounding.
struct Vec2 {
    float x = 0;
    float y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(Vec2 o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(Vec2 o) const { return !(*this == o); }
    float length() const { return std::sqrt(x * x + y * y); }
    static constexpr Vec2 zero() { return {0, 0}; }
};

// The least box round some points (anything with x and y), edge by edge.
struct Bounds {
    float minX = 0;
    float minY = 0;
    float maxX = 0;
    float maxY = 0;
};
// N is deduced from the array, so a pointer or a vector does not fit here. At least one point is
// needed, because the box is seeded from points[0].
template <typename Point, size_t N>
constexpr Bounds boundsOf(const Point (&points)[N]) {
    // Seeded from the first point and not from zeros, which would stretch the box to the origin:
    // (5, 5) and (7, 9) give 5..7 by 5..9.
    Bounds b{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const Point& p : points) {
        b.minX = std::min(b.minX, p.x);
        b.maxX = std::max(b.maxX, p.x);
        b.minY = std::min(b.minY, p.y);
        b.maxY = std::max(b.maxY, p.y);
    }
    return b;
}

struct Size {
    float width = 0;
    float height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(Size o) const { return width == o.width && height == o.height; }
    constexpr bool operator!=(Size o) const { return !(*this == o); }
};

struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    // All four edges count as inside, so a point on the border shared by two touching rects is in
    // both, and a rect of zero size still contains its origin.
    constexpr bool containsPoint(Vec2 p) const {
        return p.x >= origin.x && p.x <= origin.x + size.width && p.y >= origin.y &&
               p.y <= origin.y + size.height;
    }
    constexpr float minX() const { return origin.x; }
    constexpr float maxX() const { return origin.x + size.width; }
    constexpr float minY() const { return origin.y; }
    constexpr float maxY() const { return origin.y + size.height; }
};

// 8-bit colour without alpha.
struct Rgb {
    uint8_t r = 255, g = 255, b = 255;
    constexpr Rgb() = default;
    constexpr Rgb(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    constexpr bool operator==(Rgb o) const { return r == o.r && g == o.g && b == o.b; }
    constexpr bool operator!=(Rgb o) const { return !(*this == o); }
};

// 8-bit colour with alpha.
struct Rgba {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Rgba() = default;
    constexpr Rgba(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Rgba(Rgb c, uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
    constexpr Rgb rgb() const { return {r, g, b}; }
    constexpr bool operator==(Rgba o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(Rgba o) const { return !(*this == o); }
};

// Float colour, components 0..1.
struct RgbaF {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr RgbaF() = default;
    constexpr RgbaF(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Explicit, so an 8-bit colour does not turn into floats unnoticed. 255 becomes 1 and 128
    // about 0.502.
    constexpr explicit RgbaF(Rgba c)
        : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}
};

// 2D affine transform: x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this ∘ other: apply other first, then this.
    constexpr Affine operator*(const Affine& o) const {
        // Order matters: a scale by 2 times a shift by 3 gives tx = 2 * 3 = 6, while the shift
        // times the scale keeps tx = 3.
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    // A transform with a zero determinant flattens the plane and cannot be undone. The identity
    // comes back then, so a caller who must tell the cases apart has to test the determinant
    // itself.
    Affine inverse() const {
        float det = a * d - b * c;
        if (det == 0) {
            return {};
        }
        float inv = 1.0f / det;
        // The shift is undone in the already inverted axes: a = 2, d = 1, tx = 6 gives a = 0.5 and
        // tx = -3, so 1, which maps to 8, comes back as 4 - 3 = 1.
        return {
            d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
    }
    static constexpr Affine identity() { return {}; }
};

}  // namespace engine
