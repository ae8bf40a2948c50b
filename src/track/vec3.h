#pragma once

// Three-component vectors and 3x3 matrices for the orbit and station geometry.
struct Vec3 {
    double x = 0;
    double y = 0;
    double z = 0;
};

// Sums in x, y, z order so that results match term by term.
inline double Dot(const Vec3 &a, const Vec3 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Rows are the target frame's x, y, z axes; columns the source frame's.
struct Matrix3 {
    Vec3 row[3];
};

inline Vec3 Apply(const Matrix3 &m, const Vec3 &v)
{
    return {Dot(m.row[0], v), Dot(m.row[1], v), Dot(m.row[2], v)};
}
