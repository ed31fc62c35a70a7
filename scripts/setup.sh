#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12; quick when all is there.
exec "$(dirname "$0")/install-packages.sh" wine wine32:i386 g++-mingw-w64-i686-posix g++ cmake ninja-build \
  googletest libgtest-dev xvfb xauth imagemagick nsis zip fonts-wine fonts-dejavu-core
