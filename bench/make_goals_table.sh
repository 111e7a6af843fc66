#!/bin/sh
# Prints the instructions per energy of the cases of bench_goals.cpp, counted
# by callgrind: each stored reference job run whole, less the same job
# stopped at the energy question (its answers cut after PREFIX lines).
#   sh make_goals_table.sh SOURCE_DIR PROGRAM
# SOURCE_DIR holds tests/e2e/expected/ and data/ of the program's version.
# Callgrind runs some fifty times slower than the program: the cases of job
# type 3 and sub-job 4 of that version take an hour together.
set -e
src=$1
exe=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$src/data" "$work/data"
count() { # input file -> instructions
    (cd "$work" && VELMORA_DIR="$work/data" valgrind --tool=callgrind --callgrind-out-file=/dev/null "$exe" \
        < "$1" > /dev/null 2> "$work/cg.err" || true)
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/cg.err"
}
for case in job0_single:5 job1:5 job2:5 job3_option4:5 subjob1_f1:5 subjob2_f1:5 subjob4:5 ni_subjob4:6; do
    name=${case%%:*}
    lines=${case##*:}
    answers="$src/tests/e2e/expected/$name/answers.txt"
    head -n "$lines" "$answers" > "$work/prefix.in"
    full=$(count "$answers")
    stop=$(count "$work/prefix.in")
    echo "$name $((full - stop))"
done
