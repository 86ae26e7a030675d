# The Debian packages that Sonvik needs, by purpose, and the one function that installs them.
# Sourced by the other scripts; never run on its own.

# Building the module, the host program, the tool kit, the tests and the benchmark.
SONVIK_BUILD_PACKAGES="cmake ninja-build g++ pkg-config libace-dev libnewmat10-dev libsndfile1-dev
  libmariadb-dev libgtest-dev libgmock-dev libbenchmark-dev"
# What an installation needs at run time: ACE and newmat for the module, libsndfile for sonvik-host.
SONVIK_RUNTIME_PACKAGES="libace-7.0.8 libnewmat10ldbl libsndfile1"
# What a program built against the installed CMake package needs: CMake with Ninja, which the
# pages' commands configure with, a C++20 compiler, pkg-config and the headers of ACE and newmat;
# the component database also the MySQL client's.
SONVIK_TOOLKIT_PACKAGES="cmake ninja-build g++ pkg-config libace-dev libnewmat10-dev"
SONVIK_DATABASE_PACKAGES="libmariadb-dev"
# Running the tests: a throw-away database server, a SOCKS 5 proxy, an XML checker, 32-bit
# compilers for the check of the host header's layout, and built locales (one with a decimal comma).
SONVIK_TEST_PACKAGES="mariadb-server-core microsocks libxml2-utils g++-multilib locales-all"
# What continuous integration adds: formatting, lint, fuzzing, the 32-bit x86 build under emulation.
SONVIK_CI_PACKAGES="clang clang-format clang-tidy libclang-rt-14-dev qemu-user valgrind"

# sonvik_require PACKAGE...: installs the packages that are missing, saying so first.
sonvik_require() {
  local missing=() package
  if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
    for package in "$@"; do missing+=("$package"); done
    echo "sonvik: this is not a Debian system; install the equivalents of: ${missing[*]}" >&2
    return 1
  fi
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
      || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "sonvik: installing missing packages: ${missing[*]}" >&2
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq >&2 || return 1
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >&2
}

# sonvik_build PRESET [TARGET...]: configures once and builds the given targets (all by default).
sonvik_build() {
  local preset=$1
  shift
  local werror=OFF
  [ -n "${CI:-}" ] && werror=ON
  if [ ! -f "$SONVIK_ROOT/build/$preset/CMakeCache.txt" ]; then
    cmake --preset "$preset" -S "$SONVIK_ROOT" -DSONVIK_WERROR=$werror >&2 || return 1
  else
    cmake -S "$SONVIK_ROOT" -B "$SONVIK_ROOT/build/$preset" -DSONVIK_WERROR=$werror >&2 || return 1
  fi
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  cmake --build "$SONVIK_ROOT/build/$preset" "${targets[@]}" >&2
}
