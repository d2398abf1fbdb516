#!/usr/bin/env bash
# Checks the three committed beep sounds with sox, a tool we did not write: the file format,
# then the levels, tones and quiet spans of each. Prints every mismatch and exits 1 if any.
#
#     tools/check_sounds.sh [FOLDER]     (default: src/audio/sounds)
set -uo pipefail

if ! command -v sox >/dev/null 2>&1; then
    echo "FAIL sox is not installed (Debian package: sox)"
    exit 1
fi

folder=${1:-$(cd "$(dirname "$0")/.." && pwd)/src/audio/sounds}
failures=0

fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

# within WHAT VALUE LOW HIGH: passes when LOW <= VALUE <= HIGH.
within() {
    if awk -v v="$2" -v lo="$3" -v hi="$4" 'BEGIN { exit !(v != "" && v + 0 >= lo + 0 && v + 0 <= hi + 0) }'; then
        echo "ok   $1 = $2"
    else
        fail "$1 = ${2:-nothing}, expected $3 to $4"
    fi
}

same() {
    if [ "$2" = "$3" ]; then
        echo "ok   $1 = $2"
    else
        fail "$1 = ${2:-nothing}, expected $3"
    fi
}

seconds() { awk -v ms="$1" 'BEGIN { printf "%.6f", ms / 1000 }'; }

# field FILE FROM_MS TO_MS NAME [FILTER...]: a value of `sox stats` over the span, after the
# optional filter effects.
stats_field() {
    local file=$1 from=$2 to=$3 name=$4
    shift 4
    sox "$folder/$file" -n "$@" trim "$(seconds "$from")" ="$(seconds "$to")" stats 2>&1 |
        awk -v name="$name" 'index($0, name) == 1 { print $NF; exit }'
}

# Header fields as sox reads them, and the size of a file with the 44-byte header.
check_format() {
    local file=$1 rate=$2 samples=$3 bytes=$4 duration_ms=$5
    local path="$folder/$file"
    if [ ! -f "$path" ]; then
        fail "$file is missing"
        return
    fi
    same "$file type" "$(sox --i -t "$path")" wav
    same "$file channels" "$(sox --i -c "$path")" 1
    same "$file sample rate" "$(sox --i -r "$path")" "$rate"
    same "$file precision" "$(sox --i -b "$path")" 16
    same "$file encoding" "$(sox --i -e "$path")" "Signed Integer PCM"
    same "$file samples" "$(sox --i -s "$path")" "$samples"
    same "$file file size" "$(wc -c <"$path" | tr -d ' ')" "$bytes"
    within "$file duration ms" "$(awk -v s="$(sox --i -D "$path")" 'BEGIN { printf "%.2f", s * 1000 }')" \
        "$(awk -v d="$duration_ms" 'BEGIN { print d - 0.06 }')" "$(awk -v d="$duration_ms" 'BEGIN { print d + 0.06 }')"
}

# peak FILE FROM TO LOW HIGH: the largest magnitude over the span.
check_peak() {
    local low high
    low=$(stats_field "$1" "$2" "$3" "Min level")
    high=$(stats_field "$1" "$2" "$3" "Max level")
    within "$1 peak $2-$3 ms" "$(awk -v a="$low" -v b="$high" 'BEGIN { a = a < 0 ? -a : a; b = b < 0 ? -b : b; print (a > b ? a : b) }')" "$4" "$5"
}

check_min() { within "$1 lowest $2-$3 ms" "$(stats_field "$1" "$2" "$3" "Min level")" "$4" "$5"; }
check_max() { within "$1 highest $2-$3 ms" "$(stats_field "$1" "$2" "$3" "Max level")" "$4" "$5"; }
check_rms() { within "$1 RMS dBFS $2-$3 ms" "$(stats_field "$1" "$2" "$3" "RMS lev dB")" "$4" "$5"; }

