/* Writes the game's clipboard line for the Valdra radio plugin. Plain C, no dependencies:
 * copy this header and valdra_record_format.c into the game's side as they are. */
#ifndef VALDRA_RECORD_FORMAT_H
#define VALDRA_RECORD_FORMAT_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Longest line valdra_format_record writes, its terminating zero included. */
#define VALDRA_RECORD_MAX 256

/* Formats one record into out (size bytes):
 *   [brix_ts3](x;y;z;heading){shortFreq;longFreq;voice;key}[/brix_ts3]
 * x, y, z: world position (z is height), finite and within the single-precision range;
 *          written with at most three decimals, whatever the process's locale.
 * heading: whole degrees, 0 or more (0 faces +y, 90 faces +x).
 * shortFreq, longFreq: 0 or more.  voice: 0 to 9.  key: 0 none, 1 short range, 2 long range.
 * Returns the length written (without the terminating zero), or -1 when a value is outside
 * these ranges or out is too small; out then holds an empty string (when size > 0). */
int valdra_format_record(char* out, size_t size, double x, double y, double z, int heading, int shortFreq, int longFreq,
                         int voice, int key);

#ifdef __cplusplus
}
#endif

#endif
