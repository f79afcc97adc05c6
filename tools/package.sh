#!/usr/bin/env bash
# Builds the Debian package vellumine_VERSION_ARCH.deb and checks it: the package holds the three
# programs, the data, the desktop entry, the icons, the metainfo, the manual pages and the
# copyright file, the manual pages render without a warning, and lintian finds no error. Prints
# the package's path last.
# usage: tools/package.sh [BUILD_DIR]
#   Without BUILD_DIR, build-package/ is configured for /usr (programs only) and built. A given
#   BUILD_DIR is packaged as it was built; it must have been configured with
#   -DCMAKE_INSTALL_PREFIX=/usr (as CI's plain build is).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/install-deps.sh" run package
if [ $# -eq 0 ]; then
  build=$top/build-package
  "$top/tools/build.sh" "$build" -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF \
    -DVELLUMINE_BENCHMARKS=OFF -DVELLUMINE_TOOLS=OFF
else
  build=$(cd "$1" && pwd)
fi
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
if [ "$prefix" != /usr ]; then
  echo "package.sh: $build installs under \"$prefix\"; a package installs under /usr" >&2
  exit 1
fi

rm -f "$build"/vellumine_*.deb
(cd "$build" && cpack -G DEB > cpack.log) || { cat "$build/cpack.log"; exit 1; }
debs=("$build"/vellumine_*.deb)
deb=${debs[0]}
if [ ${#debs[@]} -ne 1 ] || [ ! -f "$deb" ]; then
  echo "package.sh: cpack made no single vellumine_*.deb" >&2
  exit 1
fi

# The package's version is the changelog's newest entry.
version=$(dpkg-deb -f "$deb" Version)
logged=$(dpkg-parsechangelog -l "$top/packaging/changelog" -S Version)
if [ "$version" != "$logged" ]; then
  echo "package.sh: the package is $version but packaging/changelog's newest entry is $logged" >&2
  exit 1
fi

# One path a line, as it will be installed.
dpkg-deb --contents "$deb" | sed -E 's|^.* \./|/|' > "$build/package-contents.txt"
missing=0
for file in bin/vellumine bin/vellumine-convert bin/vellumine-batch \
  share/vellumine/4.jpg "share/vellumine/texture/laid paper.bmp" \
  share/applications/org.vellumine.Vellumine.desktop \
  share/metainfo/org.vellumine.Vellumine.metainfo.xml \
  share/icons/hicolor/scalable/apps/org.vellumine.Vellumine.svg \
  share/icons/hicolor/48x48/apps/org.vellumine.Vellumine.png \
  share/man/man1/vellumine.1.gz share/man/man1/vellumine-convert.1.gz \
  share/man/man1/vellumine-batch.1.gz share/doc/vellumine/copyright \
  share/doc/vellumine/changelog.gz; do
  if ! grep -qxF -- "/usr/$file" "$build/package-contents.txt"; then
    echo "package.sh: the package lacks /usr/$file" >&2
    missing=1
  fi
done
[ $missing -eq 0 ] || exit 1

# Each manual page renders without a warning from groff (lintian only warns).
for page in "$build"/docs/man/*.1.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "package.sh: $page: $warnings" >&2
    exit 1
  fi
done

lintian --fail-on error "$deb"
echo "$deb"
