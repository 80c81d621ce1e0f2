#!/usr/bin/env bash
# Measures how the start of Kilometerwart and the reading commands of kilometerwart-cli grow with the
# trip file, each beside its floor, and prints the medians and their ratios.
#
#   bench/startup.sh [BUILD_FOLDER] [RUNS]      (defaults: build, 11)
#
# Two data folders in a temporary folder, made by startup_trip_file through the program's own trip file:
# 10 trips, and 400,000 trips with their journal (each vehicle has 10 trips in the current year, the year
# the window shows at start; see bench/startup/trip_file.cpp). Nothing of the user's own data is used:
# the hive and the XDG folders point into the temporary folder.
#
# Start: from just before the program is started to the first expose of its window, which it marks in
# the file that KILOMETERWART_MEASURE_SHOWN names and then ends. The floor is startup_floor_window, a bare
# Qt Widgets window that marks its expose the same way. The three run alternately under one Xvfb (the
# script starts itself under xvfb-run when no display is there).
#
# Command line, on the 400,000-trip file: list and pdf of vehicle 1 in a full past year, and vehicles,
# each beside the sqlite3 shell selecting the same rows. pdf checks the whole journal before it prints a
# check value, so it is also set beside the shell selecting the rows plus the documented shell-and-Perl
# check of the chain (docs/file-format.md, "Checking a file").
set -euo pipefail

build=$(realpath "${1:-build}")
runs=${2:-11}
here=$(dirname "$(realpath "$0")")

if [ -z "${DISPLAY:-}" ] && [ -z "${KW_STARTUP_INNER:-}" ]; then
  exec env KW_STARTUP_INNER=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build" "$runs"
fi

cmake --build "$build" -j2 --target Kilometerwart kilometerwart-cli startup_trip_file startup_floor_window >/dev/null
program=$build/logbook/Kilometerwart
cli=$build/logbook/kilometerwart-cli
floor=$build/bench/startup_floor_window

