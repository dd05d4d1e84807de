#!/bin/sh
# Renders the product mark into the images the documents ship. Run it after
# changing art/*.svg and commit the results; the build only copies them.
set -eu
cd "$(dirname "$0")"
public=../public
png() { # source size output
  convert -background none -density 1536 "$1" -resize "$2x$2" -depth 8 -strip \
    -define png:compression-level=9 -define png:exclude-chunks=date,time "$public/$3"
}
png mark.svg 32 favicon.png
png mark.svg 128 logo.png
png mark-light.svg 128 logo-light.png
cp mark.svg "$public/favicon.svg"
