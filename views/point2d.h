/*
 * Holds a pair of doubles with component-wise arithmetic. Qt's integer QPoint and QSize can be
 * assigned to it, added to it, or used to multiply or divide it, and are converted to doubles
 * first.
 */
#pragma once

#include <QPoint>
#include <QSize>

// A pair of doubles: the site map's scale factors and other plane values. Int pairs
// are points and sizes of the device.
struct point2D {
    double x = 0.0;
    double y = 0.0;

    point2D() = default;
    point2D(double x_, double y_) : x(x_), y(y_) {}
    // Int arguments are widened to double, so point2D(3, 4) holds exactly 3.0 and 4.0.
    point2D(int x_, int y_) : x(x_), y(y_) {}

    point2D& operator=(const QPoint& p) { return *this = point2D(p.x(), p.y()); }
    point2D& operator=(const QSize& s) { return *this = point2D(s.width(), s.height()); }

    point2D operator*(double f) const { return {x * f, y * f}; }
    // Multiplies component by component rather than taking a dot product: {2, 3} * {4, 5} gives
    // {8, 15}.
    point2D operator*(const point2D& p) const { return {x * p.x, y * p.y}; }
    point2D operator+(const point2D& p) const { return {x + p.x, y + p.y}; }
    point2D operator+(const QPoint& p) const { return {x + p.x(), y + p.y()}; }
    point2D operator+(const QSize& s) const { return {x + s.width(), y + s.height()}; }
    point2D operator-(const point2D& p) const { return {x - p.x, y - p.y}; }
    point2D operator/(double f) const { return {x / f, y / f}; }
    // Divides per component; a zero component in p gives an infinity or NaN in that component, as
    // IEEE doubles do.
    point2D operator/(const point2D& p) const { return {x / p.x, y / p.y}; }

    point2D& operator*=(double f) { return *this = *this * f; }
    // The compound forms convert the Qt value to a point2D and reuse the binary operator, so *=
    // QSize scales x by the width and y by the height.
    point2D& operator*=(const QPoint& p) { return *this = *this * point2D(p.x(), p.y()); }
    point2D& operator*=(const QSize& s) { return *this = *this * point2D(s.width(), s.height()); }
    point2D& operator+=(const point2D& p) { return *this = *this + p; }
    point2D& operator+=(const QPoint& p) { return *this = *this + p; }
    point2D& operator+=(const QSize& s) { return *this = *this + s; }
    point2D& operator/=(double f) { return *this = *this / f; }
    point2D& operator/=(const point2D& p) { return *this = *this / p; }
    point2D& operator/=(const QPoint& p) { return *this = *this / point2D(p.x(), p.y()); }
    point2D& operator/=(const QSize& s) { return *this = *this / point2D(s.width(), s.height()); }
};
