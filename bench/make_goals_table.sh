#!/bin/sh
# Prints the instructions per energy of the cases of bench_goals.cpp,
# counted by callgrind: each case's job run whole, less the same job stopped
# at the energy question, with the program PROGRAM and the answers of the
# source tree SOURCE_DIR (its tests/e2e/expected/).
#   sh make_goals_table.sh BENCH_GOALS SOURCE_DIR PROGRAM
# BENCH_GOALS is the built bench_goals (of any version that has the cases).
# Callgrind runs some fifty times slower than the program: the cases of job
# type 3 and sub-job 4 take a quarter of an hour at fbeb5a4.  (The table of
# 55a5070 in bench_goals.cpp was made by an earlier form of this script.)
set -e
exec "$1" --table "$3" "$2"
