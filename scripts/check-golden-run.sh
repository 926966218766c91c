#!/usr/bin/env bash
# Golden regression of whole runs: two small fixed sample projects (four summer days with the
# soil textures derived and every annual total; four winter days from January 1, with snow)
# go through the climate interpolation and the model run with one and with two threads, under
# one set of water rules; the SHA-256 of every file they hold must equal the recorded ones
# (tests/data/golden-run.sha256 for the described rules, golden-run-conserving.sha256 for the
# conserving ones). A change that moves any output by one bit fails here even when every unit
# test still passes.
#
# The files change only on purpose, with the reason in the commit message:
#   check-golden-run.sh OSTREL_CLI tests/data/golden-run.sha256 described --update
set -euo pipefail

CLI=$1
GOLDEN=$2
WATER=$3
UPDATE=${4:-}

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

project() {  # project <name> <sample options...>
    local name=$1
    shift
    "$CLI" sample "$WORK/$name" --lines 23 --pixels 21 "$@" >/dev/null
}

run() {  # run <name> <threads>
    "$CLI" climate "$WORK/$1/sample.qxps" >/dev/null
    "$CLI" run --threads "$2" --water "$WATER" "$WORK/$1/sample.qxps" >/dev/null
}

# Every file of the projects by path relative to $WORK/<threads>/ (the settings files hold
# absolute paths, the run records times and hosts: they are left out).
hashes() {
    (cd "$WORK/$1" && find . -type f ! -name '*.qxps' ! -name 'run.json' ! -name 'run.prev.json' |
        LC_ALL=C sort | xargs sha256sum)
}

for threads in 1 2; do
    mkdir -p "$WORK/t$threads"
    project "t$threads/summer" --days 4
    "$CLI" settings set "$WORK/t$threads/summer/sample.qxps" usePedotransfer=1 saveTotalGpp=1 \
        saveTotalNpp=1 saveTotalNep=1 saveTotalEt=1 >/dev/null
    run "t$threads/summer" "$threads"
    project "t$threads/winter" --full-year --days 4
    run "t$threads/winter" "$threads"
    hashes "t$threads" >"$WORK/t$threads.sha256"
done

if [[ "$UPDATE" == "--update" ]]; then
    cp "$WORK/t1.sha256" "$GOLDEN"
    echo "golden run: $(wc -l <"$GOLDEN") files written to $GOLDEN"
    exit 0
fi

status=0
for threads in 1 2; do
    if ! diff -u "$GOLDEN" "$WORK/t$threads.sha256" >"$WORK/diff"; then
        echo "FAIL: the run with $threads thread(s) differs from $GOLDEN:" >&2
        grep '^[-+][0-9a-f]' "$WORK/diff" | head -20 >&2
        status=1
    fi
done
[[ $status -eq 0 ]] && echo "golden run: $(wc -l <"$GOLDEN") files identical with 1 and 2 threads"
exit $status
