#!/bin/sh
# Runs a command and checks how it ends: expect-run.sh ok|fail TEXT... -- COMMAND [ARG...]
# "ok" wants status 0, "fail" any other; every TEXT must appear in what the command printed.
want=$1
shift
texts=""
while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do
  texts="$texts
$1"
  shift
done
[ "$1" = "--" ] || { echo "expect-run.sh: no -- before the command" >&2; exit 2; }
shift
out=$("$@" 2>&1)
status=$?
printf '%s\n' "$out"
if [ "$want" = ok ] && [ "$status" -ne 0 ]; then echo "expect-run.sh: exit status $status, wanted 0" >&2; exit 1; fi
if [ "$want" = fail ] && [ "$status" -eq 0 ]; then echo "expect-run.sh: exit status 0, wanted a failure" >&2; exit 1; fi
missing=0
printf '%s\n' "$texts" | while IFS= read -r text; do
  [ -z "$text" ] && continue
  printf '%s\n' "$out" | grep -qF -- "$text" || { echo "expect-run.sh: missing \"$text\"" >&2; exit 1; }
done || missing=1
exit $missing
