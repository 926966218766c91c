#!/usr/bin/env bash
# Installs every build and test dependency of Ostrel on Debian 12 (run as root).
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends \
  build-essential cmake ninja-build pkg-config ccache \
  googletest libgtest-dev libgmock-dev libbenchmark-dev \
  libcli11-dev nlohmann-json3-dev libpng-dev \
  libopenmpi-dev openmpi-bin \
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev \
  libglx-dev libegl-dev fonts-dejavu-core \
  xvfb xauth \
  libgdal-dev libnetcdf-dev gdal-bin libudunits2-dev nco \
  clang-14 libclang-rt-14-dev >/dev/null
