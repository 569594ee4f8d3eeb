#!/usr/bin/env bash
# Installs what is missing, builds the server and starts it in the current directory, where it
# writes its log and data files. It listens for scenes on TCP port 1230.
set -euo pipefail
here="$(pwd)"
project="$(cd "$(dirname "$0")/.." && pwd)"

bash "$project/scripts/install-deps.sh"
cmake -S "$project" -B "$project/build" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$project/build" -j "$(nproc)" --target quindel_server

cd "$here"
exec "$project/build/app/quindel_server"
