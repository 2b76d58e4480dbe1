# Shared build settings for run.sh and test.sh (sourced, not executed).
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs=$(nproc 2>/dev/null || echo 2)
# A unity batch takes up to about 2.3 GB at its peak: no more compile jobs than the memory
# holds, whatever the cores.
mem_kb=$(awk '/^MemTotal:/ {print $2}' /proc/meminfo 2>/dev/null || echo 0)
mem_jobs=$((mem_kb / (2500 * 1024)))
if [ "$mem_jobs" -ge 1 ] && [ "$mem_jobs" -lt "$jobs" ]; then
  jobs=$mem_jobs
fi

# Each clone builds its own sources into its own build/ folder; ccache, set up by the build
# itself (cmake/KorvelCompilerCache.cmake), still serves one clone from another's build.
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}

# One build of this clone at a time.
mkdir -p "$root/build"
exec 9>"$root/build/.lock"
flock 9

# configure <build folder> <cmake options...>: configures the folder from this clone. A
# folder configured from another source path (a copy of another clone's build folder, or
# one configured through a former shared link) forgets that configuration first, so that
# it never compiles another clone's sources; its objects stay, and ccache serves the
# rebuild.
configure() {
  local build="$1"
  shift
  local cache="$build/CMakeCache.txt"
  if [ -f "$cache" ]; then
    local configured
    configured=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache")
    if [ "$configured" != "$root" ]; then
      echo "$build was configured from $configured; configuring it from $root."
      rm -rf "$cache" "$build/CMakeFiles"
    fi
  fi
  cmake -S "$root" -B "$build" -G Ninja "$@" >/dev/null
}
