#!/bin/sh
# Speed, scaling and memory of the model run on the sample watershed, as docs/benchmarks.md
# reports them.
#
# Usage: scripts/bench-run.sh [BUILD_DIR] [WHAT...]
#   BUILD_DIR  a Release build with ostrel-cli (default: build)
#   WHAT       any of: small large callgrind floor rough analysis rerun pair targets
#              (default: small large callgrind floor analysis)
#     small      600 x 700 sample, every pixel inside the watershed, 10 days
#     large      2000 x 2400 sample, every pixel inside the watershed, 3 days
#     callgrind  instructions per pixel-day: callgrind on 1-day and 2-day runs of the
#                200 x 250 sample, the difference divided by the pixels (one day's cost,
#                without the set-up and the initial state)
#     floor      the I/O floor of the small grid: writing and reading back as many bytes
#                as its run writes and reads, without computing
#     rough      instructions per pixel-day as callgrind does, on the smooth and the rough
#                200 x 250 sample with every pixel inside the watershed (sample --terrain)
#     analysis   series (whole grid and a region) and export to NetCDF of a year, frames and
#                climate of the run's days on the 2000 x 2400 sample (ANALYSIS_DAYS run days,
#                default 10, repeated by hard links up to day 365; every pixel inside), each
#                against cat of the files it reads (writes, for climate) into /dev/null with a
#                warm page cache: three rounds of the pair, the median of the three ratios.
#                ANALYSIS_TREE=DIR keeps that sample, run and all, in DIR (made when it has no
#                sample.qxps) for the next call, e.g. to compare two builds on one tree
#     rerun      600 x 700 sample, 10 days, 2 threads: a run into a fresh output tree (the
#                previous outputs deleted and synced outside the timing) against a rerun over
#                the previous run's outputs (nothing deleted or synced), three paired rounds
#                whose order alternates; medians and the median of the ratios rerun / fresh
#     pair       600 x 700 sample, 10 days: one run with 2 threads against two independent
#                one-thread runs of two copies side by side, three paired rounds (order
#                alternates, fresh trees); throughput of the 2-thread run / that of the pair
#     targets    rerun, pair, rough and analysis
#
# After the benchmarks, the figures that have targets are listed again with their targets:
# rerun / fresh, 2 threads / the pair, instructions per pixel-day, and each analysis or
# export command's time over its read floor.
#
# COLD_CACHE=1 times the analysis commands and their read floors with a cold page cache: after
# a sync, every file of the analysis tree leaves the page cache (dd iflag=nocache count=0, a
# POSIX_FADV_DONTNEED of the whole file: no root needed, and the rest of the machine's cache
# stays) before every timed command and floor.
#
# Each grid runs with 1 thread, 2 threads and 1 thread held to one core, in three rounds whose
# order rotates (1,2,1c / 2,1c,1 / 1c,1,2); the figures are medians: wall time, pixel-days
# per second, the ratios of the speeds (median of the three rounds) and the peak resident
# memory. A run of one thread reads and writes on a background thread, which takes the
# second core when it is free; held to one core, it shows what a second core adds in all.
# Timing uses /usr/bin/time. On a machine shared with other work, wall times move with the
# load; callgrind's instruction counts do not.
set -eu
build=${1:-build}
[ $# -gt 0 ] && shift
what=${*:-small large callgrind floor analysis}
what=$(echo " $what " | sed "s/ targets / rerun pair rough analysis /g")
cli=$(cd "$build" && pwd)/src/cli/ostrel-cli
[ -x "$cli" ] || { echo "no ostrel-cli in $build (cmake --build $build --target ostrel-cli)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# target FIGURE VALUE GOAL: kept for the list of figures against their targets at the end.
target() { printf '%s|%s|%s\n' "$1" "$2" "$3" >>"$work/targets"; }
: >"$work/targets"

# make_sample DIR LINES PIXELS DAYS [extra sample options]
make_sample() {
    dir=$1 lines=$2 pixels=$3 days=$4
    shift 4
    "$cli" sample "$dir" --lines "$lines" --pixels "$pixels" --days "$days" "$@" >/dev/null
    # Every output kept every day, so that a run writes all of its files.
    "$cli" settings set "$dir/sample.qxps" \
        $("$cli" settings show "$dir/sample.qxps" | awk '$1 ~ /Interval$/ {print $1 "=1"}') >/dev/null
    "$cli" climate "$dir/sample.qxps" >/dev/null
}

# timed_run DIR CONFIG -> "wall user sys maxrss_kb"; CONFIG 1 or 2 (threads), or 1c: one
# thread on one core (taskset -c 0), where the background reads and writes of the run take
# turns with its computing instead of running beside it on the other core.
# Every run starts like the first run of a project: the previous run's outputs are deleted
# (the climate rasters stay) and the disk caught up with, outside the timing, so that no run
# pays for truncating or writing back the files of the run before it.
timed_run() {
    find "$1/output" -mindepth 1 -maxdepth 1 -type d ! -name climate -exec rm -rf {} +
    sync
    case $2 in
    1c) pin="taskset -c 0" threads=1 ;;
    *) pin="" threads=$2 ;;
    esac
    /usr/bin/time -f '%e %U %S %M' -o "$work/time" $pin "$cli" run --threads "$threads" \
        "$1/sample.qxps" >/dev/null
    cat "$work/time"
}

