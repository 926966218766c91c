#!/usr/bin/env bash
# A distributed run killed in the middle of a day (SIGKILL to every rank at once, as a node
# loss does) leaves a record of its last complete day: `run --resume` of the day after the
# stopped one is refused with the stopped day named, and `run --resume` of the stopped day
# gives files byte-identical to an uninterrupted run.
#
# Usage: check-killed-run.sh OSTREL_CLI MPIRUN     (MPIRUN "--no-mpi": skipped, status 77)
set -euo pipefail

CLI=$1
MPIRUN=${2:-mpirun}
if [[ "$MPIRUN" == "--no-mpi" ]]; then
    echo "ostrel-cli was built without MPI: skipped"
    exit 77
fi

WORK=$(mktemp -d)
RUN_PID=
# Every process of the run's session: mpirun puts each rank in a process group of its own,
# but all of them stay in the session setsid made.
kill_run() {
    [[ -n "$RUN_PID" ]] || return 0
    local pids
    pids=$(ps -o pid= -s "$RUN_PID" 2>/dev/null || true)
    [[ -n "$pids" ]] && kill -9 $pids 2>/dev/null || true
}
cleanup() {
    kill_run
    rm -rf "$WORK"
}
trap cleanup EXIT

export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
export OMPI_MCA_rmaps_base_oversubscribe=1
export OMPI_MCA_plm=${OMPI_MCA_plm:-isolated}
export OMPI_MCA_btl_vader_single_copy_mechanism=none
BOUND=300

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A grid on which a day takes a noticeable time, and days enough that a kill delayed by a
# busy machine still lands inside one before the last.
sample() {
    "$CLI" sample "$WORK/$1" --lines 300 --pixels 400 --days 20 >/dev/null
    "$CLI" climate "$WORK/$1/sample.qxps" >/dev/null
}

# Every output file with its SHA-256; the run lock names the process and the run records hold
# times, so they are left out.
hashes() {
    (cd "$WORK/$1" && find . -type f ! -name '*.qxps' ! -name 'ostrel-run.lock' \
        ! -name 'run.json' ! -name 'run.prev.json' |
        LC_ALL=C sort | xargs sha256sum)
}

through() {
    sed -n 's/^complete-through-day //p' "$WORK/$1/output/ostrel-completed-days.txt" 2>/dev/null || true
}

# The wait for the moment to kill starts no process: a day lasts a fraction of a second, and
# on a loaded machine starting one can take longer than that.
shopt -s extglob
# The last complete day in the record of project $1, into THROUGH (empty without a record).
read_through() {
    THROUGH=
    local line
    while IFS= read -r line; do
        [[ $line == "complete-through-day "* ]] && THROUGH=${line#complete-through-day }
    done <"$WORK/$1/output/ostrel-completed-days.txt" 2>/dev/null || true
}
# True when the model run of project $1 has created the files of day $2, which it does as the
# day begins (the climate rasters, made beforehand for every day, do not count).
day_begun() {
    compgen -G "$WORK/$1/output/!(climate)/*$2.bin" >/dev/null
}
# Waits 10 ms: a read with a timeout from a FIFO that nobody writes.
mkfifo "$WORK/tick"
exec {TICK}<>"$WORK/tick"
tick() {
    read -r -t 0.01 -u "$TICK" _ || true
}

sample whole
"$CLI" run --threads 1 "$WORK/whole/sample.qxps" >/dev/null
hashes whole >"$WORK/whole.sha"

sample killed
first=$(sed -n 's/^first-day //p' "$WORK/whole/output/ostrel-completed-days.txt")
last=$(sed -n 's/^complete-through-day //p' "$WORK/whole/output/ostrel-completed-days.txt")
# The kill must land inside a day; on a busy machine it may miss (the run already ended, or
# it was between two days), and the run is started again.
stopped=
for attempt in 1 2 3 4 5; do
    # The model outputs of an earlier attempt go first, so that the files of the stopped day
    # show where this attempt's kill landed.
    find "$WORK/killed/output" -type f ! -path "$WORK/killed/output/climate/*" -exec rm -f {} +
    setsid "$MPIRUN" -np 2 "$CLI" run --threads 1 "$WORK/killed/sample.qxps" >"$WORK/run.log" 2>&1 &
    RUN_PID=$!
    # Wait until a day is complete and the next one has begun: the kill then lands inside
    # that next day unless the machine delays it past the day's end.
    deadline=$((SECONDS + BOUND))
    while kill -0 "$RUN_PID" 2>/dev/null; do
        read_through killed
        [[ -n "$THROUGH" && "$THROUGH" -ge "$first" ]] && day_begun killed $((THROUGH + 1)) && break
        ((SECONDS < deadline)) || fail "the run did not complete its first day in $BOUND s"
        tick
    done
    kill_run
    wait "$RUN_PID" 2>/dev/null || true
    RUN_PID=
    day=$(through killed)
    # The stopped day must not be the last one, so that the day after it can be refused.
    if [[ -n "$day" && "$day" -lt $((last - 1)) ]] && day_begun killed $((day + 1)); then
        stopped=$((day + 1))
        break
    fi
    echo "attempt $attempt: the kill did not land inside a day (last complete day: ${day:-none}); again"
done
[[ -n "$stopped" ]] || fail "no kill landed inside a day in five attempts"
echo "killed during day $stopped (the record names day $((stopped - 1)) as the last complete one)"

status=0
out=$(timeout "$BOUND" "$CLI" run --threads 1 --resume $((stopped + 1)) \
    "$WORK/killed/sample.qxps" 2>&1) || status=$?
[[ $status -ne 0 ]] || fail "resuming after the stopped day succeeded: $out"
grep -q "day $stopped is not complete" <<<"$out" || fail "the refusal does not name day $stopped: $out"
grep -q 'Successful Completion' <<<"$out" && fail "a refused resume reported success"
echo "resume at $((stopped + 1)) refused: $(grep -m1 'day' <<<"$out")"

timeout "$BOUND" "$MPIRUN" -np 2 "$CLI" run --threads 1 --resume "$stopped" \
    "$WORK/killed/sample.qxps" >"$WORK/resume.log" 2>&1 || { cat "$WORK/resume.log"; fail "resume at $stopped"; }
hashes killed >"$WORK/killed.sha"
diff "$WORK/whole.sha" "$WORK/killed.sha" >&2 || fail "the resumed run wrote other files"
echo "resume at $stopped: $(wc -l <"$WORK/killed.sha") files identical with the uninterrupted run"
