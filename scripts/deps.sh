#!/usr/bin/env bash
# Installs the Debian packages Velmora builds and tests with, only those that are missing,
# so a second run costs a second.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-qpa-plugins
  qt6-multimedia-dev
  libsqlite3-dev sqlite3
  libzip-dev zip unzip
  libjpeg62-turbo-dev libturbojpeg0-dev
  libgmime-3.0-dev libgsf-1-dev libcurl4-openssl-dev libical-dev
  libcpp-httplib-dev libpq-dev
  # real peers and readers the tests start: POP3 and IMAP, SMTP, PostgreSQL, PDF text, JPEG decoding;
  # wrk loads the remote database server (bench/webdb-wrk.sh)
  dovecot-pop3d dovecot-imapd python3-aiosmtpd postgresql openssl poppler-utils libjpeg-turbo-progs wrk curl
  libgtest-dev libbenchmark-dev
  fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