bench_grid() {
    lines=$1 pixels=$2 days=$3
    dir=$work/g${lines}x$pixels
    make_sample "$dir" "$lines" "$pixels" "$days" --all-inside
    for c in 1 2 1c; do : >"$work/t$c"; : >"$work/ratio$c"; done
    for round in 1 2 3; do
        case $round in
        1) order="1 2 1c" ;;
        2) order="2 1c 1" ;;
        3) order="1c 1 2" ;;
        esac
        for c in $order; do timed_run "$dir" "$c" >>"$work/t$c"; done
        w2=$(tail -n 1 "$work/t2" | cut -d' ' -f1)
        for c in 1 1c; do
            echo "$(tail -n 1 "$work/t$c" | cut -d' ' -f1) $w2" | awk '{printf "%.4f\n", $1 / $2}' >>"$work/ratio$c"
        done
    done
    cells=$((lines * pixels * days))
    for c in 1 2 1c; do
        case $c in
        1) what="1 thread" ;;
        2) what="2 threads" ;;
        1c) what="1 thread, one core" ;;
        esac
        wall=$(cut -d' ' -f1 "$work/t$c" | median)
        cpu=$(awk '{print $2 + $3}' "$work/t$c" | median)
        rss=$(cut -d' ' -f4 "$work/t$c" | sort -n | tail -n 1)
        echo "$lines x $pixels, $days days, $what: wall $wall s, CPU $cpu s," \
            "$(echo "$cells $wall" | awk '{printf "%.0f", $1 / $2}') pixel-days/s, peak RSS $((rss / 1024)) MB"
    done
    echo "$lines x $pixels: speed of 2 threads / 1 thread (median of 3 rounds): $(median <"$work/ratio1")"
    echo "$lines x $pixels: speed of 2 threads / 1 thread on one core (median of 3 rounds): $(median <"$work/ratio1c")"
    rm -rf "$dir"
}

# Seconds of a run of DIR with THREADS threads, to the millisecond; fresh: delete and sync
# the previous outputs first (outside the timing), else run over them.
run_seconds() {
    dir=$1 threads=$2 mode=$3
    if [ "$mode" = fresh ]; then
        find "$dir/output" -mindepth 1 -maxdepth 1 -type d ! -name climate -exec rm -rf {} +
        sync
    fi
    seconds "'$cli' run --threads $threads '$dir/sample.qxps'"
}

