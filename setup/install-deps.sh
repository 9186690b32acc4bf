#!/bin/sh
# Installs the Debian packages that building and testing need; does nothing when all are present.
set -e
PACKAGES="cmake g++ ninja-build pkg-config ccache lld qt6-base-dev qt6-svg-dev libgl-dev \
libsqlite3-dev sqlite3 liblhasa-dev lhasa libgtest-dev libgmock-dev libbenchmark-dev \
fonts-ipafont-gothic fonts-ipafont-mincho xvfb xauth xterm xdg-utils poppler-utils openbox x11-utils \
qt6-translations-l10n"
missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" != 0 ]; then
    echo "missing packages:$missing (run as root to install them)" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends $missing