# The tone's frequency by zero crossings (sox's rough frequency) of its fundamental alone.
check_frequency() {
    local file=$1 from=$2 to=$3 band=$4 low=$5 high=$6
    local frequency
    frequency=$(sox "$folder/$file" -n sinc -t 50 "$band" trim "$(seconds "$from")" ="$(seconds "$to")" stat 2>&1 |
        awk '/^Rough/ { print $NF; exit }')
    within "$file frequency Hz $from-$to ms" "$frequency" "$low" "$high"
}

# How far the harmonic in HARMONIC_BAND lies below the fundamental in BAND, in dB.
check_harmonic() {
    local file=$1 from=$2 to=$3 band=$4 harmonic_band=$5 low=$6 high=$7
    local fundamental harmonic
    fundamental=$(stats_field "$file" "$from" "$to" "RMS lev dB" sinc -t 50 "$band")
    harmonic=$(stats_field "$file" "$from" "$to" "RMS lev dB" sinc -t 50 "$harmonic_band")
    within "$file harmonic $harmonic_band Hz dB below $from-$to ms" \
        "$(awk -v f="$fundamental" -v h="$harmonic" 'BEGIN { print f - h }')" "$low" "$high"
}

# The start beep: one hard triangle blip of 579 Hz over the whole file.
f=beep_in_long.wav
check_format $f 44100 1801 3646 40.84
check_max $f 0 0.02 0.09 0.13          # the first sample, at about +11 %
check_peak $f 0 40.8 0.37 0.44
check_rms $f 0 40.8 -14 -12
check_peak $f 0 1 0.3 0.44             # no fade-in
check_peak $f 39.5 40.5 0.03 0.44      # no fade-out
check_peak $f 40.57 40.84 0 0.01       # the dozen samples close to zero
check_frequency $f 0 40.5 400-800 571 587
check_harmonic $f 0 40.5 400-800 1500-2000 17 23
check_harmonic $f 0 40.5 400-800 2600-3200 26 32

# The short-range end beep: click, 977 Hz square beep from 9 to 83.6 ms, click.
f=rbt_short.wav
check_format $f 44100 4526 9096 102.63
check_peak $f 0 3 0 0.001
check_min $f 3 6.5 -0.045 -0.02
check_max $f 3 6.5 0.06 0.12
check_peak $f 6.6 8.9 0 0.005
check_peak $f 9 10 0.02 0.1            # the tone builds up
check_peak $f 9 83.6 0.17 0.23
check_peak $f 16 83.6 0.17 0.23
check_rms $f 9 83.6 -18.5 -15.5
check_frequency $f 9 83.6 700-1300 969 985
check_harmonic $f 9 83.6 700-1300 2500-3400 7 13
check_peak $f 82.6 83.6 0.17 0.23      # full level up to the stop
check_peak $f 84.6 93.8 0 0.005        # the ring is over within a millisecond
check_min $f 94 96 -0.09 -0.05
check_max $f 94 96 0.04 0.08
check_peak $f 97.5 102.63 0 0.001

# The long-range end beep: swell, 579 Hz blip, quiet gap, 625 Hz blip cut off by the end.
f=rbt_long.wav
check_format $f 32000 5376 10796 168.0
check_peak $f 0 34 0 0.015
check_max $f 34.9 35.3 0.05 0.13       # the swell rising into the blip
check_peak $f 35.3 36.3 0.3 0.44
check_peak $f 35.3 75.2 0.37 0.44
check_peak $f 74.2 75.2 0.03 0.44
check_frequency $f 35.3 75.2 400-800 571 587
check_harmonic $f 35.3 75.2 400-800 1500-2000 17 23
check_peak $f 76.2 127.8 0 0.015
check_peak $f 127.8 128.8 0.3 0.4
check_peak $f 127.8 163 0.35 0.4
check_peak $f 163 168 0.5 0.58        # growing until the end cuts it off
check_frequency $f 127.8 168 450-800 617 633
check_harmonic $f 127.8 168 450-800 1700-2100 17 23

if [ "$failures" -gt 0 ]; then
    echo "$failures mismatches in the beep sounds"
    exit 1
fi
echo "the beep sounds match"
