#!/bin/bash
# qx_swap_names ends with an error naming a name that is gone, instead of trying it again until
# the check that runs it times out: a name missing from the start, and one removed while it
# swaps (both at once, each waited for as long as a name may be missing).
# Usage: SwapNames_check.sh SWAPPER
swapper=$1
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

mkdir "$work/start" "$work/later"
touch "$work/start/first" "$work/later/first"
ln -s first "$work/later/link"
"$swapper" "$work/start/first" "$work/start/gone" "$work/stop" </dev/null >"$work/start.out" 2>"$work/start.err" &
from_start=$!
"$swapper" "$work/later/first" "$work/later/link" "$work/stop" </dev/null >"$work/later.out" 2>"$work/later.err" &
later=$!
for ((i = 0; i < 300; ++i)); do
  grep -q '^swapping' "$work/later.out" && break
  sleep 0.1
done
grep -q '^swapping' "$work/later.out" || fail "it did not swap two names that are there: $(cat "$work/later.err")"
rm -f "$work/later/first" "$work/later/link"

wait "$from_start" && fail "it ended well with a name missing from the start"
grep -qF "$work/start/gone: gone" "$work/start.err" || fail "it did not name the name missing: $(cat "$work/start.err")"
grep -q swapping "$work/start.out" && fail "it said it swapped with a name missing"
wait "$later"
[[ $(grep -c ': gone' "$work/later.err") == 2 ]] || fail "it did not name the names removed: $(cat "$work/later.err")"
echo "qx_swap_names ends when a name is gone"
