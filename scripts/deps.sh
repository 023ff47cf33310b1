#!/usr/bin/env bash
# Installs what the build and the tests need from Debian's packages, when something is missing.
# As root it runs apt-get itself; otherwise it prints the one apt-get line to run and fails.
set -euo pipefail

packages=(cmake g++ make pkgconf googletest libgtest-dev libgmock-dev libbenchmark-dev
          qt6-base-dev qt6-translations-l10n libgl-dev xvfb xauth fonts-noto-cjk fonts-ipafont-gothic
          liblnk-utils python3-liblnk clang libclang-rt-14-dev locales python3 acl e2fsprogs liburing-dev)
# A real Samba server and its clients for the share suite (tests/shares): smbd with its VFS
# modules (acl_xattr), smbclient and smbcacls, and python3-samba's SMB client that holds files open.
packages+=(samba samba-vfs-modules smbclient python3-samba)
# The packages (scripts/package.sh) and their checks.
packages+=(dpkg-dev zip unzip lintian desktop-file-utils appstream man-db)
# FUSE: the suites' mount that stops answering (tests/cli/still_fs.c), the power-cut suite's disk
# (tests/powercut) and the benchmarks' file system that adds latency (bench/latency).
packages+=(libfuse3-dev fuse3)
# GVfs itself over a Samba server of the suite's own (tests/cli/gvfs-share.sh).
packages+=(samba gvfs-backends gvfs-fuse gvfs-daemons dbus)
# The entries' order: ICU's collator, which pathmend-cli links instead of Qt's.
packages+=(libicu-dev)
# pathmend-cli's text catalogues (po/): msgfmt compiles them into the program, xgettext and
# msgcmp check them.
packages+=(gettext)
# The Windows build, tested under Wine: the 32-bit Wine needs the i386 architecture.
if [ "${PM_WINDOWS:-1}" = 1 ]; then
  packages+=(g++-mingw-w64-i686 wine wine64 wine32:i386)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

line="apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${missing[*]}"
case " ${missing[*]} " in
  *:i386*) dpkg --print-foreign-architectures | grep -qx i386 || line="dpkg --add-architecture i386 && $line" ;;
esac
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  bash -c "$line"
else
  echo "Missing packages. Run as root:" >&2
  echo "  $line" >&2
  exit 1
fi
