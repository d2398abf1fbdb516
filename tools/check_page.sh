#!/bin/bash
# check_page.sh PAGE [SCREENSHOT.png]: opens a session page in headless Chromium and passes
# only when the page logged nothing to the console, threw nothing, and every picture and
# sound on it loaded. One line per problem on stderr. With SCREENSHOT, also saves the page
# as a picture. Exit status: 0 passed, 1 the page has problems, 2 it could not be checked.
#
# The page's own load check marks <html> with what it watched (data-media-count) and what
# failed or never finished (data-media-failed, data-media-waiting: URI-encoded file names);
# this reads those marks from the DOM Chromium dumps once the page settled, and the console
# from Chromium's log. The log does not tell a message's level, so any message counts.
set -u

say() { echo "check_page: $*" >&2; }

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    say "usage: check_page.sh PAGE [SCREENSHOT.png]"
    exit 2
fi
page=$1
screenshot=${2:-}
browser=${CHROMIUM:-chromium}
if ! command -v "$browser" >/dev/null 2>&1; then
    say "no Chromium to open the page with: '$browser' is not a program (install chromium or set CHROMIUM)"
    exit 2
fi
if [ ! -f "$page" ]; then
    say "no page at $page"
    exit 2
fi

# file:// URL of the page's absolute path, every byte outside the safe set percent-encoded.
file_url() {
    local path byte url="file://" i
    path=$(realpath -- "$1")
    local LC_ALL=C
    for ((i = 0; i < ${#path}; i++)); do
        byte=${path:i:1}
        case $byte in
            [A-Za-z0-9/._~-]) url+=$byte ;;
            *) url+=$(printf '%%%02X' "'$byte") ;;
        esac
    done
    printf '%s' "$url"
}

# The value of attribute $1 in the <html> start tag $2.
html_attribute() {
    sed -n "s/.* $1=\"\([^\"]*\)\".*/\1/p" <<<"$2"
}

uri_decoded() {
    printf '%b' "${1//%/\\x}"
}

work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT
mkdir "$work/profile"

flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
       --disable-component-update --disable-sync --user-data-dir="$work/profile"
       --enable-logging=stderr --v=0 --virtual-time-budget=15000 --dump-dom)
# Chromium's sandbox refuses to run as root; the project's users are not root and keep it.
if [ "$(id -u)" = 0 ]; then
    flags+=(--no-sandbox)
fi
if [ -n "$screenshot" ]; then
    rm -f -- "$screenshot"
    flags+=(--screenshot="$(realpath -m -- "$screenshot")" "--window-size=1280,2400")
fi

# Virtual time ends a settled page at once; a script waiting on a dialog such as alert() never ends.
timeout 60 "$browser" "${flags[@]}" "$(file_url "$page")" >"$work/dom" 2>"$work/log"
status=$?
if [ $status -eq 124 ]; then
    say "$page: Chromium did not finish with the page in 60 s (a script waiting on a dialog, such as alert()?)"
    exit 1
elif [ $status -ne 0 ]; then
    say "Chromium failed on $page (exit status $status): $(grep -v '^\s*$' "$work/log" | tail -n 1)"
    exit 2
fi

problems=0
problem() {
    say "$page: $*"
    problems=$((problems + 1))
}

while IFS= read -r line; do
    problem "console: ${line#*] }"
done < <(grep ':CONSOLE' "$work/log")

root=$(grep -o -m 1 '<html[^>]*>' "$work/dom")
count=$(html_attribute data-media-count "$root")
if [ -z "$count" ]; then
    problem "the page ran no load check of its pictures and sounds"
else
    present=$(grep -o -E '<(img|audio)[[:space:]>/]' "$work/dom" | wc -l)
    if [ "$count" != "$present" ]; then
        problem "the load check watched $count pictures and sounds, the page has $present"
    fi
    read -r -a failed <<<"$(html_attribute data-media-failed "$root")"
    for name in "${failed[@]}"; do
        problem "$(uri_decoded "$name") did not load"
    done
    read -r -a waiting <<<"$(html_attribute data-media-waiting "$root")"
    for name in "${waiting[@]}"; do
        problem "$(uri_decoded "$name") was still loading after 15 s"
    done
fi

if [ -n "$screenshot" ] && [ ! -s "$screenshot" ]; then
    problem "Chromium saved no screenshot at $screenshot"
fi

[ $problems -eq 0 ]
