#!/usr/bin/env bash
# Builds the tests with the sanitizers and runs them:
#  1. AddressSanitizer with UndefinedBehaviorSanitizer (clang): every unit and processor test,
#     then a bounded libFuzzer run on the state loader, seeded with real state blocks;
#  2. ThreadSanitizer (clang): the threaded tests.
# Each flavour compiles JUCE again, in a build directory of its own, and builds only what it runs.
# Exits non-zero when anything fails or a sanitizer reports.
#
# Environment: JOBS (parallel jobs), TAMRO_FUZZ_SECONDS (length of the fuzz run, default 60),
# TAMRO_SANITIZER_BUILD_ROOT (where the build directories go, default <root>/build).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-$(nproc)}
fuzz_seconds=${TAMRO_FUZZ_SECONDS:-60}
build_root=${TAMRO_SANITIZER_BUILD_ROOT:-$root/build}
supp="$root/tests/sanitizers"

cc=clang-14
cxx=clang++-14

# Optimised a little (the fuzzer needs the speed) and with line tables for the reports; NDEBUG
# so that JUCE's assertions, which log but do not stop, stay out of the way as in a release.
opt_flags="-O1 -g1 -DNDEBUG -fno-omit-frame-pointer"

step_start=$SECONDS
step() { echo "== sanitizers: $1 ($((SECONDS - step_start)) s so far)"; }

configure() # dir, sanitizer flags, extra cmake arguments...
{
    local dir=$1 flags=$2
    shift 2
    cmake -S "$root" -B "$dir" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=$cc -DCMAKE_CXX_COMPILER=$cxx \
        -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="$opt_flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$opt_flags" \
        -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" \
        -DTAMRO_BUILD_PLUGIN=OFF -DTAMRO_BUILD_BENCH=OFF \
        "$@" >/dev/null
}

# Tests open no real window, but they run on a virtual display like the others.
on_display() { xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; }

# --- 1. AddressSanitizer + UndefinedBehaviorSanitizer, and the fuzz run ---------------------
asan="$build_root/asan"
# UndefinedBehaviorSanitizer stays recoverable so that its suppressions work; halt_on_error
# below makes any other report fatal.
asan_flags="-fsanitize=address,undefined -fsanitize=fuzzer-no-link"

step "configuring and building the AddressSanitizer flavour"
configure "$asan" "$asan_flags" -DTAMRO_BUILD_FUZZER=ON
cmake --build "$asan" -j "$jobs" --target tamro_tests tamro_state_fuzzer

export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp"

step "running the tests under AddressSanitizer"
on_display "$asan/tamro_tests" --gtest_brief=1

step "fuzzing the state loader for $fuzz_seconds s"
seeds="$asan/fuzz/seeds"
corpus="$asan/fuzz/corpus"
artifacts="$asan/fuzz/artifacts"
rm -rf "$seeds"
mkdir -p "$seeds" "$corpus" "$artifacts"
TAMRO_FUZZ_WRITE_SEEDS="$seeds" on_display "$asan/tamro_state_fuzzer"
on_display "$asan/tamro_state_fuzzer" \
    -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
    -dict="$root/tests/fuzz/state.dict" -artifact_prefix="$artifacts/" \
    "$corpus" "$seeds"

# --- 2. ThreadSanitizer: the threaded tests ---------------------------------------------------
tsan="$build_root/tsan"

step "configuring and building the ThreadSanitizer flavour"
configure "$tsan" "-fsanitize=thread"
cmake --build "$tsan" -j "$jobs" --target tamro_tests

step "running the threaded tests under ThreadSanitizer"
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
    on_display "$tsan/tamro_tests" --gtest_filter='Threading.*'

step "done"
