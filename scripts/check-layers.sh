#!/usr/bin/env bash
# Checks that no core header or source includes a header of a higher layer, that every folder
# of the core has its place in the layers, and that docs/architecture.md's table of what each
# folder may include says the same as this script.
# Layers, lowest first: io < project < jobs < processes < model; bands (the work over bands
# of lines that the run and the climate interpolation share) sits on jobs, model and climate
# on bands; scaling, viewer and gis (GDAL and NetCDF import and export, a library of its own)
# sit on project and jobs.
# The front ends (cli, gui) may include any core layer; the core never includes them.
# The desktop program has layers of its own, lowest first: platform < project, jobs < viewer
# < app; a desktop file includes desktop headers ("gui/<folder>/...") of its own layer and of
# those below it only (no map window reaches back into the application object).
set -euo pipefail
cd "$(dirname "$0")/.."

allowed() {  # allowed <folder> -> the folders its files may include
  case "$1" in
    io)        echo "io" ;;
    project)   echo "io project" ;;
    jobs)      echo "io project jobs" ;;
    processes) echo "io project jobs processes" ;;
    bands)     echo "io project jobs bands" ;;
    model)     echo "io project jobs processes bands model" ;;
    climate)   echo "io project jobs bands climate" ;;
    scaling)   echo "io project jobs scaling" ;;
    viewer)    echo "io project jobs viewer" ;;
    gis)       echo "io project jobs gis" ;;
    *)         echo "" ;;
  esac
}

status=0
for dir in src/core/*/; do
  layer=$(basename "$dir")
  if [[ -z "$(allowed "$layer")" ]]; then
    echo "layer violation: src/core/$layer has no place in the layers (scripts/check-layers.sh)"
    status=1
    continue
  fi
  # The architecture table row: | folder | may include |
  row=$(grep -E "^\| $layer \| " docs/architecture.md | head -1 | cut -d'|' -f3 | tr -d ' ' || true)
  want=$(allowed "$layer" | tr ' ' ',')
  if [[ "$row" != "$want" ]]; then
    echo "docs/architecture.md: the row of $layer says \"$row\", the layers say \"$want\""
    status=1
  fi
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
# Every folder the table names exists.
while IFS= read -r folder; do
  if [[ ! -d "src/core/$folder" ]]; then
    echo "docs/architecture.md names a folder src/core/$folder that does not exist"
    status=1
  fi
done < <(sed -n '/^| folder | may include |/,/^$/p' docs/architecture.md | tail -n +3 |
         cut -d'|' -f2 | tr -d ' ' | grep -v '^$')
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
