# Shared build settings for run.sh and test.sh (sourced, not executed).
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs=$(nproc 2>/dev/null || echo 2)

# Every clone builds through one stable path (a per-user link to the clone being
# built), so compiler command lines, unity sources and precompiled headers name the
# same files in every clone and ccache can reuse another clone's build. The lock
# keeps two builds from re-pointing the link under each other.
stable_parent="${XDG_CACHE_HOME:-${HOME:-/root}/.cache}/ferrix"
mkdir -p "$stable_parent"
exec 9>"$stable_parent/build.lock"
flock 9
if [ -e "$stable_parent/src" ] && [ ! -L "$stable_parent/src" ]; then
  echo "$stable_parent/src is not a link; remove it to build." >&2
  exit 1
fi
ln -sfn "$root" "$stable_parent/src"
src="$stable_parent/src"

export CCACHE_BASEDIR="$src"
export CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
