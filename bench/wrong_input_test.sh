#!/bin/sh
# wrong_input_test.sh BENCHDIR: a bench fed a wrong input (a missing file, an empty table, a
# file that is not what the bench reads) prints an error, no measure line, and exits non-zero.
set -u
bench=$1
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
sqlite3 "$dir/empty-plu.db" 'create table Plu (Id INTEGER, Description TEXT);' || exit 1
sqlite3 "$dir/empty-journal.db" 'create table Journal (Item TEXT, Date INTEGER);' || exit 1
status=0
check() {
  if QT_QPA_PLATFORM=offscreen "$bench/$1" "$2" >"$dir/out" 2>"$dir/err"; then
    echo "accepted: $1 $2"; status=1
  elif ! grep -q '^bench: ' "$dir/err" || [ -s "$dir/out" ]; then
    echo "no error, or a measure line: $1 $2"; cat "$dir/out" "$dir/err"; status=1
  fi
}
for prog in bench_list_50k_plu bench_list_200k_plu bench_delete_25k_plu bench_export_50k_plu_text \
            bench_export_50k_plu_tabbed; do
  check "$prog" "$dir/missing.db"
  check "$prog" "$dir/empty-plu.db"
  check "$prog" "$dir/empty-journal.db"
done
for prog in bench_journal_open_1m bench_journal_date_filter_1m; do
  check "$prog" "$dir/missing.db"
  check "$prog" "$dir/empty-journal.db"
  check "$prog" "$dir/empty-plu.db"
done
exit $status