bench_rerun() {
    dir=$work/rerun
    make_sample "$dir" 600 700 10 --all-inside
    "$cli" run --threads 2 "$dir/sample.qxps" >/dev/null  # the tree a rerun finds
    : >"$work/fresh"; : >"$work/reruns"; : >"$work/ratios"
    for round in 1 2 3; do
        if [ $round = 2 ]; then
            r=$(run_seconds "$dir" 2 rerun); f=$(run_seconds "$dir" 2 fresh)
        else
            f=$(run_seconds "$dir" 2 fresh); r=$(run_seconds "$dir" 2 rerun)
        fi
        echo "$f" >>"$work/fresh"; echo "$r" >>"$work/reruns"
        echo "$r $f" | awk '{printf "%.3f\n", $1 / $2}' >>"$work/ratios"
    done
    echo "600 x 700, 10 days, 2 threads: fresh tree $(median <"$work/fresh") s," \
        "rerun over the outputs $(median <"$work/reruns") s," \
        "rerun / fresh $(median <"$work/ratios") (median of 3 paired rounds)"
    target "rerun / fresh tree, 600 x 700, 2 threads" "$(median <"$work/ratios")" "<= 1.05"
    rm -rf "$dir"
}

# Both copies run at once, each with one thread; the seconds until both have ended.
pair_seconds() {
    for d in "$work/pairA" "$work/pairB"; do
        find "$d/output" -mindepth 1 -maxdepth 1 -type d ! -name climate -exec rm -rf {} +
    done
    sync
    seconds "'$cli' run --threads 1 '$work/pairA/sample.qxps' & '$cli' run --threads 1 '$work/pairB/sample.qxps' & wait"
}

bench_pair() {
    make_sample "$work/pairA" 600 700 10 --all-inside
    make_sample "$work/pairB" 600 700 10 --all-inside  # the same sample: it is deterministic
    : >"$work/two"; : >"$work/pair"; : >"$work/ratios"
    for round in 1 2 3; do
        if [ $round = 2 ]; then
            p=$(pair_seconds); t=$(run_seconds "$work/pairA" 2 fresh)
        else
            t=$(run_seconds "$work/pairA" 2 fresh); p=$(pair_seconds)
        fi
        echo "$t" >>"$work/two"; echo "$p" >>"$work/pair"
        # The pair does twice the work of the 2-thread run.
        echo "$t $p" | awk '{printf "%.3f\n", ($2 / 2) / $1}' >>"$work/ratios"
    done
    echo "600 x 700, 10 days: 2 threads $(median <"$work/two") s; two independent one-thread runs" \
        "side by side $(median <"$work/pair") s for twice the pixel-days;" \
        "throughput of 2 threads / the pair $(median <"$work/ratios") (median of 3 paired rounds)"
    target "2 threads / two one-thread runs, throughput" "$(median <"$work/ratios")" ">= 0.95"
    rm -rf "$work/pairA" "$work/pairB"
}

callgrind_ir() {
    valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$cli" run --threads 1 \
        "$1/sample.qxps" >/dev/null 2>"$work/cg.log"
    callgrind_annotate "$work/cg.out" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1; exit}'
}

# bench_callgrind [TITLE [sample options]]
bench_callgrind() {
    title=${1:-200 x 250 sample}
    [ $# -gt 0 ] && shift
    make_sample "$work/c1" 200 250 1 "$@"
    make_sample "$work/c2" 200 250 2 "$@"
    ir1=$(callgrind_ir "$work/c1")
    ir2=$(callgrind_ir "$work/c2")
    per=$(echo "$ir1 $ir2" | awk '{printf "%.0f", ($2 - $1) / 50000}')
    echo "callgrind, $title: 1 day $ir1 instructions, 2 days $ir2;" \
        "one more day: $per instructions per pixel-day"
    case $title in
    rough*) target "instructions per pixel-day, $title" "$per" "<= 8000" ;;
    smooth*) target "instructions per pixel-day, $title" "$per" "-" ;;
    esac
    rm -rf "$work/c1" "$work/c2"
}

# Seconds the command takes (a shell command line), to the millisecond.
seconds() {
    start=$(date +%s%N)
    sh -c "$1" >/dev/null 2>&1 || { echo "failed: $1" >&2; exit 1; }
    end=$(date +%s%N)
    echo "$start $end" | awk '{printf "%.3f\n", ($2 - $1) / 1e9}'
}

