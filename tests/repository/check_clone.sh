#!/usr/bin/env bash
# A clone of the repository, alone in an empty folder, configures and builds its tests and finds
# every file they read inside itself: the configured tree refers to no path outside the clone
# but the system's, and a test that reads the real files of tests/data passes there.
#
# It tests what is committed (a clone has nothing else). Kept cheap: one test program, no
# sanitizers, no optimisation; with ccache the next run reuses this run's objects.
set -uo pipefail
source=${1:?source folder}
source=$(cd "$source" && pwd -P)
skip=77

if ! git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "SKIP: $source is not a git work tree"
  exit $skip
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clone=$work/zentaro
fail() { echo "FAIL: $*" >&2; exit 1; }

git clone --quiet "$source" "$clone" || fail "git clone failed"
[ "$(ls -A "$work")" = zentaro ] || fail "the clone does not stand alone in $work"

build=$clone/build
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  # Paths relative to the clone, so that each run's fresh temporary folder hits the cache.
  export CCACHE_BASEDIR=$clone CCACHE_NOHASHDIR=1
else
  launcher=()
fi
cmake -S "$clone" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE= -DZT_BENCH=OFF "${launcher[@]}" \
  >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; fail "configuring the clone failed"; }

# --- the configured tree refers to nothing outside the clone -------------------------------
# Checked on the files that carry paths into the build: the cache, the compile commands (the
# include folders, ZT_SOURCE_DIR, ZT_CORPUS_DIR), the build rules and the test lists.
files=("$build/CMakeCache.txt" "$build/compile_commands.json" "$build/build.ninja")
while read -r f; do files+=("$f"); done < <(find "$build" -name CTestTestfile.cmake)
outside=("$source")
parent=$(dirname "$source")
case "$clone/" in "$parent"/*) ;; *) [ "$parent" != / ] && outside+=("$parent/") ;; esac
for path in "${outside[@]}"; do
  hits=$(grep -lF -- "$path" "${files[@]}")
  [ -z "$hits" ] || fail "the clone's configured tree refers to $path, outside the clone: $hits"
done
# Every absolute path handed to the compiler (-I, -isystem, -D...="/...") lies in the clone or
# in the system.
grep -oE '(-I|-isystem |=[\\"]*)/[^ "\\]*' "$build/compile_commands.json" | sed -E 's#^(-I|-isystem |=[\\"]*)##' \
  | sort -u >"$work/paths"
while read -r path; do
  case "$path" in "$clone" | "$clone"/* | /usr/*) ;; *) fail "the compiler is given $path, outside the clone" ;; esac
done <"$work/paths"
corpus=$(grep -oE 'ZT_CORPUS_DIR=[^ ]*' "$build/compile_commands.json" | tr -d '\\"' | sort -u)
[ "$corpus" = "ZT_CORPUS_DIR=$clone/tests/data" ] || fail "the tests do not read their files from the clone's tests/data"

# The fuzzers' seed folders as well, where clang can configure them.
if command -v clang++ >/dev/null; then
  CC=clang CXX=clang++ cmake -S "$clone" -B "$clone/build-fuzz" -G Ninja -DZT_FUZZ=ON -DZT_BENCH=OFF \
    >"$work/configure-fuzz.log" 2>&1 || { cat "$work/configure-fuzz.log"; fail "configuring the fuzzers failed"; }
  for seeds in $(cut -f3 "$clone/build-fuzz/fuzzers.tsv"); do
    case "$seeds" in "$clone"/*) ;; *) fail "a fuzzer is seeded from $seeds, outside the clone" ;; esac
    # The crafted inputs are written into the build folder when the fuzzers are built.
    case "$seeds" in "$clone/build-fuzz"/*) continue ;; esac
    [ -n "$(ls -A "$seeds" 2>/dev/null)" ] || fail "the fuzzer seed folder $seeds is empty or missing"
  done
fi

# --- a test that reads the real files builds and passes in the clone ------------------------
cmake --build "$build" --target unit_PictureTest >"$work/build.log" 2>&1 \
  || { tail -n 40 "$work/build.log"; fail "building unit_PictureTest in the clone failed"; }
QT_QPA_PLATFORM=offscreen "$build/tests/unit_PictureTest" --gtest_filter='PictureCorpus.*' \
  >"$work/test.log" 2>&1 || { cat "$work/test.log"; fail "the corpus tests fail in the clone"; }
grep -q '\[  PASSED  \] [1-9]' "$work/test.log" || { cat "$work/test.log"; fail "no corpus test ran"; }
bash "$clone/tests/repository/check_fixtures.sh" "$clone/tests/data" >"$work/fixtures.log" \
  || { cat "$work/fixtures.log"; fail "the clone's fixtures are not all there"; }

echo "clone: configures, refers to nothing outside itself, and passes its corpus tests"
