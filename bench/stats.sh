# Shell helpers for the bench scripts (sourced): the median of the numbers on stdin, one a line,
# and "median (min-max)" with DIGITS decimals.
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
spread() {
    local digits=${1:-2} numbers m
    numbers=$(cat)
    m=$(median <<<"$numbers")
    sort -n <<<"$numbers" | awk -v m="$m" -v d="$digits" \
        'NR == 1 { lo = $1 } { hi = $1 } END { f = "%." d "f"; printf f " (" f "-" f ")", m, lo, hi }'
}
