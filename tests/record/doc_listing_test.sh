#!/usr/bin/env bash
# The record formatter that docs/game-record.md shows is the one the suite tests.
#   doc_listing_test.sh SOURCE_DIR
set -euo pipefail
root=$1
doc=$root/docs/game-record.md
status=0
for file in valdra_record_format.h valdra_record_format.c; do
  # The fenced block after the line naming the file.
  shown=$(awk -v name="\`$file\`:" '$0 == name { found = 1; next } found && /^```c$/ { inside = 1; next }
                                   inside && /^```$/ { exit } inside { print }' "$doc")
  if ! diff -u "$root/tools/record/$file" <(printf '%s\n' "$shown"); then
    echo "FAIL: docs/game-record.md shows another $file" >&2
    status=1
  fi
done
exit $status
