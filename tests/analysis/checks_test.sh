#!/usr/bin/env bash
# The source checks of tools/analysis against small trees: each case is one
# file in a tree of its own, and the check must fail on it (naming the file
# and line) or pass.
#
#   checks_test.sh SOURCE_ROOT
set -uo pipefail
root="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# check  file  expected ("fail:LINE" or "pass")  contents
run_case() {
  local check="$1" file="$2" expected="$3" contents="$4"
  local tree="$work/tree"
  rm -rf "$tree"
  mkdir -p "$tree/$(dirname "$file")"
  printf '%s\n' "$contents" >"$tree/$file"
  local out rc
  out="$(bash "$root/tools/analysis/$check" "$tree" 2>&1 >/dev/null)"
  rc=$?
  case "$expected" in
    pass)
      if [ "$rc" -ne 0 ]; then
        echo "FAIL $check $file: refused a sound file: $out"
        failures=$((failures + 1))
      fi ;;
    fail:*)
      if [ "$rc" -eq 0 ] || ! grep -q "^$file:${expected#fail:}:" <<<"$out"; then
        echo "FAIL $check $file: expected a finding at line ${expected#fail:}, got rc $rc: $out"
        failures=$((failures + 1))
      fi ;;
  esac
}

# A system tested in a shared file; the system folders may.
run_case system_ifs.sh sound/sound.cpp fail:2 $'int a;\n#ifdef _WIN32\n#endif'
run_case system_ifs.sh round/a.h fail:1 $'#  if defined(__linux__) && X\n#endif'
run_case system_ifs.sh shell/a.cpp fail:3 $'#if A\n#include <x>\n#elif __EMSCRIPTEN__\n#endif'
run_case system_ifs.sh platform/window/a.cpp fail:1 $'#ifndef __APPLE__\n#endif'
run_case system_ifs.sh platform/win32/a.cpp pass $'#ifdef _WIN32\n#endif'
run_case system_ifs.sh platform/posix/a.cpp pass $'#if defined(__linux__)\n#endif'
run_case system_ifs.sh ezsound/web/a.cpp pass $'#ifdef __EMSCRIPTEN__\n#endif'
run_case system_ifs.sh platform/sdl/a.cpp pass $'// _WIN32 in a comment\n#ifdef SUMIBARA_HAVE_X11\n#endif'

# Writable storage at namespace scope outside the state's file.
run_case globals.sh shell/a.cpp fail:2 $'#include "x.h"\nint Counter = 0;'
run_case globals.sh round/a.cpp fail:3 $'namespace {\nconstexpr int kA = 1;\nstd::string Name;\n}  // namespace'
run_case globals.sh story/a.cpp fail:1 'static char Buffer[8];'
run_case globals.sh menus/a.cpp fail:1 'const char* Label = "a";'
run_case globals.sh platform/a.cpp fail:2 $'namespace plat {\nvoid (*Hook)() = nullptr;\n}'
run_case globals.sh content/a.cpp fail:4 $'struct Row {\n  int a;\n};\nRow Rows[3] = {{1}, {2}, {3}};'
run_case globals.sh pictures/a.cpp fail:5 \
  $'int F(int a = 0) {\n  static int calls = 0;\n  return a + calls + \'{\';\n}\nint After{3};'
run_case globals.sh game/state.cpp pass 'int Counter = 0;'
run_case globals.sh game/a.h pass $'extern int Counter;\nusing Id = int;\nenum class E : int { kA = 1 };'
run_case globals.sh sound/a.cpp pass \
  $'constexpr int kA = 1;\nconst char* const kB = "{x";\nconst int (&R)[2] = Arr;\nconst Row kRow = Build();'
run_case globals.sh ranking/a.cpp pass \
  $'namespace {\nstruct S {\n  int member = 0;\n};\nint F() {\n  int local = 1;\n  return local;\n}\n}  // namespace'

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "source checks: every case as expected"
