#!/usr/bin/env bash
# Installs what is needed, builds the standalone application and starts it.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)

bash "$root/scripts/install-deps.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target Tamro_Standalone

exec "$build/Tamro_artefacts/Release/Standalone/Tamro" "$@"
