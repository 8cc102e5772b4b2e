#!/usr/bin/env bash
# Sets everything up, builds, creates a demo installation and starts the system on it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build
demo=${ORV_DEMO_DIR:-$here/demo}
"$here/scripts/setup.sh" "$build"
if [ ! -f "$demo/controls/actyears.dbf" ]; then
  "$build/src/app/orv-admin" demo "$demo"
fi
if [ -x "$build/src/app/orv" ]; then
  cd "$demo"
  exec "$build/src/app/orv" "$demo"
else
  echo "Demo installation ready in $demo."
  echo "The desktop program's start-up screens are not built yet; this command stops after building and creating the demo folder."
fi
