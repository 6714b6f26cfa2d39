#pragma once

#include <string>

// Degrees, minutes and seconds with tenths ("13°24'00.0''") of a GPS position value in
// degrees x 100000, as the site map's position pane and the marker dialog show it. The
// value in degrees goes to `degrees` when given. Values below 0 degrees keep their
// sign on the degrees text, also between -1 and 0; a value that is no number, or
// absurdly large, gives "?".
std::string FormatDMS(double value, double* degrees = nullptr);
