# Sourced by the build scripts: compiles through ccache when it is installed, keyed on paths
# relative to the checkout so that two checkouts of the same sources share the cache.
if command -v ccache >/dev/null 2>&1; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd)}"
fi
