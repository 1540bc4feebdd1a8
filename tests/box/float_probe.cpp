// Computes with doubles and formats one as the C library does, the way a box program
// might; built by the receiver build like the box programs. Exit status 0 when every
// result is right.
#include <stdio.h>
#include <string.h>

volatile double half = 0.5;
volatile int three = 3;
volatile float quarter = 0.25f;

int main()
{
    double x = half * three + quarter;  // 1.75
    if (x != 1.75 || static_cast<int>(x * 4.0) != 7 || x / 0.5 <= 3.4 || static_cast<float>(x) - quarter != 1.5f)
        return 1;
    char text[32];
    snprintf(text, sizeof text, "%.3f %g", x, x * 1e10);
    return strcmp(text, "1.750 1.75e+10") == 0 ? 0 : 2;
}
