#!/usr/bin/env bash
# The test command's own checks, with the set-up, the build, the tests and
# the fuzz run stood in for: it runs from a tree at any path in the home, takes
# a temporary folder named relative to where it was started, and fails, naming
# it, when a test leaves anything in its temporary folder.
#   test_command_test.sh tools
set -uo pipefail
tools=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# expect | the tree, in the home | TMPDIR as given, from the home | what the tests do
cases=(
  "pass|Documents/src [alt] *?/narvo||true"
  "pass|src dir/narvo|tmp here|case \$TMPDIR in /*) ;; *) exit 1 ;; esac"
  "fail|src/narvo||echo a >\"\$TMPDIR/left over\""
)

failed=0
for row in "${cases[@]}"; do
  IFS='|' read -r expect where tmp action <<<"$row"
  one=$(mktemp -d "$scratch/case-XXXXXX")
  H=$one/home tree=$one/home/$where stub=$one/bin
  mkdir -p "$tree/tools" "$H/Documents" "$stub"
  [ -z "$tmp" ] || mkdir -p "$H/$tmp"
  cp "$tools/test.sh" "$tools/home_check.sh" "$tree/tools/"
  printf '#!/bin/sh\n' | tee "$tree/tools/setup.sh" >"$tree/tools/fuzz.sh"
  # The build writes into its folder in the tree; the tests do as the row says.
  printf '#!/bin/sh\nmkdir -p build-test/tests && echo o >build-test/a.o\n' >"$stub/cmake"
  printf '#!/bin/sh\necho l >build-test/LastTest.log\n%s\n' "$action" >"$stub/ctest"
  chmod +x "$tree"/tools/*.sh "$stub"/*
  (cd "$tree" && printf 'build-test/\n' >.gitignore && git init -q && git add -A &&
    git -c user.name=t -c user.email=t@t commit -qm t) || { echo "setup failed: $row" >&2; failed=1; continue; }
  mkdir "$one/tmp"
  env=(env HOME="$H" PATH="$stub:$PATH" TMPDIR="${tmp:-$one/tmp}")
  out=$(cd "$H" && "${env[@]}" bash "$tree/tools/test.sh" 2>&1)
  rc=$?
  case $expect in
    pass) [ $rc -eq 0 ] ;;
    fail) [ $rc -ne 0 ] && [[ $out == *"temporary folder:"*"left over"* ]] ;;
  esac || { printf 'expected %s, got exit %s for: %s\n%s\n' "$expect" "$rc" "$row" "$out" >&2; failed=1; }
done
exit $failed
