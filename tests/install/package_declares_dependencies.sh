#!/bin/sh
# Builds the Debian package of the installed program from the CPack configuration $1 into the
# folder $2 and checks that it declares pci.ids, which the GPU list reads, as a run-time
# dependency. The libraries' dependencies (dpkg-shlibdeps, a quarter of a minute on a sanitizer
# build) and the compression are left out here.
set -eu
rm -rf "$2"
cpack --config "$1" -B "$2" -D CPACK_DEBIAN_COMPRESSION_TYPE=none \
  -D CPACK_DEBIAN_PACKAGE_SHLIBDEPS=OFF >/dev/null
depends="$(dpkg-deb -f "$2"/*.deb Depends)"
contents="$(dpkg-deb -c "$2"/*.deb)"
rm -rf "$2"
echo "Depends: $depends"
echo "$depends" | grep -Eq '(^|, )pci\.ids(,|$)'
echo "$contents" | grep -q '/bin/KELU_AI$'