# Takes the files of the analysis tree ($cold_tree) out of the page cache before a timed
# command when COLD_CACHE=1 (outside the timing). Written pages must reach the disk first:
# the kernel keeps dirty pages whatever it is advised.
cool() {
    [ "${COLD_CACHE:-0}" = 1 ] || return 0
    sync
    find "$cold_tree" -type f -exec sh -c \
        'for f; do dd if="$f" iflag=nocache count=0 status=none || exit 1; done' sh {} + ||
        { echo "COLD_CACHE=1: cannot take the files of $cold_tree out of the page cache" >&2; exit 1; }
}

# against_floor NAME FILES COMMAND [PREPARE [GOAL]]: three rounds of cat of the files listed
# in FILES into /dev/null and COMMAND, in turn (the order alternates); PREPARE runs before
# each run of the command, outside the timing. Prints the medians and the median of the
# ratios, which is listed with GOAL (default "-") among the figures against their targets.
against_floor() {
    name=$1 files=$2 command=$3 prepare=${4:-true} goal=${5:--}
    floor="xargs cat <$files >/dev/null"
    sh -c "$floor"  # the page cache holds the files from here on
    : >"$work/ratios"; : >"$work/floors"; : >"$work/times"
    for round in 1 2 3; do
        if [ $round = 2 ]; then
            sh -c "$prepare"; cool; t=$(seconds "$command"); cool; f=$(seconds "$floor")
        else
            cool; f=$(seconds "$floor"); sh -c "$prepare"; cool; t=$(seconds "$command")
        fi
        [ -n "$t" ] && [ -n "$f" ] || exit 1  # the failure is reported above
        echo "$f" >>"$work/floors"; echo "$t" >>"$work/times"
        echo "$t $f" | awk '{printf "%.3f\n", $1 / $2}' >>"$work/ratios"
    done
    echo "$name: $(median <"$work/times") s, read floor $(median <"$work/floors") s" \
        "($(xargs stat -c %s <"$files" | awk '{t += $1} END {printf "%.0f", t / 1048576}') MB)," \
        "ratio $(median <"$work/ratios") (median of 3 paired rounds)"
    target "$name / read floor${COLD_CACHE:+ (cold cache)}" "$(median <"$work/ratios")" "$goal"
}

