#pragma once

// A position: trace positions of profiles, drawing and export coordinates, UTM points.
// Baseline profiles use x and y in local metres (or feet) and z = 0; GPS positions are
// longitude and latitude (possibly scaled) and altitude.
class point3D {
public:
    point3D() = default;
    point3D(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    point3D(const point3D&) = default;
    point3D& operator=(const point3D&) = default;
    virtual ~point3D() = default;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

inline point3D operator+(const point3D& a, const point3D& b)
{
    return point3D(a.x + b.x, a.y + b.y, a.z + b.z);
}

inline point3D operator-(const point3D& a, const point3D& b)
{
    return point3D(a.x - b.x, a.y - b.y, a.z - b.z);
}

inline point3D operator*(const point3D& a, double factor)
{
    return point3D(a.x * factor, a.y * factor, a.z * factor);
}
