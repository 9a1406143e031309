#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Idempotent: asks dpkg first and calls apt-get only for what is missing.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build ccache pkg-config lld
  # databases: Firebird 3 client, embedded engine and tools; the server of
  # multi-user lists (the tests start their own on a loopback port)
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils firebird3.0-server
  # XML
  libxml2-dev libxslt1-dev libexpat1-dev
  # ICU: the aliases that let the embedded engine find it at once
  libicu-dev
  # compression
  zlib1g-dev libminizip-dev libbz2-dev bzip2
  # GUI
  qt6-base-dev x11-utils
  # whether the X display answers, asked before Qt starts
  libxcb1-dev
  # drawing and printing
  libcairo2-dev libpango1.0-dev librsvg2-dev libcups2-dev
  # form packages may hold their pages as enhanced metafiles
  libemf2svg-dev
  fonts-liberation2 fonts-dejavu-core python3-fontforge
  # Liberation 1 carries Liberation Sans Narrow, the narrow face's stand-in;
  # OCR-A stands in for the OCR face
  fonts-liberation fonts-ocr-a
  # embedded Python
  libpython3.11-dev python3 pybind11-dev
  # SSH/SFTP, HTTP, crypto
  libssh-dev libcurl4-openssl-dev libssl-dev
  # the online service's stand-in of the tests runs its own sshd on 127.0.0.1
  openssh-server
  # Excel workbooks
  libxlsxwriter-dev
  # tests and independent checkers
  libgtest-dev libgmock-dev libbenchmark-dev poppler-utils zint xvfb xsltproc libxml2-utils
  # an independent reader of the printed bar codes (zbarimg)
  zbar-tools
  # an independent reader of the exported .xlsx workbooks
  python3-openpyxl
  # the print library's test runs its own CUPS scheduler with a file queue
  cups-daemon cups-client
  # the HTTPS stand-in server of the tests makes its certificate with openssl
  openssl
  # bench-close counts what a close asks to write, file by file
  strace
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
