# Sourced by the fuzz scripts: installs what is missing and builds every
# libFuzzer target with clang into build-fuzz/.
bash scripts/setup-deps
# Paths relative to the checkout, so that every clone shares one compiler cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DZV_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "$(nproc)"
