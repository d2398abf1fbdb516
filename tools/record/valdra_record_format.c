/* The plugin reads coordinates as an optional "-", digits, and optionally "." and digits:
 * no exponent, no "+", no "," and no spaces. printf's "%f" would write the locale's decimal
 * comma in many games' processes, so the fraction is written from integers here. */
#include "valdra_record_format.h"

#include <float.h>
#include <math.h>
#include <stdio.h>

/* Below this the value in thousandths fits a long long; above it a float has no fraction. */
#define WHOLE_ONLY_FROM 1e15

static int format_coordinate(char* out, size_t size, double value) {
    if (!isfinite(value) || fabs(value) > FLT_MAX) {
        return -1;
    }
    if (fabs(value) >= WHOLE_ONLY_FROM) {
        /* "%.0f" writes neither a decimal point nor a grouping in any locale. */
        return snprintf(out, size, "%.0f", value);
    }
    long long thousandths = llround(value * 1000.0);
    const char* sign = thousandths < 0 ? "-" : "";
    if (thousandths < 0) {
        thousandths = -thousandths;
    }
    long long whole = thousandths / 1000;
    int fraction = (int)(thousandths % 1000);
    if (fraction == 0) {
        return snprintf(out, size, "%s%lld", sign, whole);
    }
    int digits = 3;
    while (fraction % 10 == 0) {
        fraction /= 10;
        --digits;
    }
    return snprintf(out, size, "%s%lld.%0*d", sign, whole, digits, fraction);
}

int valdra_format_record(char* out, size_t size, double x, double y, double z, int heading, int shortFreq,
                         int longFreq, int voice, int key) {
    char cx[64];
    char cy[64];
    char cz[64];
    if (out == NULL || size == 0) {
        return -1;
    }
    out[0] = '\0';
    if (heading < 0 || shortFreq < 0 || longFreq < 0 || voice < 0 || voice > 9 || key < 0 || key > 2) {
        return -1;
    }
    if (format_coordinate(cx, sizeof cx, x) < 0 || format_coordinate(cy, sizeof cy, y) < 0 ||
        format_coordinate(cz, sizeof cz, z) < 0) {
        return -1;
    }
    int length = snprintf(out, size, "[brix_ts3](%s;%s;%s;%d){%d;%d;%d;%d}[/brix_ts3]", cx, cy, cz, heading,
                          shortFreq, longFreq, voice, key);
    if (length < 0 || (size_t)length >= size) {
        out[0] = '\0';
        return -1;
    }
    return length;
}
