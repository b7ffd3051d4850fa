#!/usr/bin/env bash
# Batch throughput of `pagorin-cli analyse`: 200 pages made from the fixture
# pages (copies, round robin), analysed
#   - by one process with --jobs J (ours),
#   - by `xargs -P J` of single-file runs (the peer of the first row),
#   - by one process with --jobs 1 (the ideal of the second row is 1/J of it),
#   - by J processes of --jobs 1 on 1/J of the pages each (for information:
#     what the machine itself gives to J independent workers).
# The three runs alternate in rounds (the order turns every round); each
# figure is the median of its rounds, its spread the interquartile range
# over the median. Prints the rows as bench/BenchCommon.h does:
#   ROW<TAB>name<TAB>ours<TAB>peer<TAB>ratio<TAB>goal<TAB>spread
#
#   bench/bench_batch.sh [BUILD_DIR]   (default build/release)
# Environment: BENCH_JOBS (15), BENCH_PAGES (200), BENCH_ROUNDS (5),
# PAGORIN_FIXTURES (../shared/fixtures beside the repository).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
cli="$build/pagorin-cli"
jobs="${BENCH_JOBS:-15}"
count="${BENCH_PAGES:-200}"
rounds="${BENCH_ROUNDS:-5}"
fixtures="${PAGORIN_FIXTURES:-$root/../shared/fixtures}/pages"
[[ -x "$cli" ]] || { echo "bench_batch: no $cli" >&2; exit 1; }
shopt -s nullglob
sources=("$fixtures"/*.tif)
((${#sources[@]})) || { echo "bench_batch: no pages in $fixtures" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
pages=()
for ((i = 0; i < count; ++i)); do
  page="$work/page$(printf %03d "$i").tif"
  cp "${sources[i % ${#sources[@]}]}" "$page"
  pages+=("$page")
done
printf '%s\n' "${pages[@]}" >"$work/list"

now_ns() { date +%s%N; }
run_ours() { "$cli" analyse "${pages[@]}" --jobs "$jobs" >"$work/ours.out"; }
run_one() { "$cli" analyse "${pages[@]}" --jobs 1 >/dev/null; }
run_peer() { xargs -d '\n' -P "$jobs" -n 1 "$cli" analyse <"$work/list" >/dev/null; }
# The machine's own parallelism: J processes of --jobs 1, each on 1/J of the pages.
run_split() { xargs -d '\n' -P "$jobs" -n "$(((count + jobs - 1) / jobs))" "$cli" analyse --jobs 1 <"$work/list" >/dev/null; }

# Milliseconds of one call of $1.
timed() {
  local t0 t1
  t0=$(now_ns)
  "$1"
  t1=$(now_ns)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f\n", (b - a) / 1e6 }'
}

# The results must be whole before anything is timed.
run_ours
[[ $(wc -l <"$work/ours.out") -eq $count ]] || { echo "bench_batch: not one line per page" >&2; exit 1; }
if grep -q '"error"' "$work/ours.out"; then echo "bench_batch: a page failed" >&2; exit 1; fi
run_peer
run_one

ours=() peer=() one=() split=()
for ((r = 0; r < rounds; ++r)); do
  if ((r % 2 == 0)); then
    ours+=("$(timed run_ours)"); peer+=("$(timed run_peer)"); one+=("$(timed run_one)"); split+=("$(timed run_split)")
  else
    split+=("$(timed run_split)"); one+=("$(timed run_one)"); peer+=("$(timed run_peer)"); ours+=("$(timed run_ours)")
  fi
done

# "median spread" of the arguments (spread = interquartile range / median).
stats() {
  printf '%s\n' "$@" | sort -g | awk '
    { v[NR] = $1 }
    function q(p,   pos, lo, hi) { pos = p * (NR - 1); lo = int(pos); hi = (pos > lo) ? lo + 1 : lo
                                   return v[lo + 1] + (v[hi + 1] - v[lo + 1]) * (pos - lo) }
    END { m = q(0.5); printf "%.3f %.0f\n", m, (m > 0 ? (q(0.75) - q(0.25)) / m * 100 : 0) }'
}
read -r ours_ms ours_sp < <(stats "${ours[@]}")
read -r peer_ms peer_sp < <(stats "${peer[@]}")
read -r one_ms one_sp < <(stats "${one[@]}")
read -r split_ms split_sp < <(stats "${split[@]}")
div() { awk -v a="$1" -v b="$2" -v f="$3" 'BEGIN { printf f "\n", a / b }'; }
ideal_ms=$(div "$one_ms" "$jobs" %.3f)

row() {  # name ours peer goal spread
  local ratio
  ratio=$(div "$2" "$3" %.4f)
  printf '%s: ours %s ms, peer %s ms, ratio %s (goal %s)\n' "$1" "$2" "$3" "$ratio" "$4"
  printf 'ROW\t%s\t%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$ratio" "$4" "$5"
}
echo "bench_batch: $count pages from ${#sources[@]} fixture pages, $jobs jobs, $rounds rounds, $(nproc) cores"
row "analyse $count pages, one process --jobs $jobs vs xargs -P $jobs of single runs" \
  "$ours_ms" "$peer_ms" 1.0 "$ours_sp%/$peer_sp%"
# At least 85 % of the ideal speed-up: time with J jobs <= (1 job / J) / 0.85.
row "analyse $count pages, --jobs $jobs vs ideal (--jobs 1 / $jobs)" \
  "$ours_ms" "$ideal_ms" 1.176 "$ours_sp%/$one_sp%"
row "analyse $count pages, --jobs $jobs vs $jobs processes of --jobs 1 on 1/$jobs of the pages each" \
  "$ours_ms" "$split_ms" - "$ours_sp%/$split_sp%"
speedup=$(div "$one_ms" "$ours_ms" %.2f)
echo "speed-up with $jobs jobs: $speedup x (ideal $jobs x)"
