#!/usr/bin/env bash
# Checks that no core header or source includes a header of a higher layer.
# Layers, lowest first: project < jobs < processes < model; viewer sits on project and jobs;
# gis (GDAL and NetCDF import and export, a library of its own) sits on project and jobs.
# The front ends (cli, gui) may include any core layer; the core never includes them.
# The desktop program has layers of its own, lowest first: platform < project, jobs < viewer
# < app; a desktop file includes desktop headers ("gui/<folder>/...") of its own layer and of
# those below it only (no map window reaches back into the application object).
set -euo pipefail
cd "$(dirname "$0")/.."

allowed() {  # allowed <folder> -> the folders its files may include
  case "$1" in
    project)   echo "project" ;;
    jobs)      echo "project jobs" ;;
    processes) echo "project jobs processes" ;;
    model)     echo "project jobs processes model" ;;
    viewer)    echo "project jobs viewer" ;;
    gis)       echo "project jobs gis" ;;
    *)         echo "" ;;
  esac
}

status=0
for dir in src/core/*/; do
  layer=$(basename "$dir")
  ok=" $(allowed "$layer") "
  while IFS= read -r hit; do
    file=${hit%%:*}
    target=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$hit")
    top=${target%%/*}
    [[ "$target" == */* ]] || continue   # a header next to the file
    if [[ "$ok" != *" $top "* ]]; then
      echo "layer violation: $file ($layer) includes \"$target\""
      status=1
    fi
  done < <(grep -rn '^#include "' "$dir" || true)
done
if grep -rn -E '#include *<Q|#include "(gui|cli)/' src/core >/dev/null; then
  echo "layer violation: the core includes a Qt or front-end header:"
  grep -rn -E '#include *<Q|#include "(gui|cli)/' src/core
  status=1
fi

desktop_allowed() {  # desktop_allowed <folder> -> the desktop folders its files may include
  case "$1" in
    platform) echo "platform" ;;
    project)  echo "platform project" ;;
    jobs)     echo "platform jobs" ;;
    viewer)   echo "platform project jobs viewer" ;;
    app)      echo "platform project jobs viewer app" ;;
    *)        echo "" ;;
  esac
}

for dir in src/gui/*/; do
  layer=$(basename "$dir")
  ok=" $(desktop_allowed "$layer") "
  while IFS= read -r hit; do
    file=${hit%%:*}
    target=$(sed -E 's/.*#include "gui\/([^"]+)".*/\1/' <<<"$hit")
    top=${target%%/*}
    if [[ "$ok" != *" $top "* ]]; then
      echo "layer violation: $file (desktop $layer) includes \"gui/$target\""
      status=1
    fi
  done < <(grep -rn '^#include "gui/' "$dir" || true)
done
[ $status -eq 0 ] && echo "layers: no include from a lower layer to a higher one"
exit $status
