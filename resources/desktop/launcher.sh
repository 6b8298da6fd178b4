#!/bin/sh
# Starts the program of this script's name from the application folder of the installation,
# <prefix>/lib/pictavo, where the program finds its resources beside itself. An installed copy
# cannot write there and keeps its projects, settings and log in the per-user data folder.
self=$(readlink -f -- "$0")
prefix=$(dirname -- "$(dirname -- "$self")")
exec "$prefix/lib/pictavo/$(basename -- "$self")" "$@"
