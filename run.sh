#!/usr/bin/env bash
# Installs what is missing, builds the application and starts it.
set -euo pipefail
source "$(dirname "$0")/scripts/env.sh"
"$root/scripts/install_deps.sh"

build="$root/build/release"
configure "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEL_BUILD_TESTS=OFF
cmake --build "$build" -j "$jobs"
app="$build/software/applications/ferrix/ferrix"
if [ -x "$app" ]; then
  exec 9>&-  # release the build lock while the application runs
  exec "$app" "$@"
fi
echo "The build did not make the program ($app)." >&2
exit 1
