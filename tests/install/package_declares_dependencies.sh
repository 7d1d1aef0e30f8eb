#!/bin/sh
# Builds the Debian package of the installed program from the CPack configuration $1 into the
# folder $2 and checks that it declares pci.ids, which the GPU list reads, as a run-time
# dependency. The libraries' dependencies (dpkg-shlibdeps, a quarter of a minute on a sanitizer
# build) and the compression are left out here. $3 is the build's KELU_AUTOMATION: a build with
# automation must refuse to make the package; its declarations are then checked from a package
# made regardless, which is removed at once.
set -eu
make_package() {
  config="$1" folder="$2"
  shift 2
  cpack --config "$config" -B "$folder" -D CPACK_DEBIAN_COMPRESSION_TYPE=none \
    -D CPACK_DEBIAN_PACKAGE_SHLIBDEPS=OFF "$@"
}
rm -rf "$2"
case "$3" in
  ON | on | TRUE | true | 1)
    if refusal="$(make_package "$1" "$2" 2>&1)"; then
      echo "a build with automation made the package" >&2
      exit 1
    fi
    echo "$refusal" | grep -q "KELU_AUTOMATION=ON (its program could be driven)"
    rm -rf "$2"
    make_package "$1" "$2" -D CPACK_KELU_AUTOMATION=OFF >/dev/null
    ;;
  *) make_package "$1" "$2" >/dev/null ;;
esac
depends="$(dpkg-deb -f "$2"/*.deb Depends)"
contents="$(dpkg-deb -c "$2"/*.deb)"
rm -rf "$2"
echo "Depends: $depends"
echo "$depends" | grep -Eq '(^|, )pci\.ids(,|$)'
echo "$contents" | grep -q '/bin/KELU_AI$'
