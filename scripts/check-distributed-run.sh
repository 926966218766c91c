#!/usr/bin/env bash
# A distributed run writes the files of a run alone: on a sample grid with an odd number of
# lines, the climate interpolation and the model run under mpirun with 1, 2 and 3 ranks on
# this machine give byte-identical files (every daily output, state raster, derived texture
# and annual total) to `ostrel-cli climate` + `ostrel-cli run --threads 1`. A failure on one
# rank (a missing climate raster, a project file one rank cannot read) fails every rank with
# that rank's reason, without hanging.
#
# Usage: check-distributed-run.sh OSTREL_CLI MPIRUN     (MPIRUN "--no-mpi": skipped, status 77)
set -euo pipefail

CLI=$1
MPIRUN=${2:-mpirun}
if [[ "$MPIRUN" == "--no-mpi" ]]; then
    echo "ostrel-cli was built without MPI: skipped"
    exit 77
fi

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# Ranks on loopback only: allowed as root (CI containers), more ranks than cores, no remote
# shell to start daemons, and no cross-memory attach (containers often forbid it).
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
export OMPI_MCA_rmaps_base_oversubscribe=1
export OMPI_MCA_plm=${OMPI_MCA_plm:-isolated}
export OMPI_MCA_btl_vader_single_copy_mechanism=none
BOUND=300  # seconds; a rank left waiting fails the check instead of hanging it

# A fresh sample project in $WORK/$1: 23 lines (odd, and no rank count below divides them),
# three days, the soil textures derived from sand, silt and clay, and every annual total.
sample() {
    "$CLI" sample "$WORK/$1" --lines 23 --pixels 21 --days 3 >/dev/null
    "$CLI" settings set "$WORK/$1/sample.qxps" usePedotransfer=1 saveTotalGpp=1 saveTotalNpp=1 \
        saveTotalNep=1 saveTotalEt=1 >/dev/null
}

# Every file of a project directory with its SHA-256, by path relative to the directory; the
# run records hold times, hosts and rank counts, so they are left out.
hashes() {
    (cd "$WORK/$1" && find . -type f ! -name '*.qxps' ! -name 'run.json' ! -name 'run.prev.json' |
        LC_ALL=C sort | xargs sha256sum)
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Under each set of water rules: the conserving lateral flow reads two lines around a band.
for water in conserving described; do
    sample "alone-$water"
    "$CLI" climate "$WORK/alone-$water/sample.qxps" >/dev/null
    "$CLI" run --threads 1 --water "$water" "$WORK/alone-$water/sample.qxps" >/dev/null
    hashes "alone-$water" >"$WORK/alone.sha"
    [[ $(wc -l <"$WORK/alone.sha") -gt 100 ]] || fail "the run alone wrote too few files"
    grep -q 'sand1000.bin' "$WORK/alone.sha" || fail "no derived texture raster"
    grep -q 'Daily_NEP.bin.total' "$WORK/alone.sha" || fail "no annual total"

    for ranks in 1 2 3; do
        # Threads inside the ranks too: the split of a band over threads changes nothing either.
        threads=$((ranks == 2 ? 2 : 1))
        sample "np$ranks"
        timeout "$BOUND" "$MPIRUN" -np "$ranks" "$CLI" climate "$WORK/np$ranks/sample.qxps" \
            >"$WORK/np$ranks.log" 2>&1 || { cat "$WORK/np$ranks.log"; fail "climate on $ranks ranks"; }
        timeout "$BOUND" "$MPIRUN" -np "$ranks" "$CLI" run --threads "$threads" --water "$water" \
            "$WORK/np$ranks/sample.qxps" >>"$WORK/np$ranks.log" 2>&1 ||
            { cat "$WORK/np$ranks.log"; fail "run on $ranks ranks"; }
        hashes "np$ranks" >"$WORK/np$ranks.sha"
        diff "$WORK/alone.sha" "$WORK/np$ranks.sha" >&2 || fail "$ranks ranks wrote other files ($water)"
        # Rank 0 alone prints the summary.
        [[ $(grep -c '^Simulated ' "$WORK/np$ranks.log") -eq 1 ]] || fail "$ranks ranks: one summary expected"
        echo "$water, $ranks ranks: $(wc -l <"$WORK/np$ranks.sha") files identical with the run alone"
        # The failure checks below take the last projects; the others make room for them.
        [[ $water == described ]] || rm -rf "$WORK/np$ranks"
    done
done

# A climate raster missing for the second day: every rank fails with rank 0's reason (rank 0
# checks the day's inputs) and nothing waits forever.
missing=$(find "$WORK/np3/output/climate" -name 'Climate_Tm*.bin' | LC_ALL=C sort | sed -n 2p)
rm "$missing"
status=0
timeout "$BOUND" "$MPIRUN" -np 3 "$CLI" run --threads 1 "$WORK/np3/sample.qxps" \
    >"$WORK/fail.log" 2>&1 || status=$?
[[ $status -ne 0 ]] || fail "a run without a climate raster succeeded"
[[ $status -ne 124 ]] || fail "a run without a climate raster hung"
grep -q "error: rank 0: .*$(basename "$missing")" "$WORK/fail.log" ||
    { cat "$WORK/fail.log"; fail "the failing rank's reason is missing"; }
grep -q 'Successful Completion' "$WORK/fail.log" && fail "a rank reported success"
echo "a missing climate raster fails every rank: $(grep -m1 'error: rank' "$WORK/fail.log")"

# One rank whose project file is unreadable (a node that does not see the shared file): the
# other ranks stop with its reason instead of waiting for it.
: >"$WORK/unreadable.qxps"
status=0
timeout "$BOUND" "$MPIRUN" -np 2 "$CLI" run --threads 1 "$WORK/np2/sample.qxps" : \
    -np 1 "$CLI" run --threads 1 "$WORK/unreadable.qxps" >"$WORK/mpmd.log" 2>&1 || status=$?
[[ $status -ne 0 && $status -ne 124 ]] || { cat "$WORK/mpmd.log"; fail "status $status with an unreadable project on rank 2"; }
grep -q "error: rank 2: cannot prepare the project" "$WORK/mpmd.log" ||
    { cat "$WORK/mpmd.log"; fail "the other ranks did not report rank 2's reason"; }
echo "an unreadable project on one rank stops every rank: $(grep -m1 'error: rank 2' "$WORK/mpmd.log")"