tmp=$(mktemp -d "${TMPDIR:-/tmp}/kw-startup-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir -m 700 "$tmp/run"
export KILOMETERWART_HIVE=$tmp/hive.txt XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp/run
mark=$tmp/shown

for trips in 10 400000; do
  mkdir -p "$tmp/$trips/Nordak/Kilometerwart"
  "$build/bench/startup_trip_file" "$tmp/$trips/Nordak/Kilometerwart" "$trips"
done
big=$tmp/400000/Nordak/Kilometerwart
year=$(( $(date +%Y) - 20 ))

# Microseconds from just before the start to the mark of the first expose. A window program started
# the moment another one has ended takes some 25 ms longer under Xvfb here (whichever program it is);
# each start waits a moment first, so that none of the three pays for the one before it.
shown_after() {
  rm -f "$mark"
  sleep 0.2
  local start=${EPOCHREALTIME/./}
  KILOMETERWART_MEASURE_SHOWN=$mark "$@" 2>/dev/null
  local shown
  shown=$(<"$mark")
  echo $(( shown / 1000 - start ))
}

# Microseconds that the command takes, with its output discarded.
took() {
  local start=${EPOCHREALTIME/./}
  "$@" >/dev/null 2>&1 || true
  echo $(( ${EPOCHREALTIME/./} - start ))
}

median() {
  sort -n | awk '{ v[NR] = $1 } END { printf "%.1f", (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) / 1000 }'
}

ratio() {
  awk -v a="$2" -v b="$3" -v limit="$4" -v name="$1" \
    'BEGIN { r = a / b; printf "ratio %-34s = %.2fx medians (limit %.2fx: %s)\n", name, r, limit, (r <= limit ? "within" : "OVER") }'
}

list_floor() {
  sqlite3 -readonly "$big/Kilometerwart.dat" "SELECT DATUM, STARTKM, ENDKM, TEXT1, TEXT2 FROM FAHRTEN
    WHERE AUTONR = 1 AND DATUM BETWEEN $year * 65536 + 257 AND $year * 65536 + 12 * 256 + 31
    ORDER BY AUTONR, DATUM, STARTKM, LFDNR"
}
chain_floor() {
  list_floor >/dev/null
  sqlite3 -readonly -noheader -separator ' ' "$big/Kilometerwart.dat" "SELECT KETTE, LFDNR||'|'||ZEITPUNKT||'|'||ART||'|'||BEZUG||'|'||AUTONR||'|'||DATUM||'|'||STARTKM||'|'||ENDKM||'|'||length(CAST(TEXT1 AS BLOB))||':'||TEXT1||'|'||length(CAST(TEXT2 AS BLOB))||':'||TEXT2 FROM PROTOKOLL ORDER BY LFDNR" |
    perl -MDigest::SHA=sha256_hex -ne '
      BEGIN { $vorher = "0" x 64 }
      chomp; my ($kette, $eintrag) = split / /, $_, 2;
      my $wert = sha256_hex("$vorher|$eintrag");
      print "Eintrag ", (split /\|/, $eintrag)[0], " passt nicht zur Kette\n" if $wert ne $kette;
      $vorher = $wert;
      END { print "Prüfwert: $vorher\n" }'
}
export -f list_floor chain_floor
export big year

# One untimed round first, so that every file and library is in the page cache alike.
shown_after "$floor" >/dev/null
XDG_DATA_HOME=$tmp/10 shown_after "$program" >/dev/null
XDG_DATA_HOME=$tmp/400000 shown_after "$program" >/dev/null
"$cli" --data-folder "$big" list --vehicle 1 --year "$year" | cmp -s - /dev/null && { echo "list gave nothing"; exit 1; }

: >"$tmp/floor.us" >"$tmp/small.us" >"$tmp/big.us"
for kind in list list_shell vehicles vehicles_shell pdf pdf_shell pdf_chain; do : >"$tmp/$kind.us"; done
for _ in $(seq "$runs"); do
  shown_after "$floor" >>"$tmp/floor.us"
  XDG_DATA_HOME=$tmp/10 shown_after "$program" >>"$tmp/small.us"
  XDG_DATA_HOME=$tmp/400000 shown_after "$program" >>"$tmp/big.us"
done
# The commands in a loop of their own: no pdf or Perl run comes right before a start.
for _ in $(seq "$runs"); do
  took "$cli" --data-folder "$big" list --vehicle 1 --year "$year" >>"$tmp/list.us"
  took bash -c list_floor >>"$tmp/list_shell.us"
  took "$cli" --data-folder "$big" vehicles >>"$tmp/vehicles.us"
  took sqlite3 -readonly "$big/Para.dat" "SELECT NR, INHALT FROM PARAMETER ORDER BY NR" >>"$tmp/vehicles_shell.us"
  took "$cli" --data-folder "$big" pdf --vehicle 1 --year "$year" "$tmp/out.pdf" >>"$tmp/pdf.us"
  took bash -c list_floor >>"$tmp/pdf_shell.us"
  took bash -c chain_floor >>"$tmp/pdf_chain.us"
done

declare -A m
for kind in floor small big list list_shell vehicles vehicles_shell pdf pdf_shell pdf_chain; do
  m[$kind]=$(median <"$tmp/$kind.us")
done
echo "Medians of $runs runs, milliseconds (wall clock):"
printf '  start, bare Qt window (floor)        %8s\n' "${m[floor]}"
printf '  start, 10 trips                      %8s\n' "${m[small]}"
printf '  start, 400,000 trips                 %8s\n' "${m[big]}"
printf '  list %s, 400,000 trips             %8s   sqlite3 shell %8s\n' "$year" "${m[list]}" "${m[list_shell]}"
printf '  vehicles, 400,000 trips              %8s   sqlite3 shell %8s\n' "${m[vehicles]}" "${m[vehicles_shell]}"
printf '  pdf %s, 400,000 trips              %8s   sqlite3 shell %8s   shell + Perl chain check %8s\n' \
  "$year" "${m[pdf]}" "${m[pdf_shell]}" "${m[pdf_chain]}"
ratio "start 400,000 / start 10 trips" "${m[big]}" "${m[small]}" 1.15
ratio "start 10 trips / bare Qt window" "${m[small]}" "${m[floor]}" 1.5
ratio "list / sqlite3 shell" "${m[list]}" "${m[list_shell]}" 2
ratio "vehicles / sqlite3 shell" "${m[vehicles]}" "${m[vehicles_shell]}" 2
ratio "pdf / sqlite3 shell" "${m[pdf]}" "${m[pdf_shell]}" 2
ratio "pdf / shell + Perl chain check" "${m[pdf]}" "${m[pdf_chain]}" 2
