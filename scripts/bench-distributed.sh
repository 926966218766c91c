#!/usr/bin/env bash
# Scaling of the distributed model run on this machine: the same sample run alone and under
# mpirun with 1, 2 and 4 ranks (oversubscribed when there are more ranks than cores), each
# with 1 and 2 threads per rank; wall time, CPU time of all ranks and the largest rank's
# peak memory, from /usr/bin/time. Checks that every configuration wrote the files of the
# run alone.
#
# Usage: scripts/bench-distributed.sh BUILD_DIR [LINES PIXELS DAYS]
set -euo pipefail
BUILD=${1:-build}
LINES=${2:-400}
PIXELS=${3:-500}
DAYS=${4:-4}
CLI=$(realpath "$BUILD/src/cli/ostrel-cli")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
export OMPI_MCA_rmaps_base_oversubscribe=1 OMPI_MCA_btl_vader_single_copy_mechanism=none
export OMPI_MCA_plm=${OMPI_MCA_plm:-isolated}

hashes() {
    (cd "$WORK/$1/output" && find . -type f ! -name 'run.json' ! -name 'run.prev.json' |
        LC_ALL=C sort | xargs sha256sum)
}

# One configuration in a fresh copy of the sample (the project's paths point into its own
# directory, so each copy is made by the sample command).
measure() {
    local name=$1
    shift
    "$CLI" sample "$WORK/$name" --lines "$LINES" --pixels "$PIXELS" --days "$DAYS" --all-inside >/dev/null
    "$CLI" climate "$WORK/$name/sample.qxps" >/dev/null
    /usr/bin/time -f "%e %U %S %M" -o "$WORK/$name.time" "$@" "$WORK/$name/sample.qxps" >/dev/null 2>&1
    hashes "$name" >"$WORK/$name.sha"
    local same=yes
    [[ $name == alone ]] || cmp -s "$WORK/alone.sha" "$WORK/$name.sha" || same=NO
    read -r wall user sys rss <"$WORK/$name.time"
    printf "| %s | %s s | %s + %s s | %d MB | %s |\n" "$name" "$wall" "$user" "$sys" $((rss / 1024)) "$same"
    rm -rf "${WORK:?}/$name/output"
}

echo "$LINES x $PIXELS, $DAYS days, every pixel inside; load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "| configuration | wall | user + system CPU | peak RSS (largest process) | files as alone |"
echo "|---|---|---|---|---|"
measure alone "$CLI" run --threads 1
for ranks in 1 2 4; do
    for threads in 1 2; do
        measure "${ranks}r-${threads}t" mpirun -np "$ranks" "$CLI" run --threads "$threads"
    done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