bench_analysis() {
    days=${ANALYSIS_DAYS:-10}
    dir=${ANALYSIS_TREE:-$work/analysis}
    cold_tree=$dir
    if [ ! -f "$dir/sample.qxps" ]; then
        "$cli" sample "$dir" --lines 2000 --pixels 2400 --full-year --days "$days" --all-inside >/dev/null
        "$cli" climate "$dir/sample.qxps" >/dev/null
        "$cli" run --threads 2 "$dir/sample.qxps" >/dev/null
    fi
    # A year of Daily_NPP: the run's days repeated by hard links up to day 365 (the same bytes
    # in every file; the page cache holds one copy of each run day), named by a copy of the
    # settings whose last day is 365.
    npp=$dir/output/carbonflux/Daily_NPP
    d=$((days + 1))
    while [ $d -le 365 ]; do
        ln -f "$npp$(((d - 1) % days + 1)).bin" "$npp$d.bin"
        d=$((d + 1))
    done
    year=$dir/year.qxps
    cp "$dir/sample.qxps" "$year"
    "$cli" settings set "$year" endDay=365 >/dev/null
    # The record of complete days says the linked days are complete too; the readers leave
    # out the days after the last complete one.
    sed -i 's/^complete-through-day .*/complete-through-day 365/' "$dir/output/ostrel-completed-days.txt"
    seq 1 365 | sed "s|.*|$npp&.bin|" >"$work/npp"
    head -n "$days" "$work/npp" >"$work/npp.run"
    ls "$dir"/output/climate/*.bin "$dir/dem.bin" "$dir/slope.bin" "$dir/aspect.bin" >"$work/climate"
    echo "analysis, 2000 x 2400, Daily_NPP of 365 days ($days run days repeated):"
    against_floor "series, whole grid" "$work/npp" "'$cli' series '$year' Daily_NPP -o '$work/s.txt'" \
        true "<= 1.5"
    against_floor "series, region 1200 x 1000" "$work/npp" \
        "'$cli' series '$year' Daily_NPP --region 601,501,1800,1500 -o '$work/s.txt'" true "<= 1.5"
    # Export writes as many bytes as it reads (uncompressed): EXPORT_DAYS days (default 60) of
    # the year keep the disk's write-back small; writing the same bytes with cat is its floor.
    head -n "${EXPORT_DAYS:-60}" "$work/npp" >"$work/npp.export"
    against_floor "export --format netcdf --deflate 0, ${EXPORT_DAYS:-60} days" "$work/npp.export" \
        "'$cli' export '$year' Daily_NPP --days 1-${EXPORT_DAYS:-60} --format netcdf --deflate 0 -o '$work/e.nc'" \
        "rm -f '$work/e.nc'" "<= 1.5"
    against_floor "cat into a new file (write floor), ${EXPORT_DAYS:-60} days" "$work/npp.export" \
        "xargs cat <'$work/npp.export' >'$work/copy'" "rm -f '$work/copy'"
    rm -f "$work/copy" "$work/e.nc"
    against_floor "export --format netcdf (deflate 6), $days days" "$work/npp.run" \
        "'$cli' export '$dir/sample.qxps' Daily_NPP --format netcdf -o '$work/e.nc'" "rm -f '$work/e.nc'" \
        "<= 1.5"
    rm -f "$work/e.nc"
    against_floor "frames, $days days" "$work/npp.run" \
        "'$cli' frames '$dir/sample.qxps' Daily_NPP -o '$work/frames'" "rm -rf '$work/frames'"
    echo "climate, $days days:"
    against_floor "climate (floor: its rasters and the terrain it reads)" "$work/climate" \
        "'$cli' climate '$dir/sample.qxps'"
    [ -n "${ANALYSIS_TREE:-}" ] || rm -rf "$dir"
    rm -rf "$work/frames"
}

# The bytes a run of the small grid writes (its output tree) and reads (about as many again:
# every state raster is read back the next day, the canopy outputs in the soil phase),
# written to one file and read back, through the page cache as the run does.
bench_floor() {
    dir=$work/floor
    make_sample "$dir" 600 700 10 --all-inside
    "$cli" run --threads 1 "$dir/sample.qxps" >/dev/null
    bytes=$(du -sb "$dir/output" 2>/dev/null | cut -f1)
    [ -n "$bytes" ] || bytes=$(du -sb "$dir" | cut -f1)
    rm -rf "$dir"
    mb=$((bytes / 1048576))
    /usr/bin/time -f '%e' -o "$work/w" dd if=/dev/zero of="$work/floor.bin" bs=1M count="$mb" status=none
    /usr/bin/time -f '%e' -o "$work/r" dd if="$work/floor.bin" of=/dev/null bs=1M status=none
    echo "I/O floor, 600 x 700 x 10 days: $mb MB written in $(cat "$work/w") s, read back in $(cat "$work/r") s"
    rm -f "$work/floor.bin"
}

for w in $what; do
    case $w in
    small) bench_grid 600 700 10 ;;
    large) bench_grid 2000 2400 3 ;;
    callgrind) bench_callgrind ;;
    floor) bench_floor ;;
    rough)
        bench_callgrind "smooth 200 x 250 sample, every pixel inside" --all-inside
        bench_callgrind "rough 200 x 250 sample, every pixel inside" --all-inside --terrain rough
        ;;
    analysis) bench_analysis ;;
    rerun) bench_rerun ;;
    pair) bench_pair ;;
    *) echo "unknown benchmark: $w" >&2; exit 1 ;;
    esac
done

if [ -s "$work/targets" ]; then
    echo
    echo "Against the targets (load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)):"
    awk -F'|' '{printf "  %-64s %10s   target %s\n", $1, $2, $3}' "$work/targets"
fi
