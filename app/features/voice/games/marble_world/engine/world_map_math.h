#pragma once

// Power, exponential and logarithm for map generation, written out operation by operation:
// a platform's routines differ in the last bits, and with them the terrain classes.

namespace belmiq::world_map_math {

struct Frexp {
    double mantissa; // in [0.5, 1)
    int exponent;
};

// For a positive normal double.
Frexp frexp(double x);
double ldexp(double x, int n);
double exp(double x);
// For a positive normal double.
double log(double x);
// x to the power 1.6, for 0 <= x <= 1.
double pow16(double x);

} // namespace belmiq::world_map_math
